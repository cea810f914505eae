# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, ROOT, CASE_DIR, RT_USER: set by run.sh and lib.sh
# Ctrl-C during setup apply, with the real apt and dpkg in a copy of the root:
# the transaction's package sleeps in its postinst, the interrupt reaches the
# tool's whole process group as the terminal's would, and apply ends once apt
# has ended, starting nothing further.

# A local package whose postinst says it started, then sleeps: apt and dpkg
# are surely running when the marker appears.
apply_slow_package() {
    root_run bash -s >"$CASE_DIR/repository.log" 2>&1 <<'SCRIPT'
set -euo pipefail
tree=/var/tmp/debs/rt-slow
mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc/rt-slow" /srv/apt-slow
printf '%s\n' "Package: rt-slow" "Version: 1" "Architecture: all" \
    "Maintainer: setup tests <root@localhost>" \
    "Description: stand-in whose install takes a minute" >"$tree/DEBIAN/control"
printf '%s\n' '#!/bin/sh' 'touch /var/tmp/rt-slow-started' 'sleep 60' >"$tree/DEBIAN/postinst"
chmod 0755 "$tree/DEBIAN/postinst"
echo 1 >"$tree/usr/share/doc/rt-slow/version"
cd /srv/apt-slow
dpkg-deb --root-owner-group -b "$tree" rt-slow_1_all.deb
deb=rt-slow_1_all.deb
{
    dpkg-deb -f "$deb"
    echo "Filename: ./$deb"
    echo "Size: $(stat -c %s "$deb")"
    echo "SHA256: $(sha256sum "$deb" | cut -d' ' -f1)"
    echo
} >Packages
{
    echo "Date: $(date -Ru)"
    echo "SHA256:"
    echo " $(sha256sum Packages | cut -d' ' -f1) $(stat -c %s Packages) Packages"
} >Release
echo 'deb [trusted=yes] file:/srv/apt-slow ./' >/etc/apt/sources.list.d/rt-slow.list
# This source alone, the others' lists kept as they are.
apt-get update -q -o Dir::Etc::sourcelist=sources.list.d/rt-slow.list \
    -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
SCRIPT
}

# The process ID of the tool running in $ROOT, once it runs (10 s at most).
apply_tool_pid() {
    local tries link pid
    for ((tries = 0; tries < 100; tries++)); do
        for link in /proc/[0-9]*/root; do
            [[ $(readlink "$link" 2>/dev/null) == "$ROOT" ]] || continue
            pid=${link#/proc/}
            pid=${pid%/root}
            [[ $(cat "/proc/$pid/comm" 2>/dev/null) == setup ]] || continue
            printf '%s\n' "$pid"
            return 0
        done
        sleep 0.1
    done
    return 1
}

debian_apply_interrupted() {
    need_user
    ROOT=$(root_copy apply-interrupt)
    apply_slow_package || fail "the local package" "$CASE_DIR/repository.log"
    ! deb_installed rt-slow || fail "rt-slow is installed before the case"
    ! deb_installed hello || root_run apt-get purge -y -q hello >>"$CASE_DIR/repository.log" 2>&1
    local folder=/home/$RT_USER/interrupted
    rm -rf "${ROOT:?}$folder"
    mkdir -p "$ROOT$folder"
    # Without the interrupt, a failed transaction is halved and the apps'
    # list comes next: further commands, each of which must not start.
    printf '%s\n' rt-slow hello >"$ROOT$folder/programs.txt"
    printf '%s\n' "{'org.realtools.Hello': 'Hello'}" >"$ROOT$folder/flatpaks.txt"
    root_run chown -R "$RT_USER:" "$folder"
    rm -f "$ROOT/var/tmp/rt-slow-started"
    local log=$ROOT/home/$RT_USER/.local/state/setup/log before=0
    [[ -f $log ]] && before=$(wc -l <"$log")

    # Its own process group, as a terminal's foreground job has, with Ctrl-C
    # at its default (this shell's background jobs would get it ignored).
    user_run env --default-signal=INT setsid -w setup apply "$folder" \
        >"$CASE_DIR/apply.out" 2>"$CASE_DIR/apply.err" &
    local job=$! tool tries status=0
    tool=$(apply_tool_pid) || fail "setup apply did not start" "$CASE_DIR/apply.err"
    [[ $(cut -d' ' -f5 "/proc/$tool/stat") == "$tool" ]] ||
        fail "setup apply does not lead its own process group"
    for ((tries = 0; tries < 600; tries++)); do
        [[ -e $ROOT/var/tmp/rt-slow-started ]] && break
        kill -0 "$job" 2>/dev/null || break
        sleep 0.2
    done
    [[ -e $ROOT/var/tmp/rt-slow-started ]] || fail "rt-slow's postinst never ran" "$CASE_DIR/apply.out"
    kill -INT -- "-$tool"
    wait "$job" || status=$?
    note "--- status $status"
    cat "$CASE_DIR/apply.out" "$CASE_DIR/apply.err"
    check_status 130 "$status" "the interrupted apply"
    check_has "$CASE_DIR/apply.out" "Summary: interrupted: "
    tail -n +$((before + 1)) "$log" >"$CASE_DIR/apply.log"
    note "--- what ran:"
    cat "$CASE_DIR/apply.log"
    check_has "$CASE_DIR/apply.log" "sudo apt install -y rt-slow hello"
    [[ $(grep -c 'apt install' "$CASE_DIR/apply.log") == 1 ]] ||
        fail "an install started after the interrupt" "$CASE_DIR/apply.log"
    check_lacks "$CASE_DIR/apply.log" "flatpak"
    root_remove "$ROOT"
}

run_case "apply: Ctrl-C during the real apt ends apply once apt has ended, nothing further starts" \
    debian_apply_interrupted
