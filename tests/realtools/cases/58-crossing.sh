# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, RT_USER: set by run.sh and lib.sh
# A list written on Arch applied on Debian with the real apt: each name is
# turned into Debian's package of the same program, shown with how it was
# found, and installed.

crossing_names=(python-yaml fd docker ttf-dejavu htop intel-ucode)
crossing_debs=(python3-yaml fd-find docker.io fonts-dejavu htop)

# crossing_run NAME SETUP-ARGUMENT...: as the user; output in NAME.out and
# NAME.err, status in CROSSING_STATUS.
crossing_run() {
    local name=$1
    shift
    CROSSING_STATUS=0
    user_run setup "$@" >"$CASE_DIR/$name.out" 2>"$CASE_DIR/$name.err" || CROSSING_STATUS=$?
    note "--- $name: status $CROSSING_STATUS"
    cat "$CASE_DIR/$name.out" "$CASE_DIR/$name.err"
}

debian_applies_an_arch_list() {
    need_user
    local folder=/home/$RT_USER/arch-lists package
    for package in "${crossing_debs[@]}"; do
        ! deb_installed "$package" || fail "$package is installed before the case"
    done
    root_run rm -rf "$folder"
    mkdir -p "$ROOT$folder"
    {
        printf '# Written by setup export on 2026-12-18 05:00 UTC (family: arch): %s.\n' \
            "the packages you added"
        printf '%s\n' "${crossing_names[@]}"
    } >"$ROOT$folder/programs.txt"
    root_run chown -R "$RT_USER:" "$folder"

    crossing_run dry -n apply "$folder"
    check_status 0 "$CROSSING_STATUS" "the dry run"
    local line
    for line in "python-yaml → python3-yaml (table)" "fd → fd-find (table)" \
        "docker → docker.io (table)" "ttf-dejavu → fonts-dejavu (table)"; do
        check_has "$CASE_DIR/dry.out" "$line"
    done
    for package in "${crossing_debs[@]}"; do
        check_no_deb "$package"
    done

    crossing_run real apply "$folder"
    check_status 0 "$CROSSING_STATUS" "the apply"
    check_has "$CASE_DIR/real.out" "htop → htop (same name)"
    for package in "${crossing_debs[@]}"; do
        check_deb "$package"
    done
    check_no_deb docker
}

run_case "crossing: an Arch list on Debian installs Debian's names of the same programs" \
    debian_applies_an_arch_list
