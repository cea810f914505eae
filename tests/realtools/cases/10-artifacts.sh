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
# its way to the menu (as strace shows). The root keeps no user and no sudo
# for 20-debian: 22-single-file-user runs it as a user and under sudo.
artifacts_single_file() {
    no_build_tools
    local before after
    before=$(root_run ls -A /tmp)
    RT_CWD=/root drive single "Main Menu|Exit" -- root_run env TMPDIR=/proc /opt/single/setup
    check_status 0 "$DRIVE_STATUS" "the single file"
    check_main_menu "$CASE_DIR/single.out" debian
    RT_CWD=/opt/single drive single_script \
        "Main Menu|Install Programs not Included in Distro repos" \
        "Select programs to install|tailscale" -- \
        root_run env TMPDIR=/proc /opt/single/setup --dry-run
    check_has "$CASE_DIR/single_script.out" "would run: bash /dev/fd/3  # the built-in tailscale.sh"
    # What the script itself previews: it was read from memory, and so was the
    # common.bash that prints it.
    check_has "$CASE_DIR/single_script.out" "would run: apt-get update"
    after=$(root_run ls -A /tmp)
    [[ $after == "$before" ]] || fail "the single file left files in /tmp: $after"
    # strace after the runs above, which had the root as it came.
    need_debs strace
    printf '6\n' | root_run env TMPDIR=/proc TERM=dumb strace -f -e trace=file,desc \
        -o /root/single.strace /opt/single/setup >"$CASE_DIR/traced.out" 2>&1 ||
        fail "the single file under strace" "$CASE_DIR/traced.out"
    check_has "$CASE_DIR/traced.out" "Main Menu"
    root_run cat /root/single.strace >"$CASE_DIR/single.strace"
    ! grep -E '\b(mkdirat|mkdir|renameat2|renameat|rename|linkat|link|symlinkat|symlink|mknodat|mknod)\(|O_CREAT|O_TMPFILE' \
        "$CASE_DIR/single.strace" >"$CASE_DIR/made.txt" ||
        fail "the single file made a file or folder on its way to the menu" "$CASE_DIR/made.txt"
}

# The cmake --install layout under /usr/local: bin/setup by its path and by
# PATH, from folders other than its own.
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
run_case "the installed layout runs as bin/setup, by path and on PATH" \
    artifacts_installed_layout
