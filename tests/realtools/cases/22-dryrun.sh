# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# Debian: a dry run of every main-menu entry and of `install` changes nothing
# (packages, /etc, the user's home); a real run of the same choice starts
# exactly the commands the dry run printed; the report names a failed apt
# install and says nothing after a good one.

dry_missing=no-such-package-realtools

# What a dry run must leave as it was.
dry_state() {
    COLUMNS=200 root_run dpkg -l
    root_run find /etc "/home/$RT_USER" -xdev -printf '%p %y %m %u:%g %s %T@ %l\n' | sort
}

dry_unchanged() {
    local before=$1 after
    after=$(dry_state)
    [[ $after == "$before" ]] && return 0
    diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true
    fail "the dry run changed the packages, /etc or the home folder"
}

dry_tool() {
    tool_copy dryrun
    printf '%s\n' hello "$dry_missing" figlet >"$ROOT/opt/dryrun/data/prompts/programs.txt"
}

# drive's answers for one choice of the Debian main menu, then "Exit" where
# the menu comes back.
dry_choice() {
    case $1 in
        programs) printf '%s\n' "Main Menu|Select and Install Programs" \
            "Select programs to install|hello|figlet" ;;
        flatpak) printf '%s\n' "Main Menu|Select and Install Flatpak Apps" \
            "Flatpak is not installed. Do you want to install it?|Yes" "Main Menu|Exit" ;;
        update) printf '%s\n' "Main Menu|Update System" "Main Menu|Exit" ;;
        scripts) printf '%s\n' "Main Menu|Install Programs not Included in Distro repos" \
            "Select programs to install|tailscale" ;;
        drivers) printf '%s\n' "Main Menu|Drivers" "Select your GPU vendor|AMD" "Main Menu|Exit" ;;
    esac
}

dry_every_entry() {
    need_user
    local setup before choice
    local -a steps choices=(programs flatpak update drivers)
    # The scripts preview only where they know SETUP_DRY_RUN; elsewhere a dry
    # run would run them for real.
    grep -q SETUP_DRY_RUN "$REPO/data/scripts/tailscale.sh" && choices+=(scripts)
    setup=$(dry_tool)
    before=$(dry_state)
    for choice in "${choices[@]}"; do
        mapfile -t steps < <(dry_choice "$choice")
        drive "dry-$choice" "${steps[@]}" -- user_run "$setup" --dry-run
        check_status 0 "$DRIVE_STATUS" "the dry run of $choice"
        check_has "$CASE_DIR/dry-$choice.out" \
            "Dry run: nothing will be installed or changed; each command is shown instead."
        check_has "$CASE_DIR/dry-$choice.out" "would run: "
        check_lacks "$CASE_DIR/dry-$choice.out" "Failed ("
    done
    check_has "$CASE_DIR/dry-programs.out" "would run: sudo apt install -y hello"
    check_has "$CASE_DIR/dry-update.out" "would run: sudo apt update && sudo apt upgrade -y"
    check_has "$CASE_DIR/dry-flatpak.out" "flatpak would be installed by the commands above"
    local form
    for form in "--system hello" "--flatpak org.example.App" "--drivers amd"; do
        # shellcheck disable=SC2086 # the form's words
        user_run "$setup" --dry-run install $form <<<y >"$CASE_DIR/dry-install.out" 2>&1 ||
            fail "setup --dry-run install $form failed" "$CASE_DIR/dry-install.out"
        check_has "$CASE_DIR/dry-install.out" "would run: "
    done
    dry_unchanged "$before"
}

# A recording stand-in for sudo, first on the user's PATH (every Debian
# command of these choices goes through sudo): each call's words go to a log,
# then the real sudo runs, or nothing does where RT_RECORD_ONLY is set.
dry_recorders_add() {
    # shellcheck disable=SC2016 # the stand-in's own text
    printf '%s\n' '#!/bin/bash' \
        'printf "%s\x1f" "${0##*/}" "$@" >>/tmp/rt-calls.log; echo >>/tmp/rt-calls.log' \
        '[[ -z ${RT_RECORD_ONLY:-} ]] || exit 0' \
        'exec /usr/bin/sudo "$@"' >"$ROOT/usr/local/bin/sudo"
    chmod 0755 "$ROOT/usr/local/bin/sudo"
}

dry_recorders_remove() {
    rm -f "$ROOT/usr/local/bin/sudo" "$ROOT/tmp/rt-calls.log"
}

# The dry run's "would run:" lines, run by a shell with the recorders only
# recording: the calls a real run must make, word for word.
dry_replay() {
    local out=$1
    rm -f "$ROOT/tmp/rt-calls.log"
    sed -n 's/^would run: //p' "$out" >"$ROOT/tmp/rt-replay.sh"
    RT_PATH=/usr/local/bin:/usr/bin:/bin user_run env RT_RECORD_ONLY=1 bash /tmp/rt-replay.sh
    mv "$ROOT/tmp/rt-calls.log" "$CASE_DIR/$2"
}

