#!/usr/bin/env bash
# Runs one install script through the cases of a cases file, each in a fresh
# sandbox: PATH holds stub tools only, HOME is an empty folder, downloads come
# from fixture files, and the system files the stubs install land in a folder
# that stands for / (SETUP_SYSROOT). The stubs write their name and arguments
# to a log, which must equal the case's expected log line for line.
#
# Usage: run_cases.sh SCRIPT CASES
#
# A cases file is a list of cases; "#" starts a comment line. Each case:
#   case TITLE        starts the case
#   os NAME           os-release fixture (fixtures/os-release/NAME)
#   tools NAME...     extra stubs on PATH: the package tool that tells the
#                     family, yay, wget, ...
#   without NAME...   standard stubs left out (openssl, curl, ...)
#   env VAR=VALUE     a setting for the stubs (see the stub table below); the
#                     value runs to the end of the line
#   has PATH          a system file there before the run (mode 0600)
#   kept PATH COPY    the run may leave the system file PATH changed, but then
#                     keeps what was there in the file COPY of its temporary
#                     folder (which holds nothing else in the end)
#   exit N            expected exit status (default 0)
#   says LINE         a line that standard output must hold
#   error LINE        a line of standard error, which must hold these lines
#                     and no others (default: nothing); @TMP@ as in the log
#   bashrc LINE       a line of what ~/.bashrc must hold in the end, in full
#   old-bashrc LINE   a line of ~/.bashrc before the run; the last one is
#                     written without a line break after it
#   preview           run again, in a fresh sandbox, with SETUP_DRY_RUN=1: the
#                     preview must change nothing and name exactly the changes
#                     of the first run ("would run: ", "would write: ",
#                     "would download: ")
#   rerun             run again after the first run with a stub of the tool on
#                     PATH and the packages the first run installed: nothing
#                     may run but package queries, the script says the tool
#                     is already installed, and exits 0
#   log               the expected log, up to a line "end"; @TMP@ stands for
#                     the script's temporary folder, @HOME@ for HOME, and
#                     "  | " lines for the text of a file given to install
#
# A table, from a line "table" up to a line "end", runs the script once per
# row; a row is, in columns:
#   OS TOOLS SETTINGS EXIT RERUN SHOWS
# TOOLS and SETTINGS are comma-separated (no spaces), or "-" for none; RERUN
# is "rerun" or "-". When EXIT is 0, SHOWS must end a line of the log (the
# rest of the log is not compared) and standard error must be empty; else
# SHOWS is the whole of standard error and nothing may have run under sudo.
# Each row that exits 0 is previewed too (see "preview"), and run again as
# root on a system without sudo (unless it runs yay, which refuses root):
# the same commands must run, without sudo, and the preview must show them so.
#
# Every run that fails must leave the system files as they were before it.
# Every run must leave nothing in HOME but .bashrc, and nothing in its
# temporary folder.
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

# The stubs, as /bin/sh scripts that use builtins only (and /bin/rm for the
# system files). Each but sudo first appends its own command line to the log,
# prefixed with "sudo " when the sudo stub ran it, then fails with status 100
# when its command line starts with STUB_FAIL. STUB_SIGNAL="SIG COMMAND" stands
# for a Ctrl-C or a kill while COMMAND runs: the stub sends SIG to the script
# that started it, then fails.
log_call='{ [ -z "${STUB_SUDO:-}" ] || printf "sudo "; printf "%s" "${0##*/}"
  for a in "$@"; do printf " %s" "$a"; done; printf "\n"; } >>"$STUB_LOG"
[ -z "${STUB_FAIL:-}" ] || case "${0##*/} $*" in "$STUB_FAIL"*) exit 100;; esac
[ -z "${STUB_SIGNAL:-}" ] || case "${0##*/} $*" in "${STUB_SIGNAL#* }"*)
  kill -s "${STUB_SIGNAL%% *}" "$PPID"; exit 1;; esac'
# The packages installed: STUB_INSTALLED, and those the installing stubs
# recorded in STUB_PACKAGES.
read_installed='installed=" ${STUB_INSTALLED:-} "
if [ -f "$STUB_PACKAGES" ]; then
  while IFS= read -r p; do installed="$installed$p "; done <"$STUB_PACKAGES"
