# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, ROOT, CASE_DIR, DRIVE_STATUS, RT_USER: set by run.sh and lib.sh
# The command line on the machine's own family, and an export replayed: the
# real apt in the Debian root (with sudo, and as root where there is none),
# the real pacman in the Arch-like root of 25-arch, and the export of the
# Debian root (with the Flatpak app of 30-flatpak) installed again and offered
# by the menu from ~/.config/setup/prompts/.

# As root in a copy of the root without sudo: root needs none, apt runs as it.
family_root_without_sudo() {
    local main=$ROOT copy
    copy=$(root_copy nosudo)
    ROOT=$copy
    # sudo refuses to go where root has no password unless told to.
    root_run env SUDO_FORCE_REMOVE=yes apt-get purge -y -q sudo hello >"$CASE_DIR/purge.log" 2>&1 ||
        fail "removing sudo and hello" "$CASE_DIR/purge.log"
    ! root_run sh -c 'command -v sudo' >/dev/null || fail "the copy still has sudo"
    root_run /usr/local/bin/setup install --system hello >"$CASE_DIR/install.out" \
        2>"$CASE_DIR/install.err" || fail "setup install --system hello" "$CASE_DIR/install.err"
    check_lacks "$CASE_DIR/install.err" "sudo"
    check_deb hello
    ROOT=$main
    root_remove "$copy"
}

# As the user, through sudo: apt's words, every name one argument.
family_debian_install_system() {
    need_user
    root_run apt-get purge -y -q hello figlet >"$CASE_DIR/purge.log" 2>&1 ||
        fail "removing hello and figlet" "$CASE_DIR/purge.log"
    user_run /usr/local/bin/setup install --system hello figlet >"$CASE_DIR/install.out" \
        2>"$CASE_DIR/install.err" || fail "setup install --system hello figlet" "$CASE_DIR/install.err"
    check_lacks "$CASE_DIR/install.err" "dnf"
    check_deb hello
    check_deb figlet
}

# The Arch-like root carries apt too; pacman goes first, as for the menu.
family_arch_install_system() {
    ROOT=$WORK/roots/arch
    [[ -e $ROOT/srv/pacman/realtools.db.tar.gz ]] || fail "no Arch-like root (run 25-arch first)"
    local setup
    setup=$(tool_copy family)
    root_run pacman -Rdd --noconfirm base-devel >"$CASE_DIR/remove.log" 2>&1 || true
    ! root_run pacman -Q base-devel >/dev/null 2>&1 || fail "base-devel is still installed"
    user_run "$setup" install --system base-devel >"$CASE_DIR/install.out" \
        2>"$CASE_DIR/install.err" || fail "setup install --system base-devel" "$CASE_DIR/install.err"
    root_run pacman -Q base-devel >/dev/null 2>&1 || fail "pacman did not install base-devel"
}

# export as the user, without sudo; the packages removed, the export installs
# them again, and copied to root's ~/.config/setup/prompts/ it is what the
# menu offers.
family_export_and_replay() {
    need_user
    deb_installed flatpak || fail "flatpak is not installed (run 30-flatpak first)"
    flatpak_has_app org.realtools.Hello || fail "org.realtools.Hello is not installed"
    root_run apt-get install -y -q hello figlet >"$CASE_DIR/apt.log" 2>&1 ||
        fail "installing hello and figlet" "$CASE_DIR/apt.log"
    local folder=/home/$RT_USER/exported
    root_run rm -rf "$folder"
    user_run /usr/local/bin/setup export exported >"$CASE_DIR/export.out" \
        2>"$CASE_DIR/export.err" || fail "setup export" "$CASE_DIR/export.err"
    cat "$CASE_DIR/export.out"
    grep -qE '^Wrote exported/programs.txt: [0-9]+ packages \([0-9]+ of the base system left out\)\.$' "$CASE_DIR/export.out" ||
        fail "no line for programs.txt" "$CASE_DIR/export.out"
    check_has "$CASE_DIR/export.out" "Wrote exported/flatpaks.txt: 1 app."
    local programs=$ROOT$folder/programs.txt
    grep -qx hello "$programs" || fail "programs.txt lacks hello" "$programs"
    grep -qx figlet "$programs" || fail "programs.txt lacks figlet" "$programs"
    sort -c "$programs" || fail "programs.txt is not sorted" "$programs"
    check_has "$ROOT$folder/flatpaks.txt" "'org.realtools.Hello': 'Hello',"
    # Beside the lists, what identifies each program, from the real dpkg.
    local ids=$ROOT$folder/programs.ids
    grep -q $'^figlet\tcommand\t' "$ids" || fail "programs.ids lacks figlet's commands" "$ids"
    grep -qx $'hello\tcommand\thello' "$ids" || fail "programs.ids lacks hello's command" "$ids"
    [[ $(find "$ROOT$folder" -mindepth 1 | wc -l) == 3 ]] || fail "more than three files written"

    # A second export into the same folder changes nothing.
    if user_run /usr/local/bin/setup export exported >"$CASE_DIR/again.out" \
        2>"$CASE_DIR/again.err"; then
        fail "a second export succeeded"
    fi
    check_has "$CASE_DIR/again.err" "exported/programs.txt already exists"

    root_run apt-get purge -y -q hello figlet >"$CASE_DIR/purge.log" 2>&1 ||
        fail "removing hello and figlet" "$CASE_DIR/purge.log"
    # shellcheck disable=SC2016 # expanded by the shell in the root
    user_run bash -c 'setup install --system $(grep -v "^#" exported/programs.txt)' \
        >"$CASE_DIR/replay.out" 2>"$CASE_DIR/replay.err" ||
        fail "installing the exported list" "$CASE_DIR/replay.err"
    check_deb hello
    check_deb figlet

    root_run mkdir -p /root/.config/setup/prompts
    cp "$ROOT$folder"/*.txt "$ROOT/root/.config/setup/prompts/"
    drive menu "Main Menu|Select and Install Programs" "Select programs to install|hello|figlet" \
        -- root_run /usr/local/bin/setup
    check_status 0 "$DRIVE_STATUS" "the menu with the exported lists"
    check_lacks "$CASE_DIR/menu.out" ") htop"
    drive apps "Main Menu|Select and Install Flatpak Apps" "Select Flatpak apps to install|Hello" \
        "Main Menu|Exit" -- root_run /usr/local/bin/setup
    check_status 0 "$DRIVE_STATUS" "the Flatpak list from the export"
    check_lacks "$CASE_DIR/apps.out" "Firefox"
    root_run rm -rf /root/.config/setup
}

run_case "Family: as root without sudo, install --system runs apt itself" family_root_without_sudo
run_case "Family: install --system on Debian installs with apt through sudo" \
    family_debian_install_system
run_case "Family: install --system on the Arch-like root installs with pacman" \
    family_arch_install_system
run_case "Family: export lists the packages and the app; they install again and fill the menu" \
    family_export_and_replay
