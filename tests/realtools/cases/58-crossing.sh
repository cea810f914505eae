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
        "docker → docker.io (table)" "ttf-dejavu → fonts-dejavu (table)" \
        "htop → htop (same name)" "Not installed, as they belong to the machine the lists came from: intel-ucode."; do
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

    # Taken back as it came, so that later cases find the root as before:
    # docker.io would stand in the way of docker.sh's own.
    printf 'y\n' | user_run setup undo >"$CASE_DIR/undo.out" 2>&1 ||
        fail "setup undo of the crossing" "$CASE_DIR/undo.out"
    for package in "${crossing_debs[@]}" containerd; do
        check_no_deb "$package"
    done
}

# hardware.txt stays with the machine it came from: apply installs none of
# it and names what fits here, read from a stand-in machine (an NVIDIA GPU,
# an AMD CPU) under the tool's system root. A dry run, so that the root keeps
# what it had.
hardware_stays() {
    need_user
    local folder=/home/$RT_USER/arch-hardware machine=/srv/machine
    root_run rm -rf "$folder" "$machine"
    mkdir -p "$ROOT$folder" "$ROOT$machine/proc" "$ROOT$machine/sys/bus/pci/devices/0000:01:00.0"
    printf '%s\n' "# Written by setup export on 2026-12-18 05:00 UTC (family: arch): machine-specific packages." \
        nvidia nvidia-utils intel-ucode >"$ROOT$folder/hardware.txt"
    printf '%s\n' "# Written by setup export on 2026-12-18 05:00 UTC (family: arch): the packages you added." \
        htop >"$ROOT$folder/programs.txt"
    printf '0x030000\n' >"$ROOT$machine/sys/bus/pci/devices/0000:01:00.0/class"
    printf '0x10de\n' >"$ROOT$machine/sys/bus/pci/devices/0000:01:00.0/vendor"
    printf 'processor\t: 0\nvendor_id\t: AuthenticAMD\n' >"$ROOT$machine/proc/cpuinfo"
    root_run chown -R "$RT_USER:" "$folder"
    CROSSING_STATUS=0
    user_run env SETUP_SYSTEM_ROOT=$machine setup -n apply "$folder" >"$CASE_DIR/hardware.out" \
        2>"$CASE_DIR/hardware.err" || CROSSING_STATUS=$?
    cat "$CASE_DIR/hardware.out" "$CASE_DIR/hardware.err"
    check_status 0 "$CROSSING_STATUS" "the apply with hardware.txt"
    check_has "$CASE_DIR/hardware.out" \
        "Not installed, as they belong to the machine the lists came from: nvidia, nvidia-utils, intel-ucode."
    check_has "$CASE_DIR/hardware.out" "This machine has an NVIDIA GPU: setup install --drivers nvidia"
    check_has "$CASE_DIR/hardware.out" "This machine's CPU is AMD: its microcode comes in amd64-microcode"
    check_no_deb nvidia-driver
    check_no_deb amd64-microcode
}

run_case "crossing: an Arch list on Debian installs Debian's names of the same programs" \
    debian_applies_an_arch_list
run_case "crossing: hardware.txt is not installed, and what fits this machine is named" hardware_stays