# The same choice for real: the recorders log exactly the replayed calls;
# the unknown package ends with its report line, the good run with none.
dry_then_real() {
    need_user
    local setup
    setup=$(dry_tool)
    trap dry_recorders_remove EXIT
    dry_recorders_add
    local -a programs=("Main Menu|Select and Install Programs"
        "Select programs to install|hello|$dry_missing|figlet")
    drive dry-programs "${programs[@]}" -- user_run "$setup" --dry-run
    check_status 0 "$DRIVE_STATUS" "the dry run"
    [[ ! -e $ROOT/tmp/rt-calls.log ]] || fail "the dry run started a command" "$ROOT/tmp/rt-calls.log"
    dry_replay "$CASE_DIR/dry-programs.out" shown-programs.log
    drive real-programs "${programs[@]}" -- user_run "$setup"
    check_status 0 "$DRIVE_STATUS" "the real run"
    mv "$ROOT/tmp/rt-calls.log" "$CASE_DIR/real-programs.log"
    cmp "$CASE_DIR/shown-programs.log" "$CASE_DIR/real-programs.log" ||
        fail "the real run's commands differ from the dry run's" "$CASE_DIR/real-programs.log"
    check_deb hello
    check_deb figlet
    [[ $(tail -n 2 "$CASE_DIR/real-programs.out" | head -n 1) == \
        "Failed (exit status 100): sudo apt install -y $dry_missing" ]] ||
        fail "the real run does not end with the report of $dry_missing" \
            "$CASE_DIR/real-programs.out"
    [[ $(tail -n 1 "$CASE_DIR/real-programs.out") == "Summary: 3 commands ran, 1 failed, in "* ]] ||
        fail "the real run does not end with its summary" \
            "$CASE_DIR/real-programs.out"
    [[ $(grep -c '^Failed (' "$CASE_DIR/real-programs.out") == 1 ]] ||
        fail "more than one report line" "$CASE_DIR/real-programs.out"

    local -a update=("Main Menu|Update System" "Main Menu|Exit")
    drive dry-update "${update[@]}" -- user_run "$setup" --dry-run
    dry_replay "$CASE_DIR/dry-update.out" shown-update.log
    drive real-update "${update[@]}" -- user_run "$setup"
    check_status 0 "$DRIVE_STATUS" "the real update"
    mv "$ROOT/tmp/rt-calls.log" "$CASE_DIR/real-update.log"
    cmp "$CASE_DIR/shown-update.log" "$CASE_DIR/real-update.log" ||
        fail "the real update's commands differ from the dry run's" "$CASE_DIR/real-update.log"
    check_lacks "$CASE_DIR/real-update.out" "Failed ("

    drive good-programs "Main Menu|Select and Install Programs" \
        "Select programs to install|hello|figlet" -- user_run "$setup"
    check_status 0 "$DRIVE_STATUS" "the good install"
    check_lacks "$CASE_DIR/good-programs.out" "Failed ("
}

# A dry run of apply asks the real dpkg-query, apt-cache and apt-get -s as
# the user: a package that is there counts as such, and the plan names what
# the install would pull in; nothing is installed.
dry_apply_plan() {
    need_user
    need_debs cowsay
    ! deb_installed fortune-mod || fail "fortune-mod is installed before the case"
    local lists=/home/$RT_USER/plan
    rm -rf "${ROOT:?}$lists"
    mkdir -p "$ROOT$lists"
    printf '%s\n' cowsay fortune-mod "$dry_missing" >"$ROOT$lists/programs.txt"
    root_run chown -R "$RT_USER:" "$lists"
    user_run setup -n apply "$lists" >"$CASE_DIR/plan.out" 2>"$CASE_DIR/plan.err" ||
        fail "setup -n apply" "$CASE_DIR/plan.err"
    cat "$CASE_DIR/plan.out" "$CASE_DIR/plan.err"
    check_has "$CASE_DIR/plan.out" "programs.txt: 1 to install, 1 already there, 1 not known here."
    check_has "$CASE_DIR/plan.out" "  to install: fortune-mod"
    # fortune-mod depends on librecode0 (fortunes-min only comes where apt
    # installs Recommends, which this root does not).
    grep -qE '^  pulled in: (.* )?librecode0( |$)' "$CASE_DIR/plan.out" ||
        fail "the plan does not name librecode0 as pulled in" "$CASE_DIR/plan.out"
    check_has "$CASE_DIR/plan.out" "  already there: cowsay"
    check_has "$CASE_DIR/plan.out" "  not known here: $dry_missing"
    check_has "$CASE_DIR/plan.out" "would run: sudo apt install -y fortune-mod"
    check_lacks "$CASE_DIR/plan.out" "would run: apt-get"
    ! deb_installed fortune-mod || fail "the dry run installed fortune-mod"
}

run_case "Dry run: every Debian menu entry and install form changes nothing" dry_every_entry
run_case "Dry run: apply asks the real apt and shows its plan" dry_apply_plan
run_case "Dry run then real run: the same commands; a failed apt install is reported" \
    dry_then_real
