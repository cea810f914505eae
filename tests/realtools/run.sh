#!/usr/bin/env bash
# The real-tools suite: the release build of setup against the real apt,
# dpkg, sudo, flatpak, dnf, rpm, pacman, makepkg and git, inside a throwaway
# Debian 12 root that this script bootstraps, chroots into and deletes on every
# way out. Nothing here runs a package manager on this machine's own system;
# the last check compares the machine's package list and /etc before and after.
#
# Needs root and the Debian archive that this machine's apt sources name.
# Outside CI (CI=true) it skips with status 0 when it has neither.
#
#   tests/realtools/run.sh                run every case file in cases/
#   SETUP_REALTOOLS_ROOT_CACHE=FILE ...   reuse FILE, a tarball of the freshly
#                                         bootstrapped root (written when
#                                         missing); ignored in CI
#   SETUP_REALTOOLS_KEEP_LOGS=DIR ...     copy every case's logs to DIR
#   SETUP_REALTOOLS_CASES="20-debian ..." only these case files (for work on
#                                         them; later files may need earlier ones)
#
# Every case file in cases/ is sourced in name order; each runs its cases with
# run_case. They share the root, so a file's cases see what earlier files
# installed in it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$here/../.." && pwd)
BUILD=$REPO/build-realtools
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$here/lib.sh"

SUITE=bookworm
WORK=""
build_pid=""
case_pid=""
passed=0
failed=0
case_count=0
failures=()

in_ci() { [[ ${CI:-} == true ]]; }

skip_or_stop() {
    if in_ci; then
        printf 'realtools: cannot run: %s\n' "$1" >&2
        exit 1
    fi
    printf 'realtools: skipped: %s\n' "$1"
    exit 0
}

# The Debian archive this machine's apt takes its release from (not -updates or
# -security), as apt itself reads the sources: its Release file labels it
# Debian, and its release name has no "-" or "/".
archive_uri() {
    # shellcheck disable=SC2016 # apt-get expands the $(...) fields
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 'Label: Debian' \
        2>/dev/null | awk '$2 !~ /[-\/]/ { sub(/\/$/, "", $1); print $1; exit }'
}

# What the suite must leave as it was: the machine's packages and /etc.
host_state() {
    COLUMNS=200 dpkg -l
    find /etc -xdev -printf '%p %y %m %u:%g %s %l\n' | sort
}

cleanup() {
    local status=$?
    if [[ -n ${SETUP_REALTOOLS_KEEP_LOGS:-} && -n $WORK && -d $WORK/logs ]]; then
        mkdir -p "$SETUP_REALTOOLS_KEEP_LOGS"
        cp -r "$WORK/logs/." "$SETUP_REALTOOLS_KEEP_LOGS/" || true
    fi
    # The case stops here; what it started inside a root ends with the root.
    [[ -z $case_pid ]] || kill -TERM "$case_pid" 2>/dev/null || true
    # The build finishes on its own within a minute; it is not killed.
    [[ -z $build_pid ]] || wait "$build_pid" 2>/dev/null || true
    if [[ -n $WORK && -d $WORK ]]; then
        unmount_all_under "$WORK"
        if [[ -n $(mounts_under "$WORK") ]]; then
            printf 'realtools: still mounted under %s; left in place\n' "$WORK" >&2
            status=1
        else
            rm -rf --one-file-system "$WORK"
        fi
    fi
    exit "$status"
}

build_tool() {
    cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DSETUP_FLATHUB_REPO=file:///srv/flathub/flathub.flatpakrepo \
        -DSETUP_AUR_BASE=file:///srv/aur \
        -DSETUP_RPMFUSION_BASE=file:///srv/rpmfusion
    cmake --build "$BUILD" -j2 --target setup
}

bootstrap_root() {
    local mirror=$1 cache=${SETUP_REALTOOLS_ROOT_CACHE:-}
    in_ci && cache=""
    mkdir -p "$MAIN_ROOT"
    if [[ -n $cache && -f $cache ]]; then
        note "== the fresh root from $cache"
        tar -C "$MAIN_ROOT" --numeric-owner -xpf "$cache"
        return 0
    fi
    note "== debootstrap --variant=minbase $SUITE from $mirror"
    if ! timeout 600 debootstrap --variant=minbase "$SUITE" "$MAIN_ROOT" "$mirror" \
        >"$WORK/logs/debootstrap.log" 2>&1; then
        tail -n 30 "$WORK/logs/debootstrap.log"
        return 1
    fi
    if [[ -n $cache ]]; then
        tar -C "$MAIN_ROOT" --numeric-owner -cf "$cache.partial" .
        mv "$cache.partial" "$cache"
    fi
}

