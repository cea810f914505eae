# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# Debian, fresh: "Select and Install Programs" without sudo, then with sudo and
# an unprivileged user, and "Update System", all with the real apt.

debian_missing=no-such-package-realtools

# A copy of the tool whose programs.txt holds two tiny real packages with an
# unknown name between them.
debian_tool() {
    tool_copy debian
    printf '%s\n' hello "$debian_missing" figlet >"$ROOT/opt/debian/data/prompts/programs.txt"
}

# Root on a fresh Debian has no sudo and needs none: the tool runs apt itself,
# hello and figlet install, and the unknown name between them gets apt's own
# error. The run still ends with status 0: menu installs ignore failures.
debian_root_without_sudo() {
    ! root_run sh -c 'command -v sudo' >/dev/null || fail "the fresh root has sudo"
    local setup
    setup=$(debian_tool)
    drive root_no_sudo "Main Menu|Select and Install Programs" \
        "Select programs to install|hello|$debian_missing|figlet" -- root_run "$setup"
    check_status 0 "$DRIVE_STATUS" "the install as root without sudo"
    check_has "$CASE_DIR/root_no_sudo.err" "E: Unable to locate package $debian_missing"
    check_lacks "$CASE_DIR/root_no_sudo.err" "sudo"
    check_deb hello
    check_deb figlet
    root_run apt-get purge -y -q hello figlet >"$CASE_DIR/purge.log" 2>&1 ||
        fail "removing hello and figlet again" "$CASE_DIR/purge.log"
}

# An ordinary user without sudo: every package gets the tool's line about
# sudo, nothing installs, and the run still ends with status 0.
debian_user_without_sudo() {
    ! root_run sh -c 'command -v sudo' >/dev/null || fail "the fresh root has sudo"
    local setup lines
    setup=$(debian_tool)
    root_run id -u plain >/dev/null 2>&1 || root_run useradd --create-home plain
    drive no_sudo "Main Menu|Select and Install Programs" \
        "Select programs to install|hello|figlet" -- _in_root plain /home/plain "$RT_USER_PATH" "$setup"
    check_status 0 "$DRIVE_STATUS" "the install without sudo"
    lines=$(grep -c sudo "$CASE_DIR/no_sudo.err" || true)
    [[ $lines == 2 ]] || fail "$lines lines about sudo for two packages" "$CASE_DIR/no_sudo.err"
    check_no_deb hello
    check_no_deb figlet
}

# As a user with sudo: both packages install for real, and the unknown name
# between them gets apt's own error without holding back the next one.
debian_with_sudo() {
    need_user
    local setup
    setup=$(debian_tool)
    drive sudo "Main Menu|Select and Install Programs" \
        "Select programs to install|hello|$debian_missing|figlet" -- user_run "$setup"
    check_status 0 "$DRIVE_STATUS" "the install with sudo"
    check_has "$CASE_DIR/sudo.err" "E: Unable to locate package $debian_missing"
    check_deb hello
    check_deb figlet
}

# A local apt repository (file:) serves version 2 of a package whose version 1
# is installed: only "apt update" followed by "apt upgrade -y" gets it in.
debian_update_repository() {
    root_run bash -s >"$CASE_DIR/repository.log" 2>&1 <<'SCRIPT'
set -euo pipefail
mkdir -p /srv/apt /var/tmp/debs
for version in 1 2; do
    tree=/var/tmp/debs/rt-upgrade-$version
    mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc/rt-upgrade"
    printf '%s\n' "Package: rt-upgrade" "Version: $version" "Architecture: all" \
        "Maintainer: setup tests <root@localhost>" \
        "Description: stand-in that Update System upgrades" >"$tree/DEBIAN/control"
    echo "$version" >"$tree/usr/share/doc/rt-upgrade/version"
    dpkg-deb --root-owner-group -b "$tree" "/var/tmp/debs/rt-upgrade_${version}_all.deb"
done
dpkg -i /var/tmp/debs/rt-upgrade_1_all.deb
cd /srv/apt
cp /var/tmp/debs/rt-upgrade_2_all.deb .
deb=rt-upgrade_2_all.deb
{
    dpkg-deb -f "$deb"
    echo "Filename: ./$deb"
    echo "Size: $(stat -c %s "$deb")"
    echo "SHA256: $(sha256sum "$deb" | cut -d' ' -f1)"
    echo
} >Packages
{
    echo "Date: $(date -Ru)"
    echo "SHA256:"
    echo " $(sha256sum Packages | cut -d' ' -f1) $(stat -c %s Packages) Packages"
} >Release
echo 'deb [trusted=yes] file:/srv/apt ./' >/etc/apt/sources.list.d/realtools.list
SCRIPT
}

debian_update_system() {
    need_user
    debian_update_repository || fail "the local apt repository" "$CASE_DIR/repository.log"
    [[ $(root_run dpkg-query -W -f="\${Version}" rt-upgrade) == 1 ]] ||
        fail "rt-upgrade 1 is not installed before the update"
    local setup
    setup=$(debian_tool)
    drive update "Main Menu|Update System" "Main Menu|Exit" -- user_run "$setup"
    check_status 0 "$DRIVE_STATUS" "Update System"
    local version
    version=$(root_run dpkg-query -W -f="\${Version}" rt-upgrade)
    [[ $version == 2 ]] || fail "rt-upgrade is at $version after Update System, not 2"
}

run_case "Debian, root without sudo: apt runs without it, the packages install, status 0" \
    debian_root_without_sudo
run_case "Debian, a user without sudo: a line about sudo per package, status 0" \
    debian_user_without_sudo
run_case "Debian with sudo: two packages install, an unknown one shows apt's error" \
    debian_with_sudo
run_case "Debian: Update System runs apt update and apt upgrade -y for real" debian_update_system
