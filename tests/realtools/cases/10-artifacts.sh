# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# The shipped artifacts on a machine without tools: the fresh root has no
# compiler, no cmake and nothing of ours but the files run.sh copied in.

no_build_tools() {
    local tool
    for tool in cc gcc c++ cmake make; do
        ! root_run sh -c "command -v $tool" >/dev/null || fail "the root has $tool"
    done
}

# The single file alone, in a folder of its own, from another folder, with an
# unusable TMPDIR: it shows the Debian main menu, leaves on "Exit" with status
# 0, previews a shipped script in a dry run, and creates no file or folder on
# its way to the menu (strace, where the root has it).
artifacts_single_file() {
    no_build_tools
    need_user
    local before after
    before=$(root_run ls -A /tmp)
    RT_CWD=/root drive single "Main Menu|Exit" -- root_run env TMPDIR=/proc /opt/single/setup
    check_status 0 "$DRIVE_STATUS" "the single file"
    check_main_menu "$CASE_DIR/single.out" debian
    RT_CWD=/opt/single drive single_script \
        "Main Menu|Install Programs not Included in Distro repos" \
        "Select programs to install|tailscale" -- \
        user_run env TMPDIR=/proc /opt/single/setup --dry-run
    check_has "$CASE_DIR/single_script.out" "would run: bash /dev/fd/3  # the built-in tailscale.sh"
    check_has "$CASE_DIR/single_script.out" "tailscale.sh"
    after=$(root_run ls -A /tmp)
    [[ $after == "$before" ]] || fail "the single file left files in /tmp: $after"
    if root_run sh -c 'command -v strace' >/dev/null; then
        printf '6\n' | root_run env TMPDIR=/proc TERM=dumb strace -f -e trace=file,desc \
            -o /root/single.strace /opt/single/setup >/dev/null 2>&1 || true
        ! root_run grep -E 'O_CREAT|mkdir|rename|link\(' /root/single.strace ||
            fail "the single file made a file or folder on its way to the menu"
    fi
}

# The cmake --install layout under /usr/local, through the bin/ link by its
# path and by PATH, from folders other than its own.
artifacts_installed_layout() {
    no_build_tools
    RT_CWD=/tmp drive by_path "Main Menu|Exit" -- root_run /usr/local/bin/setup
    check_status 0 "$DRIVE_STATUS" "/usr/local/bin/setup"
    check_main_menu "$CASE_DIR/by_path.out" debian
    RT_CWD=/var drive on_path "Main Menu|Exit" -- root_run setup
    check_status 0 "$DRIVE_STATUS" "setup on PATH"
    check_main_menu "$CASE_DIR/on_path.out" debian
}

run_case "the single file runs alone from another folder, to the menu, a script preview and Exit" \
    artifacts_single_file
run_case "the installed layout runs through bin/setup, by path and on PATH" \
    artifacts_installed_layout
