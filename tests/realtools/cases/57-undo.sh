# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, MAIN_ROOT, ROOT, CASE_DIR, RT_USER: set by run.sh and lib.sh
# The history and undo with the real package tools: a run notes only what it
# newly installed; undo removes that and what only it pulled in, and leaves
# the machine's packages as they were before the run.

undo_lists=/home/$RT_USER/undo-lists

# undo_step NAME INPUT ARGUMENT...: setup ARGUMENT... as the user, INPUT on
# its standard input; its output in NAME.out and NAME.err, status in STEP_STATUS.
undo_step() {
    local name=$1 input=$2
    shift 2
    STEP_STATUS=0
    printf '%s' "$input" | user_run setup "$@" >"$CASE_DIR/$name.out" 2>"$CASE_DIR/$name.err" ||
        STEP_STATUS=$?
    note "--- setup $*: status $STEP_STATUS"
    cat "$CASE_DIR/$name.out" "$CASE_DIR/$name.err"
}

debian_packages() {
    root_run dpkg-query -W -f="\${db:Status-Abbrev} \${Package}\n" | awk '/^ii/ { print $2 }' | sort
}

debian_undo() {
    need_user
    ROOT=$MAIN_ROOT
    need_debs cowsay less
    # An earlier case may have installed figlet.
    root_run apt-get purge -y -q figlet fortune-mod fortunes-min librecode0 \
        >"$CASE_DIR/purge.log" 2>&1 || fail "removing figlet before the case" "$CASE_DIR/purge.log"
    local package
    for package in fortune-mod figlet fortunes-min librecode0; do
        check_no_deb "$package"
    done
    debian_packages >"$CASE_DIR/before.list"
    rm -f "$ROOT/home/$RT_USER/.local/state/setup/history"
    root_run rm -rf "$undo_lists"
    root_run install -d -o "$RT_USER" "$undo_lists"
    printf '%s\n' cowsay fortune-mod figlet >"$ROOT$undo_lists/programs.txt"
    root_run chown "$RT_USER:" "$undo_lists/programs.txt"

    undo_step apply "" apply "$undo_lists"
    check_status 0 "$STEP_STATUS" "the apply"
    check_deb fortune-mod
    check_deb figlet
    undo_step history "" history
    check_has "$CASE_DIR/history.out" ", debian: setup apply $undo_lists"
    check_has "$CASE_DIR/history.out" "  packages: fortune-mod figlet"
    check_lacks "$CASE_DIR/history.out" "cowsay"

    undo_step plan "" -n undo
    check_status 0 "$STEP_STATUS" "the dry run of undo"
    # fortunes-min comes too where apt installs what is recommended; this
    # root's apt does not.
    local planned
    planned=$(sed -n 's/^To remove: //p' "$CASE_DIR/plan.out")
    [[ $planned == "figlet fortune-mod librecode0" || $planned == "figlet fortune-mod fortunes-min librecode0" ]] ||
        fail "the plan removes: $planned" "$CASE_DIR/plan.out"
    check_has "$CASE_DIR/plan.out" "would run: sudo apt-get remove -y $planned"
    check_lacks "$CASE_DIR/plan.out" "cowsay"
    check_lacks "$CASE_DIR/plan.out" "less"
    check_deb figlet

    undo_step undo $'y\n' undo
    check_status 0 "$STEP_STATUS" "the undo"
    check_has "$CASE_DIR/undo.out" "Remove these $(wc -w <<<"$planned") packages? (y/n)"
    check_has "$CASE_DIR/undo.out" "Run 1 is taken back."
    debian_packages >"$CASE_DIR/after.list"
    diff -u "$CASE_DIR/before.list" "$CASE_DIR/after.list" >"$CASE_DIR/packages.diff" ||
        fail "the packages after undo are not those before the apply" "$CASE_DIR/packages.diff"
    check_deb cowsay
    check_deb less

    undo_step again "" undo
    check_status 0 "$STEP_STATUS" "the second undo"
    check_has "$CASE_DIR/again.out" "Run 1 was taken back "
    check_lacks "$CASE_DIR/again.out" "would run"
    check_has "$ROOT/home/$RT_USER/.local/state/setup/log" "sudo apt-get remove -y figlet"
}

