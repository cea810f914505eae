# shellcheck shell=bash
# Helpers of the real-tools suite, sourced by run.sh: the throwaway roots,
# commands run inside them, a driver for the tool's line-mode prompts, and the
# checks the cases make. run.sh sets REPO, WORK, BUILD, MAIN_ROOT and ROOT.
#
# Everything that runs a package manager goes through root_run or user_run,
# which chroot into $ROOT: nothing here runs one against the machine itself.

RT_USER=tester
# The root the helpers work in; run.sh points it at a family's root.
ROOT=${ROOT:-}
RT_ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
RT_USER_PATH=/usr/local/bin:/usr/bin:/bin
# Seconds any one command inside a root may take before it counts as hung:
# enough for the largest install here on a busy machine.
RT_TIMEOUT=${RT_TIMEOUT:-180}

note() { printf '%s\n' "$*"; }

# --- roots -----------------------------------------------------------------

# The root's /proc, /sys and /dev are the machine's, bound in; /dev recursively
# (for /dev/pts and /dev/shm) and as a slave, so that nothing unmounted inside
# reaches back out.
mount_root() {
    local dir=$1
    mount --bind /proc "$dir/proc"
    mount --bind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
}

# Mount points at or under $1, deepest first.
mounts_under() {
    local prefix=$1 point
    while read -r _ _ _ _ point _; do
        point=${point//\\040/ }
        if [[ $point == "$prefix" || $point == "$prefix/"* ]]; then
            printf '%s\n' "$point"
        fi
    done </proc/self/mountinfo | sort -r
}

# Processes whose root directory lies inside $1: daemons a package's scripts
# may have started there. They were started by this suite, one by one.
kill_processes_in() {
    local prefix=$1 link pid target
    for link in /proc/[0-9]*/root; do
        target=$(readlink "$link" 2>/dev/null) || continue
        [[ $target == "$prefix" || $target == "$prefix/"* ]] || continue
        pid=${link#/proc/}
        pid=${pid%/root}
        kill -KILL "$pid" 2>/dev/null || true
    done
}

# Unmounts everything under $1. A mount that stays busy is detached lazily, so
# that afterwards the folder holds only the roots' own files.
unmount_all_under() {
    local prefix=$1 point
    kill_processes_in "$prefix"
    while read -r point; do
        [[ -n $point ]] || continue
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done < <(mounts_under "$prefix")
}

# A copy of the current root, mounted, for a family that must not share it.
# Prints the copy's path.
root_copy() {
    local copy=$WORK/roots/$1
    # -x: the bound /proc, /sys and /dev stay behind as empty folders.
    cp -ax "$ROOT" "$copy"
    mount_root "$copy"
    printf '%s\n' "$copy"
}

root_remove() {
    local dir=$1
    unmount_all_under "$dir"
    [[ -z $(mounts_under "$dir") ]] || { note "still mounted under $dir"; return 1; }
    rm -rf --one-file-system "$dir"
}

# --- running inside a root -------------------------------------------------

# _in_root USER HOME COMMAND...: COMMAND in $ROOT as USER, with a clean
# environment, in the folder RT_CWD (default HOME), with the PATH RT_PATH, and
# without a network when RT_NET=none, and with processes and a /proc of its
# own when RT_PID=own. Ends with the command's status, or 124
# when it ran longer than RT_TIMEOUT seconds.
_in_root() {
    local user=$1 home=$2 path=$3
    shift 3
    local -a around=(timeout -k 10 "$RT_TIMEOUT")
    [[ ${RT_NET:-} == none ]] && around+=(unshare --net)
    [[ ${RT_PID:-} == own ]] && around+=(unshare --pid --fork --mount-proc="$ROOT/proc")
    local -a who=()
    [[ $user == root ]] || who=(--userspec="$user:$user")
    "${around[@]}" chroot "${who[@]}" "$ROOT" /usr/bin/env -i -C "${RT_CWD:-$home}" \
        PATH="${RT_PATH:-$path}" HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
        TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}

root_run() { _in_root root /root "$RT_ROOT_PATH" "$@"; }
user_run() { _in_root "$RT_USER" "/home/$RT_USER" "$RT_USER_PATH" "$@"; }

# Debian packages in the current root, by its own apt.
need_debs() {
    root_run apt-get install -y -q "$@" >>"$CASE_DIR/setup.log" 2>&1 ||
        fail "apt-get install $* in the root failed" "$CASE_DIR/setup.log"
}

# The unprivileged user, allowed everything by sudo without a password.
need_user() {
    root_run id -u "$RT_USER" >/dev/null 2>&1 && return 0
    need_debs sudo
    root_run useradd --create-home --shell /bin/bash "$RT_USER"
    printf '%s ALL=(ALL) NOPASSWD: ALL\n' "$RT_USER" >"$ROOT/etc/sudoers.d/$RT_USER"
    chmod 0440 "$ROOT/etc/sudoers.d/$RT_USER"
}

# A copy of the release binary in /opt/NAME of the root, started through
# /opt/NAME/setup with XDG_CONFIG_DIRS=/opt/NAME/etc, whose setup/ is
# /opt/NAME/data: the repository's prompts/, for a case to change catalogues
# in (the scripts stay the built-in ones). Prints the program's path there.
tool_copy() {
    local dir=$ROOT/opt/$1
    rm -rf "$dir"
    mkdir -p "$dir/bin" "$dir/data" "$dir/etc"
    cp "$BUILD/setup" "$dir/bin/setup"
    cp -r "$REPO/data/prompts" "$dir/data/prompts"
    ln -s ../data "$dir/etc/setup"
    printf '#!/bin/sh\nXDG_CONFIG_DIRS=/opt/%s/etc exec /opt/%s/bin/setup "$@"\n' "$1" "$1" \
        >"$dir/setup"
    chmod 0755 "$dir/setup"
    printf '/opt/%s/setup\n' "$1"
}

# --- driving the tool ------------------------------------------------------

# drive NAME STEP... -- COMMAND...
# Runs COMMAND (the tool, through root_run or user_run) and answers its
# line-mode questions. A STEP is "Message|Label|Label...": when the tool asks
# "? Message", the driver waits until each Label has been listed and answers
# with their numbers. An answer is written only once the question is on the
# screen, so programs the tool starts never read answers meant for it. A
# question without a step, a message other than the step's, or a Label the
# list lacks gets end of input instead, and makes drive fail the case.
# Leaves $CASE_DIR/NAME.out and NAME.err, and the status in DRIVE_STATUS.
drive() {
    local name=$1
    shift
    local -a steps=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        steps+=("$1")
        shift
    done
    shift
    local out=$CASE_DIR/$name.out err=$CASE_DIR/$name.err
    local to_fifo=$CASE_DIR/$name.to from_fifo=$CASE_DIR/$name.from
    rm -f "$to_fifo" "$from_fifo"
    mkfifo "$to_fifo" "$from_fifo"
    : >"$out"

    "$@" <"$to_fifo" >"$from_fifo" 2>"$err" &
    local pid=$! to_tool from_tool
    exec {to_tool}>"$to_fifo" {from_tool}<"$from_fifo"

    local line pending="" message step=0 waiting=0 idle=0 read_status label answer
    local -a want=() problems=()
    local -A number=()
    while :; do
        read_status=0
        IFS= read -r -t 1 line <&"$from_tool" || read_status=$?
        if ((read_status > 128)); then
            # Nothing for a second: the tool is working, waiting, or gone.
            pending+=$line
            if ((waiting)) && ((++idle >= 5)); then
                problems+=("the list \"$message\" offers no \"${want[*]:1}\"")
                exec {to_tool}>&-
                to_tool=
                waiting=0
            fi
            kill -0 "$pid" 2>/dev/null || break
            continue
        fi
        idle=0
        line=$pending$line
        pending=""
        if ((read_status != 0)); then
            [[ -n $line ]] && printf '%s\n' "$line" >>"$out"
            break
        fi
        printf '%s\n' "$line" >>"$out"
        if [[ $line == "? "* ]]; then
            message=${line#"? "}
            number=()
            waiting=0
            [[ -n $to_tool ]] || continue
            if ((step < ${#steps[@]})); then
                IFS='|' read -r -a want <<<"${steps[step]}"
                if [[ ${want[0]} == "$message" ]]; then
                    waiting=1
                    continue
                fi
                problems+=("asked \"$message\" where \"${want[0]}\" was expected")
            else
                problems+=("asked \"$message\" after the last answer")
            fi
            exec {to_tool}>&-
            to_tool=
        elif ((waiting)) && [[ $line =~ ^\ \ ([0-9]+)\)\ (.*)$ ]]; then
            number[${BASH_REMATCH[2]}]=${BASH_REMATCH[1]}
            answer=""
            for label in "${want[@]:1}"; do
                [[ -n ${number[$label]:-} ]] || continue 2
                answer+="${answer:+ }${number[$label]}"
            done
            # A tool that is gone must not take the suite with it (SIGPIPE).
            (
                trap '' PIPE
                printf '%s\n' "$answer" >&"$to_tool"
            ) 2>/dev/null || problems+=("could not answer \"$message\"")
            waiting=0
            step=$((step + 1))
        fi
    done
    [[ -z $to_tool ]] || exec {to_tool}>&-
    exec {from_tool}<&-
    DRIVE_STATUS=0
    wait "$pid" || DRIVE_STATUS=$?
    rm -f "$to_fifo" "$from_fifo"
    ((step >= ${#steps[@]})) || problems+=("never asked \"${steps[step]%%|*}\"")

    note "--- $name: status $DRIVE_STATUS; standard output:"
    cat "$out"
    note "--- $name: standard error:"
    cat "$err"
    note "---"
    if ((${#problems[@]} > 0)); then
        fail "$name: $(printf '%s; ' "${problems[@]}")"
    fi
}

# --- checks ----------------------------------------------------------------

# Ends the case as failed. A file named after the reason is shown in part.
fail() {
    printf 'FAILED: %s\n' "$1"
    if [[ -n ${2:-} && -f $2 ]]; then
        note "--- last lines of $2:"
        tail -n 40 "$2"
    fi
    exit 1
}

check_status() {
    local expected=$1 got=$2 what=$3
    [[ $got == "$expected" ]] || fail "$what: status $got, expected $expected"
}

check_failed() {
    local got=$1 what=$2
    [[ $got != 0 ]] || fail "$what: status 0, expected a failure"
}

check_has() {
    local file=$1 text=$2
    grep -qF -- "$text" "$file" || fail "$(basename "$file") lacks \"$text\"" "$file"
}

check_lacks() {
    local file=$1 text=$2
    ! grep -qF -- "$text" "$file" || fail "$(basename "$file") holds \"$text\"" "$file"
}

deb_installed() {
    [[ $(root_run dpkg-query -W -f="\${db:Status-Abbrev}" "$1" 2>/dev/null) == ii* ]]
}

check_deb() {
    deb_installed "$1" || fail "the Debian package $1 is not installed"
}

check_no_deb() {
    ! deb_installed "$1" || fail "the Debian package $1 is installed"
}

# The lines after "? Main Menu" in FILE are the family's catalogue and "Exit".
check_main_menu() {
    local file=$1 family=$2 expected got
    expected=$(awk '{ printf "  %d) %s\n", NR, $0 } END { printf "  %d) Exit\n", NR + 1 }' \
        "$REPO/data/prompts/$family.txt")
    got=$(awk '/^\? Main Menu$/ { on = 1; next } on && /^  [0-9]+\) / { print; next } on { exit }' \
        "$file")
    [[ $got == "$expected" ]] || fail "the main menu is not the $family one: $got" "$file"
}
