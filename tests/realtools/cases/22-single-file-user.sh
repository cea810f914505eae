# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# setup.run as an ordinary user and through sudo: it checks its payload, takes
# the root's /tmp (root's, sticky) without a word, and leaves nothing there.

single_file_as_user_and_sudo() {
    need_user
    local before after name
    before=$(root_run ls -A /tmp)
    drive as_user "Main Menu|Exit" -- user_run /opt/setup.run
    check_status 0 "$DRIVE_STATUS" "setup.run as $RT_USER"
    check_main_menu "$CASE_DIR/as_user.out" debian
    drive under_sudo "Main Menu|Exit" -- user_run sudo /opt/setup.run
    check_status 0 "$DRIVE_STATUS" "sudo setup.run"
    check_main_menu "$CASE_DIR/under_sudo.out" debian
    for name in as_user under_sudo; do
        [[ ! -s $CASE_DIR/$name.err ]] || fail "$name: setup.run said something" "$CASE_DIR/$name.err"
    done
    after=$(root_run ls -A /tmp)
    [[ $after == "$before" ]] || fail "setup.run left files in /tmp: $after"
}

run_case "setup.run as a user and under sudo, to the menu and Exit, /tmp as before" \
    single_file_as_user_and_sudo
