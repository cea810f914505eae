# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, MAIN_ROOT, ROOT, CASE_DIR: set by run.sh and lib.sh
# setup export on a machine A (the root), setup apply on a fresh machine B of
# the same family: B is a copy of the root taken before A gets the example
# packages (each of Priority optional in its own control file: the export
# counts the others as base, bc among them). Then apply with the real pacman
# (in 25-arch's root) and the real flatpak (30-flatpak's repository), and the
# time of one transaction against one install a package.

apply_added=(sl tree jq)
apply_missing=no-such-package-realtools
apply_bench=(ed dc time zip unzip cpio patch lzop wdiff units)
apply_b=$WORK/roots/apply-b

# apply_lists ROOT NAME FILE=CONTENT...: the lists in /home/tester/NAME of ROOT.
apply_lists() {
    local root=$1 folder=/home/$RT_USER/$2 file
    shift 2
    rm -rf "${root:?}$folder"
    mkdir -p "$root$folder"
    for file in "$@"; do
        printf '%s\n' "${file#*=}" >"$root$folder/${file%%=*}"
    done
    ROOT=$root root_run chown -R "$RT_USER:" "$folder"
}

# apply_run NAME FOLDER: setup apply FOLDER as the user in $ROOT; its output in
# NAME.out and NAME.err, its status in APPLY_STATUS.
apply_run() {
    APPLY_STATUS=0
    user_run setup apply "$2" >"$CASE_DIR/$1.out" 2>"$CASE_DIR/$1.err" || APPLY_STATUS=$?
    note "--- $1: status $APPLY_STATUS"
    cat "$CASE_DIR/$1.out" "$CASE_DIR/$1.err"
}

debian_export_then_apply() {
    need_user
    local package
    for package in "${apply_added[@]}"; do
        ! deb_installed "$package" || fail "$package is installed before the case"
    done
    [[ -d $apply_b ]] || root_copy apply-b >/dev/null
    need_debs "${apply_added[@]}"
    root_run rm -rf "/home/$RT_USER/lists"
    user_run setup export "/home/$RT_USER/lists" >"$CASE_DIR/export.out" 2>&1 ||
        fail "setup export on A" "$CASE_DIR/export.out"
    cat "$CASE_DIR/export.out"
    for package in "${apply_added[@]}"; do
        grep -qx "$package" "$ROOT/home/$RT_USER/lists/programs.txt" ||
            fail "programs.txt of A lacks $package" "$ROOT/home/$RT_USER/lists/programs.txt"
    done
    mkdir -p "$apply_b/home/$RT_USER"
    rm -rf "$apply_b/home/$RT_USER/lists"
    cp -a "$ROOT/home/$RT_USER/lists" "$apply_b/home/$RT_USER/lists"

    ROOT=$apply_b
    apply_run first "/home/$RT_USER/lists"
    check_status 0 "$APPLY_STATUS" "the first apply on B"
    for package in "${apply_added[@]}"; do
        check_deb "$package"
    done
    grep -qE '^Summary: 3 installed, [0-9]+ already there, 0 not known here, 0 failed, in ' \
        "$CASE_DIR/first.out" || fail "the first summary" "$CASE_DIR/first.out"
    check_has "$ROOT/home/$RT_USER/.local/state/setup/log" "sudo apt install -y"

    local log=$ROOT/home/$RT_USER/.local/state/setup/log before
    before=$(wc -l <"$log")
    apply_run second "/home/$RT_USER/lists"
    check_status 0 "$APPLY_STATUS" "the second apply on B"
    grep -qE '^Summary: 0 installed, [0-9]+ already there, 0 not known here, 0 failed, in ' \
        "$CASE_DIR/second.out" || fail "the second summary" "$CASE_DIR/second.out"
    # Nothing ran but the one question: the log says so.
    tail -n +$((before + 1)) "$log" >"$CASE_DIR/second.log"
    cat "$CASE_DIR/second.log"
    check_lacks "$CASE_DIR/second.log" "sudo"
    [[ $(grep -c 'dpkg-query' "$CASE_DIR/second.log") == 1 ]] ||
        fail "the second apply asked dpkg-query other than once" "$CASE_DIR/second.log"
}

debian_apply_unknown_name() {
    [[ -d $apply_b ]] || fail "no machine B (the export case failed)"
    ROOT=$apply_b
    apply_lists "$ROOT" unknown "programs.txt=$(printf '%s\n' pv "$apply_missing" dos2unix)"
    apply_run unknown "/home/$RT_USER/unknown"
    check_status 0 "$APPLY_STATUS" "an apply with an unknown name"
    check_deb pv
    check_deb dos2unix
    check_has "$CASE_DIR/unknown.out" \
        "Summary: 2 installed, 0 already there, 1 not known here, 0 failed"
    check_has "$CASE_DIR/unknown.out" "Not known here: $apply_missing"
    # apt itself was never asked for the unknown name.
    check_lacks "$CASE_DIR/unknown.err" "E: Unable to locate package"
}