fi'
# Records the arguments after the first that are neither options nor removals
# (apt's trailing "-") as installed.
record_installed='shift
for a in "$@"; do case $a in -* | *-) ;; *) printf "%s\n" "$a" >>"$STUB_PACKAGES";; esac; done'
# Answers a download from fixtures/downloads/<last part of the URL>: sets code
# to 200 and writes the file to $out, or to 404 when there is no such file or
# a part of the URL's path is named in STUB_MISSING, 503 when one is named in
# STUB_SERVER_ERROR, and 000 (no answer) when STUB_OFFLINE is set.
serve='path=${url#https://} code=200
if [ -n "${STUB_OFFLINE:-}" ]; then
  code=000
else
  for w in ${STUB_MISSING:-}; do case "/$path/" in */"$w"/*) code=404;; esac; done
  for w in ${STUB_SERVER_ERROR:-}; do case "/$path/" in */"$w"/*) code=503;; esac; done
  # STUB_REDIRECT="WORD BASE": a URL with WORD in its path (host included)
  # answers 302 to BASE/<last part of the URL>. Only the wget stub tells it.
  [ -z "${STUB_REDIRECT:-}" ] || case "/$path/" in */"${STUB_REDIRECT%% *}"/*)
    code=302 location=${STUB_REDIRECT#* }/${url##*/};; esac
  [ "$code" != 200 ] || [ -f "$STUB_DOWNLOADS/${url##*/}" ] || code=404
fi
case $code in
  200) while IFS= read -r line || [ -n "$line" ]; do printf "%s\n" "$line"; done \
         <"$STUB_DOWNLOADS/${url##*/}" >"$out";;
  000) ;;
  *) printf "answer %s\n" "$code" >"$out";;
