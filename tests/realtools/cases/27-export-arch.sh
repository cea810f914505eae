# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, ROOT, CASE_DIR, RT_USER: set by run.sh and lib.sh
# Export with the real pacman, in a copy of the Arch-like root of 25-arch:
# without a foreign package no aur.txt and a line that says so, status 0;
# with one built by makepkg and installed with pacman -U, aur.txt lists it.

arch_export_in() {
    RT_CWD=/root root_run /usr/local/bin/setup export "$1" >"$CASE_DIR/$1.out" \
        2>"$CASE_DIR/$1.err" || fail "setup export $1" "$CASE_DIR/$1.err"
    cat "$CASE_DIR/$1.out"
}

export_arch_aur() {
    # The Arch-like root, never the main one: pacman there would make every
    # later Debian case an Arch-like machine.
    ROOT=$WORK/roots/arch
    arch_ready
    ROOT=$(root_copy export-arch)
    local foreign
    foreign=$(root_run pacman -Qqm || true)
    if [[ -n $foreign ]]; then
        # shellcheck disable=SC2086 # one word a package
        root_run pacman -Rdd --noconfirm $foreign >"$CASE_DIR/remove.log" 2>&1 ||
            fail "removing $foreign" "$CASE_DIR/remove.log"
    fi

    arch_export_in none
    check_has "$CASE_DIR/none.out" "Not writing none/aur.txt: no AUR packages."
    [[ ! -e $ROOT/root/none/aur.txt ]] || fail "aur.txt written without a foreign package"

    # shellcheck disable=SC2016 # expanded by the shell in the root
    user_run bash -c 'set -e; rm -rf ~/rt-foreign; mkdir ~/rt-foreign; cd ~/rt-foreign
        printf "%s\n" "pkgname=rt-foreign" "pkgver=1" "pkgrel=1" "arch=(any)" \
            "pkgdesc=\"a package from no repository\"" "license=(MIT)" "options=(!strip !debug)" \
            "package() { mkdir -p \"\$pkgdir/usr/share/rt-foreign\"; echo hi >\"\$pkgdir/usr/share/rt-foreign/hi\"; }" \
            >PKGBUILD
        makepkg --nocolor' >"$CASE_DIR/makepkg.log" 2>&1 || fail "makepkg" "$CASE_DIR/makepkg.log"
    root_run bash -c "pacman -U --noconfirm /home/$RT_USER/rt-foreign/rt-foreign-1-1-any.pkg.tar.*" \
        >"$CASE_DIR/pacman.log" 2>&1 || fail "pacman -U rt-foreign" "$CASE_DIR/pacman.log"

    arch_export_in one
    check_has "$CASE_DIR/one.out" "Wrote one/aur.txt: 1 package."
    [[ $(grep -v '^#' "$ROOT/root/one/aur.txt") == rt-foreign ]] || fail "aur.txt" "$ROOT/root/one/aur.txt"
    head -n 1 "$ROOT/root/one/aur.txt" | grep -qE '^# Written by setup export .*\(family: arch\)' ||
        fail "aur.txt does not name the family arch" "$ROOT/root/one/aur.txt"
    ! grep -qx base-devel "$ROOT/root/one/programs.txt" 2>/dev/null ||
        fail "programs.txt lists base-devel" "$ROOT/root/one/programs.txt"
    root_remove "$ROOT"
}

run_case "Export with pacman: no AUR package, no aur.txt and a line; one, and it is listed" \
    export_arch_aur
