# shellcheck shell=bash
# shellcheck disable=SC2154 # WORK, ROOT, CASE_DIR: set by run.sh and lib.sh
# The playbook of `setup export --ansible`, applied by this machine's Ansible
# through its chroot connection: exported from a model root after a few
# installs, then run against a fresh copy taken before them (with python3, as
# any managed machine has it): a list holding patterns stops the play before
# it installs anything, --check changes nothing and names the change, the real
# run installs the names of the lists and none of a comment line, a second run
# changes nothing. The same in the Arch-like root of 25-arch, with the real
# pacman.

# Packages no other case installs in the main root (the fresh copy must lack
# them), each of Priority optional in its own control file, so that the export
# counts it as added.
ansible_debs=(nyancat ncdu rig)

# playbook_run NAME FOLDER TARGET [ARGUMENT...]: FOLDER/playbook.yml applied to
# the root TARGET; output in NAME.out, the recap line in NAME.recap, the time
# taken noted. It must end with status PLAY_STATUS (0 unless set).
playbook_run() {
    local name=$1 folder=$2 target=$3 started=$SECONDS status=0 expected=${PLAY_STATUS:-0}
    shift 3
    mkdir -p "$CASE_DIR/home"
    HOME=$CASE_DIR/home ANSIBLE_LOCAL_TEMP=$CASE_DIR/home/tmp ANSIBLE_NOCOLOR=1 \
        ANSIBLE_HOST_KEY_CHECKING=false timeout 600 \
        ansible-playbook -i "$target," -c community.general.chroot "$folder/playbook.yml" "$@" \
        >"$CASE_DIR/$name.out" 2>&1 || status=$?
    note "ansible-playbook $name: $((SECONDS - started))s, status $status"
    grep -E '^[^ ]+ +: ok=' "$CASE_DIR/$name.out" | tee "$CASE_DIR/$name.recap" || true
    ((status == expected)) ||
        fail "ansible-playbook $name ended with status $status, not $expected" "$CASE_DIR/$name.out"
}

# check_recap NAME CHANGED [FAILED]: the recap of NAME says changed=CHANGED
# and failed=FAILED (0 unless given).
check_recap() {
    grep -qE " changed=$2 .* failed=${3:-0} " "$CASE_DIR/$1.recap" ||
        fail "$1: not changed=$2 with failed=${3:-0}" "$CASE_DIR/$1.out"
}

# The names of a list: its lines but comments and blank ones.
list_names() {
    grep -v -E '^[[:blank:]]*(#|$)' "$1" || true
}

ansible_debian() {
    command -v ansible-playbook >/dev/null || fail "ansible is not installed on this machine"
    local fresh model folder
    fresh=$(root_copy ansible-fresh)
    model=$(root_copy ansible-model)
    ROOT=$fresh need_debs python3
    ROOT=$model need_debs "${ansible_debs[@]}"
    ROOT=$model root_run /usr/local/bin/setup export --ansible /root/fleet >"$CASE_DIR/export.out" \
        2>&1 || fail "setup export --ansible" "$CASE_DIR/export.out"
    folder=$model/root/fleet
    [[ -f $folder/playbook.yml && -f $folder/inventory.example ]] ||
        fail "no playbook beside the lists" "$CASE_DIR/export.out"
    local name
    for name in "${ansible_debs[@]}"; do
        grep -qx "$name" "$folder/programs.txt" || fail "programs.txt lacks $name" "$folder/programs.txt"
    done

    # apt's module takes a word as a pattern: h?llo and libjq* would install
    # every package whose name matches. The play refuses them, naming them and
    # their list, before it installs anything, even python3-apt.
    local patterns=$CASE_DIR/patterns
    mkdir -p "$patterns"
    cp "$folder/playbook.yml" "$patterns/"
    printf '%s\n' "${ansible_debs[@]}" 'h?llo' 'libjq*' >"$patterns/programs.txt"
    ROOT=$fresh check_no_deb python3-apt
    # Earlier cases may have put a libjq1 in the root: the play adds nothing.
    ROOT=$fresh root_run dpkg-query -W -f="\${db:Status-Abbrev} \${Package}\n" >"$CASE_DIR/before-patterns.txt"
    PLAY_STATUS=2 playbook_run patterns "$patterns" "$fresh"
    check_recap patterns 0 1
    check_has "$CASE_DIR/patterns.out" \
        "programs.txt holds words that are not Debian package names, so nothing is installed: h?llo libjq*"
    ROOT=$fresh root_run dpkg-query -W -f="\${db:Status-Abbrev} \${Package}\n" >"$CASE_DIR/after-patterns.txt"
    cmp -s "$CASE_DIR/before-patterns.txt" "$CASE_DIR/after-patterns.txt" ||
        fail "the refused play installed packages" "$CASE_DIR/after-patterns.txt"
    for name in python3-apt "${ansible_debs[@]}"; do ROOT=$fresh check_no_deb "$name"; done

    # A line whose first non-blank is "#" is a comment: the name in it is no
    # word of the list.
    printf '\t# %s: not on these machines\n' ninvaders >>"$folder/programs.txt"

    # Ansible's apt module needs python3-apt even to check: the play installs
    # it first, the one change a check run makes, and its task says changed
    # (the module alone would say ok).
    playbook_run check "$folder" "$fresh" --check
    check_recap check 2
    grep -A 1 '^TASK \[Install python3-apt' "$CASE_DIR/check.out" | grep -q '^changed: ' ||
        fail "the install of python3-apt is not shown as a change" "$CASE_DIR/check.out"
    ROOT=$fresh check_deb python3-apt
    for name in "${ansible_debs[@]}"; do ROOT=$fresh check_no_deb "$name"; done

    playbook_run apply "$folder" "$fresh"
    check_recap apply 1
    for name in "${ansible_debs[@]}"; do ROOT=$fresh check_deb "$name"; done
    ROOT=$fresh check_no_deb ninvaders

    playbook_run again "$folder" "$fresh"
    check_recap again 0

    root_remove "$fresh"
    root_remove "$model"
}