# The real pacman: -Rs takes the dependency the run pulled in along.
arch_undo() {
    declare -F arch_ready >/dev/null || fail "needs 25-arch"
    ROOT=$WORK/roots/arch
    arch_ready
    ! root_run pacman -Q rt-tool rt-lib >/dev/null 2>&1 || fail "rt-tool is installed before the case"
    rm -f "$ROOT/home/$RT_USER/.local/state/setup/history"
    root_run rm -rf "$undo_lists"
    root_run install -d -o "$RT_USER" "$undo_lists"
    printf '%s\n' rt-tool git >"$ROOT$undo_lists/programs.txt"
    root_run chown "$RT_USER:" "$undo_lists/programs.txt"
    undo_step arch-apply "" apply "$undo_lists"
    check_status 0 "$STEP_STATUS" "the apply with pacman"
    root_run pacman -Q rt-lib >/dev/null || fail "rt-lib was not pulled in"

    undo_step arch-plan "" -n undo
    check_has "$CASE_DIR/arch-plan.out" "To remove: rt-lib rt-tool"
    check_has "$CASE_DIR/arch-plan.out" "would run: sudo pacman -Rs --noconfirm rt-tool"
    undo_step arch-undo $'y\n' undo
    check_status 0 "$STEP_STATUS" "the undo with pacman"
    ! root_run pacman -Q rt-tool >/dev/null 2>&1 || fail "rt-tool is still installed"
    ! root_run pacman -Q rt-lib >/dev/null 2>&1 || fail "rt-lib is still installed"
    root_run pacman -Q git >/dev/null || fail "git, there before the run, is gone"
    undo_step arch-again "" undo
    check_has "$CASE_DIR/arch-again.out" "Run 1 was taken back "
}

# The real flatpak, as root (see 30-flatpak): the app goes, and its runtime
# with it only once no other app uses it.
flatpak_undo() {
    declare -F flatpak_ready >/dev/null || fail "needs 30-flatpak"
    flatpak_ready
    root_run flatpak uninstall -y --all >"$CASE_DIR/flatpak-clean.log" 2>&1 ||
        fail "emptying flatpak" "$CASE_DIR/flatpak-clean.log"
    rm -f "$ROOT/root/.local/state/setup/history"
    mkdir -p "$ROOT/root/undo-apps"
    printf '%s\n' "{'org.realtools.Cow': 'Cow'}" >"$ROOT/root/undo-apps/flatpaks.txt"
    root_run setup apply /root/undo-apps >"$CASE_DIR/apps.out" 2>&1 ||
        fail "the apply of an app" "$CASE_DIR/apps.out"
    flatpak_has_app org.realtools.Cow || fail "org.realtools.Cow is not installed"
    printf 'y\n' | root_run setup undo >"$CASE_DIR/apps-undo.out" 2>&1 ||
        fail "the undo of an app" "$CASE_DIR/apps-undo.out"
    cat "$CASE_DIR/apps-undo.out"
    check_has "$CASE_DIR/apps-undo.out" \
        "Flatpak apps to remove: org.realtools.Cow, with the runtimes no other app uses: org.realtools.Platform/"
    ! flatpak_has_app org.realtools.Cow || fail "org.realtools.Cow is still installed"
    [[ -z $(root_run flatpak list --runtime --columns=application) ]] ||
        fail "a runtime is left: $(root_run flatpak list --runtime --columns=application)"
    # As the other cases found it.
    root_run flatpak install -y flathub org.realtools.Hello >"$CASE_DIR/flatpak-clean.log" 2>&1 ||
        fail "installing Hello again" "$CASE_DIR/flatpak-clean.log"
}

run_case "undo: the real apt removes what apply added and what it pulled in, nothing else" debian_undo
run_case "undo: the real pacman removes the run's package and its dependency" arch_undo
run_case "undo: the real flatpak removes the app and the runtime no other app uses" flatpak_undo
