# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, CASE_DIR: set by run.sh and lib.sh
# The shared catalogue is real on Debian: apt's own resolver, on the fresh
# root, finds an installation for every name in programs.txt at once.

catalogue_resolves() {
    local -a names=() words=() unknown=()
    local name
    while read -r -a words; do
        names+=("${words[@]}")
    done <"$REPO/data/prompts/programs.txt"
    ((${#names[@]} > 0)) || fail "programs.txt names no package"
    if root_run apt-get install -s "${names[@]}" >"$CASE_DIR/resolve.log" 2>&1; then
        return 0
    fi
    for name in "${names[@]}"; do
        root_run apt-get install -s "$name" >/dev/null 2>&1 || unknown+=("$name")
    done
    fail "apt-get install -s failed; names it cannot install alone: ${unknown[*]:-none}" \
        "$CASE_DIR/resolve.log"
}

run_case "every name in programs.txt resolves with apt-get install -s on Debian 12" \
    catalogue_resolves