# The Arch-like root as the model; the fresh copy lacks its pacman packages
# and says it is Arch, so that Ansible's facts take it for one (with pacman
# there, its package manager is pacman already). The AUR list is named, not
# installed.
ansible_arch() {
    declare -F arch_ready >/dev/null || fail "needs the Arch-like root of cases/25-arch.sh"
    ROOT=$WORK/roots/arch
    arch_ready
    local fresh folder=$ROOT/root/fleet names
    root_run rm -rf /root/fleet
    root_run /usr/local/bin/setup export --ansible /root/fleet >"$CASE_DIR/export.out" 2>&1 ||
        fail "setup export --ansible" "$CASE_DIR/export.out"
    mapfile -t names < <(list_names "$folder/programs.txt")
    ((${#names[@]} > 0)) || fail "programs.txt holds no name" "$CASE_DIR/export.out"
    # The first is taken away; base-devel, left out of the list as part of the
    # base system, stays explicit, as a real Arch has some.
    names=("${names[0]}")
    fresh=$(root_copy ansible-arch)
    ROOT=$fresh need_debs python3
    ROOT=$fresh root_run pacman -Rdd --noconfirm "${names[@]}" >"$CASE_DIR/remove.log" 2>&1 ||
        fail "removing ${names[*]} from the fresh copy" "$CASE_DIR/remove.log"
    # Ansible's pacman module lists the explicit and the dependency packages
    # first and fails where either is none, as on no real Arch: yay stands
    # for a dependency.
    ROOT=$fresh root_run pacman -D --asdeps yay >>"$CASE_DIR/remove.log" 2>&1 ||
        fail "marking yay as a dependency" "$CASE_DIR/remove.log"
    rm -f "$fresh/etc/os-release"
    printf 'NAME="Arch Linux"\nID=arch\nPRETTY_NAME="Arch Linux"\n' >"$fresh/etc/os-release"

    playbook_run check "$folder" "$fresh" --check
    check_recap check 1
    local name
    for name in "${names[@]}"; do
        ! ROOT=$fresh root_run pacman -Q "$name" >/dev/null 2>&1 || fail "--check installed $name"
    done
    if [[ -s $folder/aur.txt ]]; then
        check_has "$CASE_DIR/check.out" "Ansible ships no module for the AUR"
        check_has "$CASE_DIR/check.out" "$(list_names "$folder/aur.txt" | head -n 1)"
    fi

    playbook_run apply "$folder" "$fresh"
    check_recap apply 1
    for name in "${names[@]}"; do
        ROOT=$fresh root_run pacman -Q "$name" >/dev/null 2>&1 || fail "pacman lacks $name"
    done

    playbook_run again "$folder" "$fresh"
    check_recap again 0
    root_remove "$fresh"
}

run_case "Ansible: the exported playbook installs a model root's packages in a fresh one" \
    ansible_debian
run_case "Ansible: the same with pacman in the Arch-like root, the AUR named only" ansible_arch
