#!/usr/bin/env bash
# Runs one install script through the cases of a cases file, each in a fresh
# sandbox: PATH holds stub tools only, HOME is an empty folder, and downloads
# come from fixture files. The stubs write their name and arguments to a log,
# which must equal the case's expected log line for line.
#
# Usage: run_cases.sh SCRIPT CASES
#
# A cases file is a list of cases; "#" starts a comment line. Each case:
#   case TITLE        starts the case
#   os NAME           os-release fixture (fixtures/os-release/NAME)
#   tools NAME...     extra stubs on PATH: the package tool that tells the
#                     family, yay, ...
#   without NAME...   standard stubs left out (openssl, ...)
#   env VAR=VALUE     a setting for the stubs (see the stub table below); the
#                     value runs to the end of the line
#   exit N            expected exit status (default 0)
#   says LINE         a line that standard output must hold
#   error LINE        the whole of standard error (default: nothing)
#   bashrc LINE       a line of what ~/.bashrc must hold in the end, in full
#   rerun             run again after the first run with a stub of the tool on
#                     PATH: nothing may run, the script says the tool is
#                     already installed, and exits 0
#   log               the expected log, up to a line "end"; @TMP@ stands for
#                     the script's temporary folder, @HOME@ for HOME, and
#                     "  | " lines for the text of a file given to install
# shellcheck disable=SC2016 # the stub bodies are text for the stubs to expand
set -uo pipefail

