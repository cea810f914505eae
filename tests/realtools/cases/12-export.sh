# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, MAIN_ROOT, ROOT, CASE_DIR: set by run.sh and lib.sh
# Export on Debian lists what the person added, not the base system: in a copy
# of the root taken before anything else is installed in it, a few small
# packages go in, and the export lists exactly those on top of what it listed
# before; --all lists every manual package. Each list's first line says what
# it holds, when, and for which family. In another copy, packages picked
# among alternatives, recommended by the base and of another architecture
# are the person's too, and apply finds that export already there.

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

# The root is built without Recommends. gawk and lynx are picks among
# prettyping's and gt5's alternatives (mawk, of the base, answers the one;
# apt would have chosen w3m for the other); the base recommends
# bsdextrautils and uuid-runtime; libjq1:i386 is another library than the
# native jq needs.
export_picks=(gawk prettyping lynx gt5 bsdextrautils uuid-runtime jq)

export_debian_picks() {
    ROOT=$(root_copy export-picks)
    root_run apt-get install -y -q "${export_picks[@]}" >"$CASE_DIR/apt.log" 2>&1 ||
        fail "installing ${export_picks[*]}" "$CASE_DIR/apt.log"
    export_in picks
    local name
    for name in "${export_picks[@]}"; do
        grep -qx "$name" "$ROOT/root/picks/programs.txt" ||
            fail "programs.txt lacks $name" "$ROOT/root/picks/programs.txt"
    done

    { root_run dpkg --add-architecture i386 && root_run apt-get update -q &&
        root_run apt-get install -y -q libjq1:i386; } >"$CASE_DIR/i386.log" 2>&1 ||
        fail "installing libjq1:i386" "$CASE_DIR/i386.log"
    export_in foreign
    grep -qx 'libjq1:i386' "$ROOT/root/foreign/programs.txt" ||
        fail "programs.txt lacks libjq1:i386" "$ROOT/root/foreign/programs.txt"
    for name in "${export_picks[@]}"; do
        grep -qx "$name" "$ROOT/root/foreign/programs.txt" ||
            fail "programs.txt lacks $name after libjq1:i386" "$ROOT/root/foreign/programs.txt"
    done

    RT_CWD=/root root_run /usr/local/bin/setup apply foreign >"$CASE_DIR/apply.out" \
        2>"$CASE_DIR/apply.err" || fail "setup apply foreign" "$CASE_DIR/apply.err"
    cat "$CASE_DIR/apply.out"
    grep -qE '^foreign/programs.txt: 0 to install, [0-9]+ already there\.$' "$CASE_DIR/apply.out" ||
        fail "apply of the export did not find it all there" "$CASE_DIR/apply.out"
    root_remove "$ROOT"
}

run_case "Export on Debian: picks among alternatives, what base recommends, libjq1:i386; apply finds them there" \
    export_debian_picks
