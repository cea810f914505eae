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

# setup.run, started from another folder, unpacks, shows the Debian main menu,
# leaves on "Exit" with status 0, and takes its unpacked folder with it.
artifacts_single_file() {
    no_build_tools
    local before after
    before=$(root_run ls -A /tmp)
    RT_CWD=/root drive single "Main Menu|Exit" -- root_run /opt/setup.run
    check_status 0 "$DRIVE_STATUS" "setup.run"
    check_main_menu "$CASE_DIR/single.out" debian
    after=$(root_run ls -A /tmp)
    [[ $after == "$before" ]] || fail "setup.run left files in /tmp: $after"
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

run_case "setup.run runs in the fresh root from another folder, to the menu and Exit" \
    artifacts_single_file
run_case "the installed layout runs through bin/setup, by path and on PATH" \
    artifacts_installed_layout
