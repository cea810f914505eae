# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, MAIN_ROOT, ROOT, CASE_DIR: set by run.sh and lib.sh
# Export on Debian lists what the person added, not the base system: in a copy
# of the root taken before anything else is installed in it, a few small
# packages go in, and the export lists exactly those on top of what it listed
# before; --all lists every manual package. Each list's first line says what
# it holds, when, and for which family.

export_added=(hello cowsay tree)

# export_in FOLDER [--all]: `setup export` as root in /root of the current
# root; its output in CASE_DIR/FOLDER.out.
export_in() {
    RT_CWD=/root root_run /usr/local/bin/setup export "${@:2}" "$1" >"$CASE_DIR/$1.out" \
        2>"$CASE_DIR/$1.err" || fail "setup export $*" "$CASE_DIR/$1.err"
    cat "$CASE_DIR/$1.out"
}

# The names in /root/FOLDER/programs.txt, none where it was not written.
exported_programs() {
    local file=$ROOT/root/$1/programs.txt
    [[ ! -e $file ]] || grep -v '^#' "$file" || true
}

# check_heading FILE HOLDS: FILE's first line is the export's comment, which
# names the family by its --family word.
check_heading() {
    head -n 1 "$1" | grep -qxE "# Written by setup export on [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} UTC \(family: debian\): $2\." ||
        fail "$(basename "$1") does not start with the export's line" "$1"
}

export_debian_added() {
    ROOT=$(root_copy export-debian)
    export_in before
    local before expected
    before=$(exported_programs before)
    root_run apt-get install -y -q "${export_added[@]}" >"$CASE_DIR/apt.log" 2>&1 ||
        fail "installing ${export_added[*]}" "$CASE_DIR/apt.log"
    export_in after
    expected=$({
        [[ -z $before ]] || printf '%s\n' "$before"
        printf '%s\n' "${export_added[@]}"
    } | sort -u)
    [[ $(exported_programs after) == "$expected" ]] ||
        fail "programs.txt is not what was there and ${export_added[*]}" "$ROOT/root/after/programs.txt"
    grep -qE "^Wrote after/programs.txt: [0-9]+ packages? \([0-9]+ of the base system left out\)\.$" \
        "$CASE_DIR/after.out" || fail "no line for programs.txt" "$CASE_DIR/after.out"
    check_heading "$ROOT/root/after/programs.txt" "the packages added beyond the base system"

    export_in all --all
    local listed all
    listed=$(exported_programs after | wc -l)
    all=$(exported_programs all | wc -l)
    ((all > listed)) || fail "--all lists $all packages, no more than the $listed added"
    for name in "${export_added[@]}"; do
        grep -qx "$name" "$ROOT/root/all/programs.txt" || fail "--all lacks $name"
    done
    grep -qx apt "$ROOT/root/all/programs.txt" || fail "--all lacks apt"
    check_heading "$ROOT/root/all/programs.txt" "every package installed explicitly"
    root_remove "$ROOT"
}

run_case "Export on Debian: exactly the packages added to the root; --all lists more" \
    export_debian_added
