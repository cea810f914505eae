# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# The single file as an ordinary user and through sudo, with an unusable
# TMPDIR: it runs to the menu without a word on standard error, a user's dry
# run previews a built-in script, and /tmp stays as it was.

single_file_as_user_and_sudo() {
    need_user
    local before after name
    before=$(root_run ls -A /tmp)
    drive as_user "Main Menu|Exit" -- user_run env TMPDIR=/proc /opt/single/setup
    check_status 0 "$DRIVE_STATUS" "the single file as $RT_USER"
    check_main_menu "$CASE_DIR/as_user.out" debian
    drive under_sudo "Main Menu|Exit" -- user_run sudo env TMPDIR=/proc /opt/single/setup
    check_status 0 "$DRIVE_STATUS" "sudo and the single file"
    check_main_menu "$CASE_DIR/under_sudo.out" debian
    for name in as_user under_sudo; do
        [[ ! -s $CASE_DIR/$name.err ]] || fail "$name: the single file said something" "$CASE_DIR/$name.err"
    done
    RT_CWD=/opt/single drive user_script \
        "Main Menu|Install Programs not Included in Distro repos" \
        "Select programs to install|docker" -- \
        user_run env TMPDIR=/proc /opt/single/setup --dry-run
    check_has "$CASE_DIR/user_script.out" "would run: bash /dev/fd/3  # the built-in docker.sh"
    after=$(root_run ls -A /tmp)
    [[ $after == "$before" ]] || fail "the single file left files in /tmp: $after"
}

run_case "the single file as a user and under sudo, to the menu and Exit, /tmp as before" \
    single_file_as_user_and_sudo