# A list is outside text: with the real apt, a trailing "-" would remove
# less, a path would install a local package whose maintainer script runs as
# root, and "[" would make apt-cache policy fail. apply refuses the three with
# their places, installs the good name and ends with status 1; the machine is
# as it was but for the good name, and no command carried a refused word.
debian_apply_refuses_apt_syntax() {
    need_user
    ROOT=$MAIN_ROOT
    need_debs less
    check_no_deb pv
    local package=/root/evil marker=/root/evil-postinst-ran
    rm -rf "${ROOT:?}$package" "$ROOT$marker" "$ROOT/tmp/evil.deb"
    mkdir -p "$ROOT$package/DEBIAN"
    printf '%s\n' "Package: evil" "Version: 1" "Architecture: all" \
        "Maintainer: nobody <nobody@example.org>" "Description: writes a marker as root" \
        >"$ROOT$package/DEBIAN/control"
    printf '#!/bin/sh\ntouch %s\n' "$marker" >"$ROOT$package/DEBIAN/postinst"
    chmod 0755 "$ROOT$package/DEBIAN/postinst"
    root_run dpkg-deb --build "$package" /tmp/evil.deb >"$CASE_DIR/deb.log" 2>&1 ||
        fail "building the local package" "$CASE_DIR/deb.log"
    chmod 0644 "$ROOT/tmp/evil.deb"

    local log=$ROOT/home/$RT_USER/.local/state/setup/log before=0
    [[ ! -f $log ]] || before=$(wc -l <"$log")
    apply_lists "$ROOT" refused "programs.txt=$(printf '%s\n' pv less- /tmp/evil.deb 'ba[sh')"
    apply_run refused "/home/$RT_USER/refused"
    check_status 1 "$APPLY_STATUS" "an apply with apt syntax in its list"
    check_deb pv
    check_deb less
    check_no_deb evil
    [[ ! -e $ROOT$marker ]] || fail "the local package's maintainer script ran"
    local path=/home/$RT_USER/refused/programs.txt
    check_has "$CASE_DIR/refused.err" \
        "$path:2:1: \"less-\" is not a Debian package name: apt reads a trailing \"-\" as \"remove\""
    check_has "$CASE_DIR/refused.err" "$path:3:1: \"/tmp/evil.deb\" is not a Debian package name"
    check_has "$CASE_DIR/refused.err" "$path:4:1: \"ba[sh\" is not a Debian package name"
    check_has "$CASE_DIR/refused.out" \
        "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, 3 refused, in "
    check_has "$CASE_DIR/refused.out" "Refused: less- /tmp/evil.deb ba[sh"
    # What ran: the log's lines of commands (time, command, ending, duration;
    # queries included), not those of the summary.
    tail -n +$((before + 1)) "$log" >"$CASE_DIR/refused.log"
    cat "$CASE_DIR/refused.log"
    awk -F '\t' 'NF >= 4' "$CASE_DIR/refused.log" >"$CASE_DIR/refused.commands"
    check_has "$CASE_DIR/refused.commands" "apt-cache policy pv"
    check_has "$CASE_DIR/refused.commands" "sudo apt install -y pv"
    local word
    for word in less- evil.deb 'ba[sh'; do
        check_lacks "$CASE_DIR/refused.commands" "$word"
    done
    root_run apt-get purge -y -q pv >"$CASE_DIR/purge.log" 2>&1 ||
        fail "removing pv again" "$CASE_DIR/purge.log"
    rm -rf "${ROOT:?}$package" "$ROOT/tmp/evil.deb"
}

# timed COMMAND...: runs COMMAND, its output in bench.log; TIMED is then the
# seconds it took.
timed() {
    local started
    started=$(date +%s.%N)
    "$@" >>"$CASE_DIR/bench.log" 2>&1 || fail "$* failed" "$CASE_DIR/bench.log"
    TIMED=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
}

install_one_by_one() {
    local package
    for package in "${apply_bench[@]}"; do
        user_run setup install --system "$package" || return 1
    done
}