esac'
declare -A stub_body=(
    [sudo]='export STUB_SUDO=1; exec "$@"'
    [mktemp]='/bin/mkdir -p "$STUB_TMP" && printf "%s\n" "$STUB_TMP"'
    # Removes the system files it is given from the sandbox's /, and the
    # script's temporary folder or what is in it.
    [rm]='[ -n "${SETUP_SYSROOT:-}" ] || exit 1
for a in "$@"; do case $a in
  /etc/* | /usr/*) /bin/rm -f "$SETUP_SYSROOT$a";;
  "$STUB_TMP" | "$STUB_TMP"/*) /bin/rm -rf "$a";;
esac; done'
    # Copies as cp does, a system file from or to the sandbox's /.
    [cp]='set -- $(for a in "$@"; do case $a in /etc/* | /usr/*) printf "%s " "$SETUP_SYSROOT$a";;
  *) printf "%s " "$a";; esac; done)
/bin/cp "$@"'
    # Compares as cmp does, a system file of the sandbox's / included.
    [cmp]='set -- $(for a in "$@"; do case $a in /etc/* | /usr/*) printf "%s " "$SETUP_SYSROOT$a";;
  *) printf "%s " "$a";; esac; done)
exec /usr/bin/cmp "$@"'
    [readlink]='exec /bin/readlink "$@"'
    [mkdir]='exec /bin/mkdir "$@"'
    [uname]='printf "%s\n" "${STUB_MACHINE:-x86_64}"'
    [dpkg]='printf "amd64\n"'
    # Prints a status line for each named package that is installed.
    [dpkg-query]="$read_installed"'
for a in "$@"; do case $installed in *" $a "*) printf "ii  %s\n" "$a";; esac; done'
    # STUB_APT_CANDIDATE: the version apt-cache offers, none when unset.
    [apt-cache]='[ -z "${STUB_APT_CANDIDATE:-}" ] ||
  printf "%s:\n  Installed: (none)\n  Candidate: %s\n" "$2" "$STUB_APT_CANDIDATE"'
    [apt-get]='[ "$1" != install ] || { '"$record_installed"'; }'
    # STUB_DNF_VERSION: what `dnf --version` prints.
    [dnf]='[ "${1:-}" != --version ] || printf "%s\n" "${STUB_DNF_VERSION:-4.19.2}"
[ "${1:-}" != install ] || { '"$record_installed"'; }'
    # rpm -q as rpm answers it: the name of each installed package, a sentence
    # for each other, and their count as the status.
    [rpm]='[ "$1" = -q ] || exit 0
'"$read_installed"'
missing=0
for a in "$@"; do
  case $a in -* | %*) continue;; esac
  case $installed in
    *" $a "*) printf "%s\n" "$a";;
    *) printf "package %s is not installed\n" "$a"; missing=$((missing + 1));;
  esac
done
exit "$missing"'
    [pacman]="$read_installed"'
case $1 in
  -Q) case $installed in *" $2 "*) printf "%s 1.0-1\n" "$2";; *) exit 1;; esac;;
  -S) '"$record_installed"';;
esac'
    [yay]='[ "$1" != -S ] || { '"$record_installed"'; }'
    # STUB_GROUPS: the groups of the user.
    [id]='case $1 in -un) printf "tester\n";; -nG) printf "%s\n" "${STUB_GROUPS:-tester wheel}";; esac'
    [getent]='exit 2'
    # STUB_KEY_FPR: the fingerprint of any key shown. Like gpg, it writes into
    # its home folder.
    [gpg]='gnupg_home=${GNUPGHOME:-$HOME/.gnupg}
/bin/mkdir -p "$gnupg_home" && : >"$gnupg_home/pubring.kbx" || exit 2
printf "pub:-:4096:1:%s:1487788586:::-:::scESC:::::23::0:\nfpr:::::::::%s:\n" \
  "${STUB_KEY_FPR#????????????????????????}" "$STUB_KEY_FPR"'
    # STUB_SHA256: the sum of any file.
    [sha256sum]='printf "%s  %s\n" "$STUB_SHA256" "$1"'
    # Shows the key it is given; STUB_SIGNATURE_STATUS: the exit status of the check.
    [openssl]='key= prev=
for a in "$@"; do [ "$prev" != -inkey ] || key=$a; prev=$a; done
[ -z "$key" ] || while IFS= read -r line; do printf "  | %s\n" "$line"; done <"$key" >>"$STUB_LOG"
exit "${STUB_SIGNATURE_STATUS:-0}"'
    # Without --fail, as the scripts call it: the status code on standard
    # output for -w, exit status 0 for any answer, 6 for none.
    [curl]='out=/dev/stdout url= prev= status=
for a in "$@"; do
  [ "$prev" != -o ] || out=$a
  [ "$prev" != -w ] || status=1
  case $a in https://*) url=$a;; esac
  prev=$a
done
'"$serve"'
[ -z "$status" ] || printf "%s" "$code"
[ "$code" != 000 ] || { host=${path%%/*}; printf "curl: (6) Could not resolve host: %s\n" "$host" >&2; exit 6; }'
    # As wget -q -S: the status line of the answer on standard error, exit
    # status 8 for an error answer, 4 for none.
    [wget]='out= url= prev=
for a in "$@"; do
  [ "$prev" != -O ] || out=$a
  case $a in https://*) url=$a;; esac
  prev=$a
done
'"$serve"'
case $code in
  200) printf "  HTTP/1.1 200 OK\n" >&2;;
  000) exit 4;;
  302) printf "  HTTP/1.1 302 Found\n  Location: %s\n" "$location" >&2; exit 8;;
  *) printf "  HTTP/1.1 %s Error\n" "$code" >&2; exit 8;;
esac'
    # Shows the text of the file it is given to copy, and fails like install
    # when that file does not exist. A system file is written into the
    # sandbox's /.
    [install]='case " $* " in *" -d "*) exit 0;; esac
src= dest= i=0
for a in "$@"; do i=$((i + 1)); [ $i -ne $(($# - 1)) ] || src=$a; dest=$a; done
[ -f "$src" ] || exit 1
while IFS= read -r line || [ -n "$line" ]; do printf "  | %s\n" "$line"; done <"$src" >>"$STUB_LOG"
case $dest in
  /etc/* | /usr/*)
    while IFS= read -r line || [ -n "$line" ]; do printf "%s\n" "$line"; done \
      <"$src" >"$SETUP_SYSROOT$dest"
    mode= prev=
    for a in "$@"; do [ "$prev" != -m ] || mode=$a; prev=$a; done
    [ -z "$mode" ] || /bin/chmod "$mode" "$SETUP_SYSROOT$dest";;
esac'
)
standard_stubs=(sudo mktemp rm cp cmp readlink mkdir install uname dpkg dpkg-query apt-get apt-cache systemctl id
    getent groupadd usermod gpg rpm openssl sha256sum curl)
# The folders of / that the scripts write to.
system_folders=(etc/apt/keyrings etc/apt/sources.list.d usr/share/keyrings)
docker_fingerprint=060A61C51B558A7F742B77AAC52FEB6B621E9F35
amd64_sum=3f0ea4b1c2d5e6a7f8091a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f

write_stub() {
    local record=$log_call
    [[ $1 == sudo ]] && record=""
    printf '#!/bin/sh\n%s\n%s\n' "$record" "${stub_body[$1]:-:}" >"$2/$1"
}

# Runs the script in the sandbox with a clean environment: only what the
# stubs and the script are meant to see.
run_script() {
    local sandbox=$1 assignment
    : >"$sandbox/log"
    # The braces keep the shell's word about a run ended by a signal out of the report.
    { (
        for assignment in $(compgen -e); do unset "$assignment"; done
        export PATH=$sandbox/bin HOME=$sandbox/home USER=tester
        export OS_RELEASE_FILE=$here/fixtures/os-release/$os STUB_LOG=$sandbox/log
        export STUB_TMP=$sandbox/tmp STUB_DOWNLOADS=$here/fixtures/downloads
        export STUB_KEY_FPR=$docker_fingerprint STUB_SHA256=$amd64_sum
        export SETUP_SYSROOT=$sandbox/root STUB_PACKAGES=$sandbox/packages SETUP_EUID=1000
        for assignment in "${settings[@]}"; do export "${assignment?}"; done
        cd "$sandbox/home" && exec /bin/bash "$script"
    ) >"$sandbox/stdout" 2>"$sandbox/stderr" </dev/null; } 2>/dev/null
}

shown_log() {
    shown_text "$1" "$(<"$1/log")"
}

# The text $2 of a run in the sandbox $1, its folders named as the cases name them.
shown_text() {
    local text=${2//"$1/tmp"/@TMP@}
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

has_line_ending() {  # text end
    local line
    while IFS= read -r line; do [[ $line == *"$2" ]] && return 0; done <<<"$1"
    return 1
}

# The system files under the sandbox's /, each with its mode and its text.
system_files() {
    local path line
    while IFS= read -r path; do
        printf '%s %s\n' "$path" "$(stat -c %a "$1/root/$path")"
        while IFS= read -r line || [[ -n $line ]]; do printf '  | %s\n' "$line"; done <"$1/root/$path"
    done < <(cd "$1/root" && find . -type f | sort | grep -vxF -f <(printf './%s\n' "${kept_files[@]#/}"))
}

# What a run left behind in the sandbox $1 where it should have left nothing:
# files in HOME but .bashrc, and in its temporary folder but the kept copies.
leftovers() {
    (cd "$1/home" && find . -mindepth 1 ! -name .bashrc | sort)
    [[ ! -d $1/tmp ]] || (cd "$1/tmp" && find . -mindepth 1 | sort |
        grep -vxF -f <(printf './%s\n' "${kept_copies[@]}"))
}

# The run in the sandbox $1, as root on a system without sudo, against the
# first run (in the sandbox $2): the same status, errors and commands, none
# through sudo; and its preview against the first preview, without sudo.
check_as_root() {
    local sandbox=$1 first=$2 status
    without+=(sudo) settings+=(SETUP_EUID=0)
    make_sandbox "$sandbox"
    run_script "$sandbox"
    status=$?
    expect_equal "exit status as root" "$expected_status" "$status"
    expect_equal "standard error as root" "$(<"$first/stderr")" "$(<"$sandbox/stderr")"
    expect_equal "log as root" "$(shown_log "$first" | sed 's/^sudo //')" "$(shown_log "$sandbox")"
    if [[ -d $first.preview ]]; then
        make_sandbox "$sandbox.preview"
        settings+=(SETUP_DRY_RUN=1)
        run_script "$sandbox.preview"
        unset 'settings[-1]'
        expect_equal "preview as root" \
            "$(shown_text "$first.preview" "$(sed 's/^would run: sudo /would run: /' "$first.preview/stdout")")" \
            "$(shown_text "$sandbox.preview" "$(<"$sandbox.preview/stdout")")"
    fi
    unset 'without[-1]' 'settings[-1]'
}

# The log of a second run, but for the package queries that tell whether the
# tool is installed.
changes_in_log() {
    local line
    while IFS= read -r line; do
        [[ $line == "dpkg-query "* || $line == "rpm -q "* || $line == "pacman -Q "* ]] ||
            printf '%s\n' "$line"
    done <<<"$(shown_log "$1")"
}

passed=0
failed=0

# A fresh sandbox for the case in the folder $1.
make_sandbox() {
    local sandbox=$1 folder path stub
    mkdir -p "$sandbox/bin" "$sandbox/home" "$sandbox/tmp"
    for folder in "${system_folders[@]}"; do mkdir -p "$sandbox/root/$folder"; done
    for path in "${system_files_before[@]}"; do
        mkdir -p "$sandbox/root${path%/*}"
        printf 'left by an earlier run\n' >"$sandbox/root$path"
        chmod 0600 "$sandbox/root$path"
    done
    for stub in "${standard_stubs[@]}" "${tools[@]}"; do
        [[ " ${without[*]} " == *" $stub "* ]] || write_stub "$stub" "$sandbox/bin"
    done
    chmod +x "$sandbox/bin"/*
    if [[ -n $old_bashrc ]]; then printf '%s' "$old_bashrc" >"$sandbox/home/.bashrc"; fi
}

# The changes a run made, from its log (in the sandbox $1), as a preview
# names them: each command run under sudo, and yay, as "would run: ...", each
# file installed as "would write: FILE", each download as "would download:
# URL", and a ~/.bashrc that changed (from $2) as "would write: @HOME@/.bashrc".
changes_of_run() {
    local line words
    while IFS= read -r line; do
        read -ra words <<<"$line"
        case $line in
            "sudo install "* | "install "*)
                [[ " $line " == *" -d "* && $line == sudo* ]] && printf 'would run: %s\n' "$line" ||
                    printf 'would write: %s\n' "${words[-1]}" ;;
            "sudo "* | "yay "*) printf 'would run: %s\n' "$line" ;;
            "curl "* | "wget "*) printf 'would download: %s\n' "${words[-1]}" ;;
        esac
    done <<<"$(shown_log "$1")"
    if [[ $2 != "$(cat "$1/home/.bashrc" 2>/dev/null)" ]]; then
        printf 'would write: @HOME@/.bashrc\n'
    fi
}

# What a preview (in the sandbox $1) printed that it would change, with each
# command unquoted as a shell would read it.
changes_of_preview() {
    local line words
    while IFS= read -r line; do
        line=${line//"$1/home"/@HOME@}
        line=${line//"$1/tmp"/@TMP@}
        case $line in
            "would run: "*)
                eval "words=(${line#would run: })"
                printf 'would run: %s\n' "${words[*]}"
                ;;
            "would "*) printf '%s\n' "$line" ;;
        esac
    done <"$1/stdout"
}

# Runs the case again with SETUP_DRY_RUN=1 in a fresh sandbox: it must make
# no change (nothing under sudo, no yay, no install, no ~/.bashrc line) and
# name exactly the changes the real run made, in the same order.
check_preview() {
    local real=$1 bashrc_before=$2 preview=$1.preview
    make_sandbox "$preview"
    settings+=(SETUP_DRY_RUN=1)
    run_script "$preview"
    local status=$?
    unset 'settings[-1]'
    expect_equal "exit status of the preview" 0 "$status"
    expect_equal "standard error of the preview" "" "$(<"$preview/stderr")"
    expect_equal "changes named by the preview" "$(changes_of_run "$real" "$bashrc_before")" \
        "$(changes_of_preview "$preview")"
    expect_equal "changes the preview made" "" "$(changes_of_run "$preview" "$bashrc_before" |
        grep -v '^would download: ')"
}

run_case() {
    local sandbox=$work/$((passed + failed)) status stdout line before bashrc_before
    [[ -n $title ]] || return 0
    problems=()
    make_sandbox "$sandbox"
    before=$(system_files "$sandbox")
    bashrc_before=$(cat "$sandbox/home/.bashrc" 2>/dev/null)

    run_script "$sandbox"
    status=$?
    stdout=$(<"$sandbox/stdout")
    expect_equal "exit status" "$expected_status" "$status"
    expect_equal "standard error" "$expected_error" "$(shown_text "$sandbox" "$(<"$sandbox/stderr")")"
    if ((whole_log)); then
        expect_equal "log" "$expected_log" "$(shown_log "$sandbox")"
    fi
    if [[ -n $log_ending ]]; then
        has_line_ending "$(shown_log "$sandbox")" "$log_ending" ||
            problem "no line of the log ends with: $log_ending"$'\n'"$(shown_log "$sandbox")"
    fi
    if ((no_sudo)) && [[ $'\n'$(shown_log "$sandbox") == *$'\n'"sudo "* ]]; then
        problem "something ran under sudo:"$'\n'"$(shown_log "$sandbox")"
    fi
    if ((status != 0)); then
        expect_equal "system files after the failed run" "$before" "$(system_files "$sandbox")"
    fi
    expect_equal "files left in HOME or the temporary folder" "" "$(leftovers "$sandbox")"
    for line in "${kept_copies[@]}"; do
        expect_equal "the kept copy $line" "left by an earlier run" "$(cat "$sandbox/tmp/$line" 2>&1)"
    done
    for line in "${expected_says[@]}"; do
        has_line "$stdout" "$line" || problem "standard output lacks: $line"$'\n'"$stdout"
    done

    if ((preview)); then
        check_preview "$sandbox" "$bashrc_before"
    fi
    if ((as_root)) && [[ $'\n'$(shown_log "$sandbox") != *$'\n'"yay "* ]]; then
        check_as_root "$sandbox.root" "$sandbox"
    fi

    if ((rerun)); then
        write_stub "$tool" "$sandbox/bin"
        chmod +x "$sandbox/bin/$tool"
        run_script "$sandbox"
        status=$?
        expect_equal "exit status of the second run" 0 "$status"
        expect_equal "log of the second run, but for package queries" "" "$(changes_in_log "$sandbox")"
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
    old_bashrc=""
    rerun=0 tools=() without=() settings=() expected_says=() system_files_before=()
    whole_log=1 log_ending="" no_sudo=0 preview=0 as_root=0 kept_files=() kept_copies=()
}

# One row of a table, run as a case of its own.
run_row() {
    local row_os row_tools row_settings row_exit row_rerun shows
    read -r row_os row_tools row_settings row_exit row_rerun shows <<<"$1"
    if [[ -z $shows || ($row_rerun != rerun && $row_rerun != -) ]]; then
        printf '%s: a table row needs six columns: %s\n' "$cases" "$1" >&2
        exit 2
    fi
    new_case "$row_os with ${row_tools//,/ and } (table)"
    os=$row_os
    [[ $row_tools == - ]] || IFS=, read -ra tools <<<"$row_tools"
    [[ $row_settings == - ]] || IFS=, read -ra settings <<<"$row_settings"
    expected_status=$row_exit
    [[ $row_rerun == - ]] || rerun=1
    whole_log=0
    if [[ $row_exit == 0 ]]; then
        log_ending=$shows preview=1 as_root=1
    else
        expected_error=$shows no_sudo=1
    fi
    run_case
}

new_case ""
in_log=0 in_table=0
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
    if ((in_table)); then
        if [[ $line == end ]]; then
            in_table=0
            new_case ""
        else
            run_row "$line"
        fi
        continue
    fi
    keyword=${line%% *}
    argument=${line#"$keyword"}
    argument=${argument# }
    case $keyword in
        case)
            run_case
            new_case "$argument"
            ;;
        table)
            run_case
            in_table=1
            ;;
        os) os=$argument ;;
        tools) read -ra tools <<<"$argument" ;;
        without) read -ra without <<<"$argument" ;;
        env) settings+=("$argument") ;;
        has) system_files_before+=("$argument") ;;
        kept)
            kept_files+=("${argument%% *}")
            kept_copies+=("${argument#* }")
            ;;
        exit) expected_status=$argument ;;
        says) expected_says+=("$argument") ;;
        error) expected_error+=${expected_error:+$'\n'}$argument ;;
        bashrc) expected_bashrc+=${expected_bashrc:+$'\n'}$argument ;;
        old-bashrc) old_bashrc+=${old_bashrc:+$'\n'}$argument ;;
        rerun) rerun=1 ;;
        preview) preview=1 ;;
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