# Settings of the throwaway root, not of the machines the tool is for: dpkg
# skips its fsyncs, apt leaves out recommended packages (the cases' installs
# would take minutes longer), package scripts start no services, and sudo
# finds its host name.
prepare_root() {
    echo force-unsafe-io >"$ROOT/etc/dpkg/dpkg.cfg.d/realtools"
    echo 'APT::Install-Recommends "false";' >"$ROOT/etc/apt/apt.conf.d/90realtools"
    printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
    chmod 0755 "$ROOT/usr/sbin/policy-rc.d"
    printf '127.0.1.1 %s\n' "$(uname -n)" >>"$ROOT/etc/hosts"
    cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
    mount_root "$ROOT"
    root_run apt-get update -q >"$WORK/logs/apt-update.log" 2>&1 || {
        tail -n 30 "$WORK/logs/apt-update.log"
        return 1
    }
    DESTDIR=$ROOT cmake --install "$BUILD" --prefix /usr/local >/dev/null
    install -d -m 0755 "$ROOT/opt/single"
    cp "$BUILD/setup" "$ROOT/opt/single/setup"
}

# run_case TITLE FUNCTION [ARGUMENT...]: FUNCTION in a subshell that stops at
# the first failing command, its output kept in the case's folder and shown on
# failure.
run_case() {
    local title=$1 function=$2 started=$SECONDS status=0
    shift 2
    case_count=$((case_count + 1))
    CASE_DIR=$WORK/logs/$(printf '%02d' "$case_count")-$function${1:+-$1}
    mkdir -p "$CASE_DIR"
    # In the background, so that a signal to this script is handled at once
    # (a foreground child would delay the traps until the case ended).
    (
        set -eE
        # shellcheck disable=SC2034 # read by the trap below
        level=$BASH_SUBSHELL
        trap 'if ((BASH_SUBSHELL == level)); then
                  note "stopped at line $LINENO: $BASH_COMMAND"
              fi' ERR
        "$function" "$@"
    ) >"$CASE_DIR/log" 2>&1 &
    case_pid=$!
    wait "$case_pid" || status=$?
    case_pid=""
    if ((status == 0)); then
        passed=$((passed + 1))
        printf 'PASS  %s (%ds)\n' "$title" $((SECONDS - started))
    else
        failed=$((failed + 1))
        failures+=("$title")
        printf 'FAIL  %s (%ds)\n' "$title" $((SECONDS - started))
        tail -n 80 "$CASE_DIR/log" | sed 's/^/    | /'
    fi
}

host_unchanged() {
    local after
    after=$(host_state)
    [[ $after == "$host_before" ]] && return 0
    diff <(printf '%s\n' "$host_before") <(printf '%s\n' "$after") || true
    fail "the machine's own packages or /etc changed"
}

main() {
    ((EUID == 0)) || skip_or_stop "needs root (debootstrap, mount, chroot)"
    command -v debootstrap >/dev/null || skip_or_stop "debootstrap is not installed"
    local mirror
    mirror=$(archive_uri)
    [[ -n $mirror ]] ||
        skip_or_stop "this machine's apt knows no Debian archive (none in its sources, or no apt-get update yet)"
    timeout 30 wget -q -t 1 -T 20 -O /dev/null "$mirror/dists/$SUITE/Release" ||
        skip_or_stop "the Debian archive $mirror cannot be reached"

    host_before=$(host_state)
    local started=$SECONDS
    WORK=$(mktemp -d /var/tmp/setup-realtools.XXXXXX)
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    MAIN_ROOT=$WORK/roots/debian
    ROOT=$MAIN_ROOT
    mkdir -p "$WORK/roots" "$WORK/logs"
    # The roots live in memory where there is room: installs and copies go
    # faster, and unmounting deletes them at once, where deleting gigabytes
    # from this disk takes minutes.
    if (($(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo) >= 8)); then
        mount -t tmpfs -o size=10g,mode=0755 setup-realtools "$WORK/roots"
    fi

    note "== building the release binary in $BUILD"
    build_tool >"$WORK/logs/build.log" 2>&1 &
    build_pid=$!
    bootstrap_root "$mirror"
    local built=0
    wait "$build_pid" || built=$?
    build_pid=""
    if ((built != 0)); then
        tail -n 40 "$WORK/logs/build.log"
        printf 'realtools: the build failed\n' >&2
        exit 1
    fi
    note "== preparing the root ($((SECONDS - started))s so far)"
    prepare_root

    local file
    for file in "$here"/cases/*.sh; do
        [[ -f $file ]] || continue
        if [[ -n ${SETUP_REALTOOLS_CASES:-} &&
            " $SETUP_REALTOOLS_CASES " != *" $(basename "$file" .sh) "* ]]; then
            continue
        fi
        ROOT=$MAIN_ROOT
        note "== ${file##*/}"
        # shellcheck source=/dev/null
        source "$file"
    done
    ROOT=$MAIN_ROOT

    note "== removing the roots"
    unmount_all_under "$WORK/roots"
    [[ -z $(mounts_under "$WORK/roots") ]] || {
        printf 'realtools: still mounted under %s\n' "$WORK/roots" >&2
        exit 1
    }
    rm -rf --one-file-system "$WORK/roots"
    run_case "the machine's own packages and /etc are as before" host_unchanged

    note "realtools: wall time $((SECONDS - started))s"
    if ((failed > 0)); then
        printf 'failed: %s\n' "${failures[@]}"
    fi
    printf 'realtools: %d passed, %d failed\n' "$passed" "$failed"
    ((failed == 0))
}

main "$@"