debian_apply_benchmark() {
    [[ -d $apply_b ]] || fail "no machine B (the export case failed)"
    ROOT=$apply_b
    local package
    for package in "${apply_bench[@]}"; do
        ! deb_installed "$package" || fail "$package is installed before the benchmark"
    done
    # Both runs install from apt's cache: the downloads are not timed.
    root_run apt-get install -y -q --download-only "${apply_bench[@]}" >"$CASE_DIR/download.log" 2>&1 ||
        fail "downloading the benchmark's packages" "$CASE_DIR/download.log"
    apply_lists "$ROOT" bench "programs.txt=$(printf '%s\n' "${apply_bench[@]}")"
    local together apart
    timed user_run setup apply "/home/$RT_USER/bench"
    together=$TIMED
    for package in "${apply_bench[@]}"; do
        check_deb "$package"
    done
    root_run apt-get purge -y -q --autoremove "${apply_bench[@]}" >>"$CASE_DIR/download.log" 2>&1 ||
        fail "removing the benchmark's packages" "$CASE_DIR/download.log"
    timed install_one_by_one
    apart=$TIMED
    for package in "${apply_bench[@]}"; do
        check_deb "$package"
    done
    note "benchmark, ${#apply_bench[@]} packages from apt's cache, the real apt:"
    note "  setup apply (one transaction): ${together} s"
    note "  setup install --system, one a package: ${apart} s"
    awk -v a="$together" -v b="$apart" 'BEGIN { printf "  ratio: %.2f\n", b / a }'
    root_remove "$apply_b"
}

# The real pacman: what is installed is left out, the rest goes to one
# pacman -S --needed; the AUR's list to yay.
arch_apply() {
    declare -F arch_ready >/dev/null || fail "needs 25-arch"
    ROOT=$WORK/roots/arch
    arch_ready
    root_run pacman -Q git >/dev/null 2>&1 || fail "the git stand-in is not installed"
    root_run pacman -R --noconfirm base-devel >"$CASE_DIR/remove.log" 2>&1 ||
        fail "removing base-devel" "$CASE_DIR/remove.log"
    rm -f "$ROOT/tmp/yay-args.log"
    apply_lists "$ROOT" arch "programs.txt=$(printf '%s\n' git base-devel vim-enhanced)" \
        "aur.txt=rt-first"
    apply_run arch "/home/$RT_USER/arch"
    check_status 0 "$APPLY_STATUS" "the apply with pacman"
    root_run pacman -Q base-devel >/dev/null 2>&1 || fail "base-devel is not installed"
    check_has "$CASE_DIR/arch.out" "Summary: 2 installed, 1 already there, 1 not known here"
    check_has "$CASE_DIR/arch.out" "Not known here: vim-enhanced"
    check_has "$ROOT/home/$RT_USER/.local/state/setup/log" \
        "sudo pacman -S --needed --noconfirm base-devel"
    [[ $(cat "$ROOT/tmp/yay-args.log") == "-S --needed --noconfirm rt-first" ]] ||
        fail "yay was called with: $(cat "$ROOT/tmp/yay-args.log")"
}

# The real flatpak and the stand-in Flathub, as root (see 30-flatpak): the
# app there is left out, the one no remote has is not known here.
flatpak_apply() {
    declare -F flatpak_ready >/dev/null || fail "needs 30-flatpak"
    flatpak_ready
    flatpak_has_app org.realtools.Hello || fail "org.realtools.Hello is not installed"
    root_run flatpak uninstall -y org.realtools.Cow >/dev/null 2>&1 || true
    mkdir -p "$ROOT/root/apps"
    printf '%s\n' "{'org.realtools.Hello': 'Hello', 'org.realtools.Cow': 'Cow'," \
        " 'org.realtools.Missing': 'Missing'}" >"$ROOT/root/apps/flatpaks.txt"
    APPLY_STATUS=0
    root_run setup apply /root/apps >"$CASE_DIR/apps.out" 2>"$CASE_DIR/apps.err" || APPLY_STATUS=$?
    cat "$CASE_DIR/apps.out" "$CASE_DIR/apps.err"
    check_status 0 "$APPLY_STATUS" "the apply with flatpak"
    flatpak_has_app org.realtools.Cow || fail "org.realtools.Cow is not installed"
    check_has "$CASE_DIR/apps.out" \
        "Summary: 1 installed, 1 already there, 1 not known here, 0 failed"
    check_has "$CASE_DIR/apps.out" "Not known here: org.realtools.Missing"
}

run_case "apply: export on A, apply on a fresh B installs what A added; again, nothing runs" \
    debian_export_then_apply
run_case "apply: an unknown name is not known here, the rest installs" debian_apply_unknown_name
run_case "apply: a removal, a local package file and a pattern leave the machine as it was but for the good names" \
    debian_apply_refuses_apt_syntax
run_case "apply: one transaction against one install a package (timing)" debian_apply_benchmark
run_case "apply: the real pacman with --needed, the AUR's list to yay" arch_apply
run_case "apply: the real flatpak, the app there left out" flatpak_apply
