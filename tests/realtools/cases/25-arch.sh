# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, WORK, MAIN_ROOT, ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# Arch-like: the yay bootstrap with Debian's pacman and makepkg, in a copy of
# the root made before the heavier groups fill it (with pacman there, the
# probe says arch). A local pacman repository serves stand-ins for git and
# base-devel; SETUP_AUR_BASE is file:///srv/aur, where yay.git is a bare
# repository owned by the user (git refuses to clone one of another owner's).
# makepkg refuses root, so the tool runs as the user, whom sudo lets run
# pacman without a password.

arch_fixtures=$REPO/tests/realtools/fixtures/arch
ROOT=$WORK/roots/arch

arch_ready() {
    [[ -e $ROOT/srv/pacman/realtools.db.tar.gz ]] && return 0
    if [[ ! -d $ROOT ]]; then
        ROOT=$MAIN_ROOT need_user
        ROOT=$MAIN_ROOT root_copy arch >/dev/null
    fi
    # Debian's makepkg runs bsdtar and file without declaring them.
    need_debs pacman-package-manager makepkg libarchive-tools file git
    cp "$arch_fixtures/pacman.conf" "$ROOT/etc/pacman.conf"
    mkdir -p "$ROOT/var/lib/pacman" "$ROOT/srv/pacman" "$ROOT/srv/aur"
    rm -rf "$ROOT/var/tmp/arch-fixtures"
    cp -r "$arch_fixtures" "$ROOT/var/tmp/arch-fixtures"
    chmod -R a+rX "$ROOT/var/tmp/arch-fixtures"
    root_run chown "$RT_USER:" /srv/aur
    {
        user_run bash -c 'set -e; rm -rf ~/standins; cp -r /var/tmp/arch-fixtures/standins ~/
            cd ~/standins; makepkg --nocolor' &&
            root_run bash -c "cp /home/$RT_USER/standins/*.pkg.tar* /srv/pacman/ &&
                repo-add /srv/pacman/realtools.db.tar.gz /srv/pacman/*.pkg.tar* && pacman -Sy"
    } >"$CASE_DIR/standins.log" 2>&1 || fail "the pacman stand-ins" "$CASE_DIR/standins.log"
}

# aur_serve FIXTURE: /srv/aur/yay.git anew, holding the fixture folder's files.
aur_serve() {
    user_run bash /var/tmp/arch-fixtures/serve-yay.sh "$1" >"$CASE_DIR/aur.log" 2>&1 ||
        fail "serving $1 as yay.git" "$CASE_DIR/aur.log"
}

arch_tool() {
    tool_copy arch >/dev/null
    cp "$arch_fixtures/aur.txt" "$ROOT/opt/arch/data/prompts/aur.txt"
}

pacman_has() { root_run pacman -Q "$1" >/dev/null 2>&1; }

# A work folder of the user's, empty, for the clone.
user_folder() {
    root_run rm -rf "/home/$RT_USER/$1"
    user_run mkdir "/home/$RT_USER/$1"
}

# A yay that does not build: makepkg's error shows, the clone stays in
# yay/, nothing is installed, and the turn ends back at the menu.
arch_yay_build_fails() {
    arch_ready
    arch_tool
    aur_serve yay-broken
    user_folder broken
    RT_CWD=/home/$RT_USER/broken drive broken "Main Menu|Install Programs from AUR" \
        "Select programs to install from AUR|rt-first" \
        "Yay is not installed. Do you want to install it?|Yes" "Main Menu|Exit" -- \
        user_run /opt/arch/setup
    check_status 0 "$DRIVE_STATUS" "the failing yay bootstrap"
    check_main_menu "$CASE_DIR/broken.out" arch
    pacman_has git || fail "the git stand-in is not installed"
    pacman_has base-devel || fail "the base-devel stand-in is not installed"
    check_has "$CASE_DIR/broken.err" "A failure occurred in build()"
    [[ -f $ROOT/home/$RT_USER/broken/yay/PKGBUILD ]] || fail "the yay folder is gone"
    ! pacman_has yay || fail "yay is installed"
    [[ ! -e $ROOT/usr/bin/yay ]] || fail "/usr/bin/yay exists"
}

# "Yes": git clone, into yay/, makepkg -si: pacman knows yay afterwards.
arch_yay_bootstrap() {
    arch_ready
    arch_tool
    aur_serve yay
    user_folder aur
    RT_CWD=/home/$RT_USER/aur drive bootstrap "Main Menu|Install Programs from AUR" \
        "Select programs to install from AUR|rt-first" \
        "Yay is not installed. Do you want to install it?|Yes" "Main Menu|Exit" -- \
        user_run /opt/arch/setup
    check_status 0 "$DRIVE_STATUS" "the yay bootstrap"
    [[ -d $ROOT/home/$RT_USER/aur/yay/.git ]] || fail "no clone in yay/"
    pacman_has yay || fail "pacman does not know yay"
    [[ -x $ROOT/usr/bin/yay ]] || fail "/usr/bin/yay is not there"
    [[ ! -e $ROOT/tmp/yay-args.log ]] || fail "yay ran during its own bootstrap"
}

# With yay there, the marked AUR packages go to it one by one, and Update
# System is yay's alone.
arch_yay_installs() {
    arch_ready
    pacman_has yay || fail "yay is not installed (the bootstrap case failed)"
    arch_tool
    rm -f "$ROOT/tmp/yay-args.log"
    drive installs "Main Menu|Install Programs from AUR" \
        "Select programs to install from AUR|rt-first|rt-second" "Main Menu|Update System" \
        "Main Menu|Exit" -- user_run /opt/arch/setup
    check_status 0 "$DRIVE_STATUS" "installing through yay"
    local expected got
    expected=$(printf '%s\n' "-S --noconfirm rt-first" "-S --noconfirm rt-second" "--noconfirm")
    got=$(cat "$ROOT/tmp/yay-args.log" 2>/dev/null || true)
    [[ $got == "$expected" ]] || fail "yay was called with: ${got:-nothing}"
}

# setup as root in a PID namespace of its own, with a /proc of its own: there
# root sees every process's open files, as on a desktop, where the machine
# running the suite may hide some processes' even from root.
arch_root_alone() { RT_PID=own root_run "$@"; }

# A db.lck that no process has open: as root, who sees every process's open
# files, the install runs nothing and says how to remove the lock; as the
# user, who cannot see root's, it says the lock may be in use and how to check,
# never to remove it. The lock stays.
arch_stale_lock() {
    arch_ready
    arch_tool
    printf 'base-devel\n' >"$ROOT/opt/arch/data/prompts/programs.txt"
    : >"$ROOT/var/lib/pacman/db.lck"
    drive stale "Main Menu|Select and Install Programs" \
        "Select programs to install|base-devel" -- arch_root_alone /opt/arch/setup
    check_status 0 "$DRIVE_STATUS" "the install with a stale lock"
    check_has "$CASE_DIR/stale.err" \
        'remove it with "sudo rm /var/lib/pacman/db.lck" and try again'
    check_lacks "$CASE_DIR/stale.out" "Waiting for"
    check_lacks "$CASE_DIR/stale.err" "unable to lock database"
    drive unseen "Main Menu|Select and Install Programs" \
        "Select programs to install|base-devel" -- user_run /opt/arch/setup
    rm -f "$ROOT/var/lib/pacman/db.lck"
    check_status 0 "$DRIVE_STATUS" "the install as the user with a stale lock"
    check_has "$CASE_DIR/unseen.err" 'see which program has it open with "sudo fuser -v'
    check_lacks "$CASE_DIR/unseen.err" "sudo rm"
    check_lacks "$CASE_DIR/unseen.err" "unable to lock database"
}

# A process that is not pacman, started from a shell with db.lck open on fd 3,
# holds the lock: the tool names it and waits; once it ends, no process has
# the lock open and the tool calls it stale.
arch_lock_held_open() {
    arch_ready
    arch_tool
    printf 'base-devel\n' >"$ROOT/opt/arch/data/prompts/programs.txt"
    : >"$ROOT/var/lib/pacman/db.lck"
    drive held_open "Main Menu|Select and Install Programs" \
        "Select programs to install|base-devel" -- \
        arch_root_alone bash -c 'sleep 3 3</var/lib/pacman/db.lck & exec /opt/arch/setup'
    rm -f "$ROOT/var/lib/pacman/db.lck"
    check_status 0 "$DRIVE_STATUS" "the install while sleep holds the lock"
    grep -qE '^Waiting for sleep \(pid [0-9]+\) to release /var/lib/pacman/db.lck\.\.\.$' \
        "$CASE_DIR/held_open.out" || fail "no waiting line naming sleep" "$CASE_DIR/held_open.out"
    check_has "$CASE_DIR/held_open.err" \
        'remove it with "sudo rm /var/lib/pacman/db.lck" and try again'
    check_lacks "$CASE_DIR/held_open.err" "unable to lock database"
}

# A real pacman holds the lock, waiting at its own question: the tool names it
# and waits; once pacman lets go, the install runs and succeeds.
arch_held_lock() {
    arch_ready
    arch_tool
    printf 'base-devel\n' >"$ROOT/opt/arch/data/prompts/programs.txt"
    local answer=$CASE_DIR/pacman.in
    rm -f "$answer"
    mkfifo "$answer"
    root_run pacman -S git <"$answer" >"$CASE_DIR/holder.out" 2>&1 &
    local holder=$! to_holder
    exec {to_holder}>"$answer"
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -e $ROOT/var/lib/pacman/db.lck ]] && break
        sleep 0.1
    done
    [[ -e $ROOT/var/lib/pacman/db.lck ]] || fail "pacman took no lock" "$CASE_DIR/holder.out"
    local log=$ROOT/var/log/pacman.log before
    before=$(grep -cE '\] (re)?installed base-devel' "$log" 2>/dev/null || true)
    (sleep 3 && printf 'n\n' >&"$to_holder") &
    local answerer=$!
    drive held "Main Menu|Select and Install Programs" \
        "Select programs to install|base-devel" -- user_run /opt/arch/setup
    wait "$answerer"
    exec {to_holder}>&-
    wait "$holder" || true
    check_status 0 "$DRIVE_STATUS" "the install after the wait"
    grep -qE '^Waiting for pacman \(pid [0-9]+\) to release /var/lib/pacman/db.lck\.\.\.$' \
        "$CASE_DIR/held.out" || fail "no waiting line" "$CASE_DIR/held.out"
    check_lacks "$CASE_DIR/held.err" "unable to lock database"
    (($(grep -cE '\] (re)?installed base-devel' "$log") > before)) ||
        fail "pacman did not install base-devel after the wait" "$log"
    [[ ! -e $ROOT/var/lib/pacman/db.lck ]] || fail "db.lck is left behind"
}

# As root, the AUR entry runs nothing: no list to mark, no bootstrap
# question, no clone.
arch_aur_as_root() {
    arch_ready
    arch_tool
    root_run rm -rf /root/yay
    drive root_aur "Main Menu|Install Programs from AUR" "Main Menu|Exit" -- \
        root_run /opt/arch/setup
    check_status 0 "$DRIVE_STATUS" "the AUR entry as root"
    check_has "$CASE_DIR/root_aur.out" \
        "The AUR is not installed as root: run setup as your own user."
    check_lacks "$CASE_DIR/root_aur.out" "Select programs to install from AUR"
    check_lacks "$CASE_DIR/root_aur.out" "Yay is not installed"
    [[ ! -e $ROOT/root/yay ]] || fail "a yay folder was made as root"
}

run_case "Arch-like: a yay PKGBUILD that fails leaves yay/ and returns to the menu" \
    arch_yay_build_fails
run_case "Arch-like: Yes clones yay.git and makepkg -si installs yay for real" \
    arch_yay_bootstrap
run_case "Arch-like: the next turn's AUR packages and Update System go to that yay" \
    arch_yay_installs
run_case "Arch-like: a db.lck no process has open stops the install (as root: how to remove it)" \
    arch_stale_lock
run_case "Arch-like: a db.lck that sleep holds open is waited for, then called stale" \
    arch_lock_held_open
run_case "Arch-like: a running pacman's lock is waited for, then the install runs" \
    arch_held_lock
run_case "Arch-like: as root, the AUR entry runs nothing" arch_aur_as_root
