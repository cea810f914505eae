#!/usr/bin/env bash
# Installs the OpenVPN 3 Linux client: the distribution's own package where it
# has one, else OpenVPN's signed apt repository, the maintainer's Copr on Fedora,
# or the AUR package (through yay) on Arch.
set -euo pipefail

# The shared helpers: where setup hands them over (SETUP_COMMON), else beside
# this script, for a run from the source tree.
script_dir=${BASH_SOURCE[0]%/*}
[[ $script_dir != "${BASH_SOURCE[0]}" ]] || script_dir=.
# shellcheck source-path=SCRIPTDIR source=common.bash
source "${SETUP_COMMON:-$script_dir/common.bash}"

apt_repo=https://packages.openvpn.net/openvpn3/debian
keyring=/etc/apt/keyrings/openvpn.asc

# Whether apt has a version of the package to offer (reading only).
apt_offers() {
    local policy
    policy=$(apt-cache policy "$1" 2>/dev/null) || return 1
    [[ $policy =~ Candidate:\ ([^[:space:]]+) ]] && [[ ${BASH_REMATCH[1]} != "(none)" ]]
}

install_on_arch() {
    command -v yay >/dev/null ||
        die "openvpn3 comes from the AUR: install yay first (\"Install Programs from AUR\" in the main menu)."
    change yay -S --needed --noconfirm openvpn3
}

# Newer releases carry the client themselves; older ones need OpenVPN's
# repository, which only serves the releases it names: one it does not serve
# is refused before anything changes.
install_on_debian() {
    local probe
    if apt_offers openvpn3-client; then
        sudo apt-get install -y openvpn3-client
        return 0
    fi
    read_apt_release
    need_downloader_apt
    make_workdir
    probe="$apt_repo/dists/$apt_codename/Release"
    try_fetch /dev/null "$probe" ||
        die "OpenVPN's repository has no packages for $apt_os $apt_codename: its server answered HTTP $http_status for $probe."
    fetch "$workdir/openvpn.asc" https://packages.openvpn.net/packages-repo.gpg
    printf 'deb [signed-by=%s] %s %s main\n' "$keyring" "$apt_repo" "$apt_codename" \
        >"$workdir/openvpn3.list"
    sudo install -m 0755 -d /etc/apt/keyrings
    add_system_file "$workdir/openvpn.asc" "$keyring"
    add_system_file "$workdir/openvpn3.list" /etc/apt/sources.list.d/openvpn3.list
    sudo apt-get update
    sudo apt-get install -y openvpn3
}

# Fedora's release from PLATFORM_ID (platform:f40), else from VERSION_ID.
fedora_release() {
    local platform
    platform=$(os_field PLATFORM_ID)
    if [[ $platform =~ ^platform:f([0-9]+)$ ]]; then
        echo "${BASH_REMATCH[1]}"
    else
        os_field VERSION_ID
    fi
}

install_on_fedora() {
    local chroot=()
    require_fedora "the openvpn3 Copr builds for Fedora only."
    # dnf's copr plugin picks the build by the distribution's name, and takes a
    # derivative of Fedora (Nobara) for an EPEL system: name Fedora's build.
    if [[ $(os_field ID) != fedora ]]; then
        chroot=("fedora-$(fedora_release)-$(uname -m)")
    fi
    sudo dnf install -y 'dnf-command(copr)'
    sudo dnf copr enable -y dsommers/openvpn3 "${chroot[@]}"
    sudo dnf install -y openvpn3-client
}

main() {
    already_installed openvpn3 && return 0
    install_for_family
    ((!dry_run)) || return 0
    say "openvpn3 is installed. Import a profile with: openvpn3 config-import --config FILE.ovpn"
    say "then connect with: openvpn3 session-start --config FILE.ovpn"
}

main "$@"
