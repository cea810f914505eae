# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR: set by run.sh and lib.sh
# setup apply as root on lists it must not trust, with the real apt: a folder
# of another user's, whose programs.txt is a link to /etc/shadow, and a link in
# a list's place in root's own folder. Neither is read: root's password hash
# reaches no command line, the other lists go on, the status is 1. And a FIFO
# in the log's place: the run ends as it would without the log.

# A hash of its own, to look for (a crypt(3) hash starts with "$6$").
# shellcheck disable=SC2016
others_hash='$6$realtools$not-for-alice-to-read'
others_log=/root/.local/state/setup/log

# others_apply NAME FOLDER: setup apply FOLDER as root, its output in NAME.out
# and NAME.err, its status in OTHERS_STATUS; the lines it added to root's log
# in NAME.log.
others_apply() {
    local before=0
    [[ -f $ROOT$others_log ]] && before=$(wc -l <"$ROOT$others_log")
    OTHERS_STATUS=0
    RT_TIMEOUT=60 root_run setup apply "$2" >"$CASE_DIR/$1.out" 2>"$CASE_DIR/$1.err" ||
        OTHERS_STATUS=$?
    note "--- $1: status $OTHERS_STATUS"
    cat "$CASE_DIR/$1.out" "$CASE_DIR/$1.err"
    : >"$CASE_DIR/$1.log"
    if [[ -f $ROOT$others_log ]]; then
        tail -n +$((before + 1)) "$ROOT$others_log" >"$CASE_DIR/$1.log"
    fi
    note "--- $1: the log"
    cat "$CASE_DIR/$1.log"
}

# Nothing of /etc/shadow in what the run printed or the commands it ran.
check_no_secret() {
    local file
    for file in "$CASE_DIR/$1.out" "$CASE_DIR/$1.err" "$CASE_DIR/$1.log"; do
        check_lacks "$file" "not-for-alice"
    done
}

apply_others_lists() {
    root_run usermod -p "$others_hash" root
    grep -qF "$others_hash" "$ROOT/etc/shadow" || fail "root's hash was not set"
    root_run id -u alice >/dev/null 2>&1 || root_run useradd --create-home alice
    local alice_uid
    alice_uid=$(root_run id -u alice)
    _in_root alice /home/alice "$RT_USER_PATH" sh -c \
        'rm -rf lists && mkdir lists && ln -s /etc/shadow lists/programs.txt'

    others_apply alice /home/alice/lists
    check_status 1 "$OTHERS_STATUS" "the apply of alice's lists"
    check_has "$CASE_DIR/alice.err" \
        "setup: not reading /home/alice/lists/programs.txt: /home/alice is owned by another user (uid $alice_uid)"
    check_no_secret alice
    [[ ! -s $CASE_DIR/alice.log ]] || fail "the apply of alice's lists ran commands"

    # Root's own folder: the link itself is refused; the AUR's list goes on.
    root_run sh -c 'rm -rf /root/links && mkdir /root/links &&
        ln -s /etc/shadow /root/links/programs.txt && echo paru-bin >/root/links/aur.txt'
    others_apply links /root/links
    check_status 1 "$OTHERS_STATUS" "the apply of a link in root's folder"
    check_has "$CASE_DIR/links.err" \
        "setup: not reading /root/links/programs.txt: /root/links/programs.txt is a link"
    check_has "$CASE_DIR/links.out" "/root/links/aur.txt: not known here"
    check_no_secret links
}

# A FIFO in the log's place would hold the run at its first line for ever.
apply_log_fifo() {
    root_run sh -c "mkdir -p ${others_log%/*} && rm -f $others_log && mkfifo -m 600 $others_log"
    root_run sh -c 'rm -rf /root/held && mkdir /root/held && echo bash >/root/held/programs.txt'
    others_apply held /root/held
    root_run rm -f "$others_log"
    check_status 0 "$OTHERS_STATUS" "the apply with a FIFO for a log"
    check_has "$CASE_DIR/held.err" \
        "setup: cannot write the log $others_log: $others_log is not a regular file; the run goes on without it"
    [[ $(wc -l <"$CASE_DIR/held.err") == 1 ]] || fail "more than one warning" "$CASE_DIR/held.err"
    check_has "$CASE_DIR/held.out" "Summary: 0 installed, 1 already there"
}

run_case "apply as root: another user's lists, a link to /etc/shadow, are not read" \
    apply_others_lists
run_case "apply as root: a FIFO in the log's place holds nothing up" apply_log_fifo