folder_of() {
    if [[ $1 == */* ]]; then (cd "${1%/*}" && pwd); else pwd; fi
}
script=$(folder_of "$1")/${1##*/}
cases=$2
here=$(folder_of "${BASH_SOURCE[0]}")
tool=${script##*/}
tool=${tool%.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stubs, as /bin/sh scripts that use builtins only. Each but sudo first
# appends its own command line to the log, prefixed with "sudo " when the sudo
# stub ran it.
log_call='{ [ -z "${STUB_SUDO:-}" ] || printf "sudo "; printf "%s" "${0##*/}"
  for a in "$@"; do printf " %s" "$a"; done; printf "\n"; } >>"$STUB_LOG"'
declare -A stub_body=(
    [sudo]='export STUB_SUDO=1; exec "$@"'
    [mktemp]='printf "%s\n" "$STUB_TMP"'
    [rm]=':'
    [uname]='printf "%s\n" "${STUB_MACHINE:-x86_64}"'
    [dpkg]='printf "amd64\n"'
    # Prints a status line for each named package listed in STUB_DEBS.
    [dpkg-query]='for a in "$@"; do case " ${STUB_DEBS:-} " in *" $a "*) printf "ii  %s\n" "$a";; esac; done'
    # STUB_APT_CANDIDATE: the version apt-cache offers, none when unset.
    [apt-cache]='[ -z "${STUB_APT_CANDIDATE:-}" ] ||
  printf "%s:\n  Installed: (none)\n  Candidate: %s\n" "$2" "$STUB_APT_CANDIDATE"'
    # STUB_DNF_VERSION: what `dnf --version` prints.
    [dnf]='[ "${1:-}" != --version ] || printf "%s\n" "${STUB_DNF_VERSION:-4.19.2}"'
    # STUB_GROUPS: the groups of the user.
    [id]='case $1 in -un) printf "tester\n";; -nG) printf "%s\n" "${STUB_GROUPS:-tester wheel}";; esac'
    [getent]='exit 2'
    # STUB_KEY_FPR: the fingerprint of any key shown.
    [gpg]='printf "pub:-:4096:1:%s:1487788586:::-:::scESC:::::23::0:\nfpr:::::::::%s:\n" \
  "${STUB_KEY_FPR#????????????????????????}" "$STUB_KEY_FPR"'
    # STUB_SHA256: the sum of any file.
    [sha256sum]='printf "%s  %s\n" "$STUB_SHA256" "$1"'
    # Shows the key it is given; STUB_SIGNATURE_STATUS: the exit status of the check.
    [openssl]='key= prev=
for a in "$@"; do [ "$prev" != -inkey ] || key=$a; prev=$a; done
[ -z "$key" ] || while IFS= read -r line; do printf "  | %s\n" "$line"; done <"$key" >>"$STUB_LOG"
exit "${STUB_SIGNATURE_STATUS:-0}"'
    # Answers from fixtures/downloads/<last part of the URL>, as a 404 when
    # there is no such file or STUB_MISSING names it.
    [curl]='out= url= prev=
for a in "$@"; do
  [ "$prev" != -o ] || out=$a
  case $a in https://*) url=$a;; esac
  prev=$a
done
name=${url##*/}
case " ${STUB_MISSING:-} " in *" $name "*) exit 22;; esac
[ -f "$STUB_DOWNLOADS/$name" ] || exit 22
while IFS= read -r line || [ -n "$line" ]; do printf "%s\n" "$line"; done \
  <"$STUB_DOWNLOADS/$name" >"${out:-/dev/stdout}"'
    # Shows the text of the file it is given to copy, and fails like install
    # when that file does not exist.
    [install]='case " $* " in *" -d "*) exit 0;; esac
src= i=0
for a in "$@"; do i=$((i + 1)); [ $i -ne $(($# - 1)) ] || src=$a; done
[ -f "$src" ] || exit 1
while IFS= read -r line || [ -n "$line" ]; do printf "  | %s\n" "$line"; done <"$src" >>"$STUB_LOG"'
)
standard_stubs=(sudo mktemp rm install uname dpkg dpkg-query apt-get apt-cache systemctl id
    getent groupadd usermod gpg rpm openssl sha256sum curl)
docker_fingerprint=060A61C51B558A7F742B77AAC52FEB6B621E9F35
amd64_sum=3f0ea4b1c2d5e6a7f8091a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f

write_stub() {
    local record=$log_call
    [[ $1 == sudo ]] && record=""
    printf '#!/bin/sh\n%s\n%s\n' "$record" "${stub_body[$1]:-:}" >"$2/$1"
    chmod +x "$2/$1"
}

# Runs the script in the sandbox with a clean environment: only what the
# stubs and the script are meant to see.
run_script() {
    local sandbox=$1 assignment
    : >"$sandbox/log"
    (
        for assignment in $(compgen -e); do unset "$assignment"; done
        export PATH=$sandbox/bin HOME=$sandbox/home USER=tester
        export OS_RELEASE_FILE=$here/fixtures/os-release/$os STUB_LOG=$sandbox/log
        export STUB_TMP=$sandbox/tmp STUB_DOWNLOADS=$here/fixtures/downloads
        export STUB_KEY_FPR=$docker_fingerprint STUB_SHA256=$amd64_sum
        for assignment in "${settings[@]}"; do export "${assignment?}"; done
        cd "$sandbox/home" && exec /bin/bash "$script"
    ) >"$sandbox/stdout" 2>"$sandbox/stderr" </dev/null
}

shown_log() {
    local text
    text=$(<"$1/log")
    text=${text//"$1/tmp"/@TMP@}
    printf '%s' "${text//"$1/home"/@HOME@}"
}

problems=()
problem() { problems+=("$*"); }

expect_equal() {  # what expected actual
    [[ $2 == "$3" ]] && return 0
    problem "$1 differs."$'\n'"--- expected:"$'\n'"$2"$'\n'"--- actual:"$'\n'"$3"
}

has_line() {  # text line
    local line
    while IFS= read -r line; do [[ $line == "$2" ]] && return 0; done <<<"$1"
    return 1
}

passed=0
failed=0

run_case() {
    local sandbox=$work/$((passed + failed)) stub status stdout line
    [[ -n $title ]] || return 0
    problems=()
    mkdir -p "$sandbox/bin" "$sandbox/home" "$sandbox/tmp"
    for stub in "${standard_stubs[@]}" "${tools[@]}"; do
        [[ " ${without[*]} " == *" $stub "* ]] || write_stub "$stub" "$sandbox/bin"
    done

    run_script "$sandbox"
    status=$?
    stdout=$(<"$sandbox/stdout")
    expect_equal "exit status" "$expected_status" "$status"
    expect_equal "standard error" "$expected_error" "$(<"$sandbox/stderr")"
    expect_equal "log" "$expected_log" "$(shown_log "$sandbox")"
    for line in "${expected_says[@]}"; do
        has_line "$stdout" "$line" || problem "standard output lacks: $line"$'\n'"$stdout"
    done

    if ((rerun)); then
        write_stub "$tool" "$sandbox/bin"
        run_script "$sandbox"
        status=$?
        expect_equal "exit status of the second run" 0 "$status"
        expect_equal "log of the second run" "" "$(shown_log "$sandbox")"
        has_line "$(<"$sandbox/stdout")" "$tool is already installed." ||
            problem "the second run does not say \"$tool is already installed.\""
    fi

    if [[ -n $expected_bashrc ]]; then
        expect_equal ".bashrc in HOME" "$expected_bashrc" "$(<"$sandbox/home/.bashrc")"
    fi

    if ((${#problems[@]} == 0)); then
        passed=$((passed + 1))
        printf 'ok: %s\n' "$title"
    else
        failed=$((failed + 1))
        printf 'FAILED: %s\n' "$title"
        printf '%s\n' "${problems[@]}" | while IFS= read -r line; do printf '    %s\n' "$line"; done
    fi
}

new_case() {
    title=$1 os=none expected_status=0 expected_error="" expected_log="" expected_bashrc=""
    rerun=0 tools=() without=() settings=() expected_says=()
}

new_case ""
in_log=0
while IFS= read -r line || [[ -n $line ]]; do
    if ((in_log)); then
        if [[ $line == end ]]; then
            in_log=0
        else
            expected_log+=${expected_log:+$'\n'}$line
        fi
        continue
    fi
    [[ -z $line || $line == "#"* ]] && continue
    keyword=${line%% *}
    argument=${line#"$keyword"}
    argument=${argument# }
    case $keyword in
        case)
            run_case
            new_case "$argument"
            ;;
        os) os=$argument ;;
        tools) read -ra tools <<<"$argument" ;;
        without) read -ra without <<<"$argument" ;;
        env) settings+=("$argument") ;;
        exit) expected_status=$argument ;;
        says) expected_says+=("$argument") ;;
        error) expected_error=$argument ;;
        bashrc) expected_bashrc+=${expected_bashrc:+$'\n'}$argument ;;
        rerun) rerun=1 ;;
        log) in_log=1 ;;
        *)
            printf '%s: unknown line: %s\n' "$cases" "$line" >&2
            exit 2
            ;;
    esac
done <"$cases"
run_case

printf '%s: %d passed, %d failed\n' "$tool" "$passed" "$failed"
((failed == 0 && passed > 0))
