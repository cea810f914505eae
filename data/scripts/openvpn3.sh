#!/usr/bin/env bash
# Installs the OpenVPN 3 Linux client: the distribution's own package where it
# has one, else OpenVPN's signed apt repository, the maintainer's Copr on Fedora,
# or the AUR package (through yay) on Arch.
set -euo pipefail

os_release=${OS_RELEASE_FILE:-/etc/os-release}
apt_repo=https://packages.openvpn.net/openvpn3/debian
keyring=/etc/apt/keyrings/openvpn.asc

say() { printf '%s\n' "$*"; }
die() {
    printf 'openvpn3.sh: %s\n' "$*" >&2
    exit 1
}

# The same probes, in the same order, as the setup tool itself.
detect_family() {
    if command -v pacman >/dev/null; then
        echo arch
    elif command -v apt >/dev/null; then
        echo debian
    elif command -v dnf >/dev/null || command -v yum >/dev/null; then
        echo fedora
    else
        echo unknown
    fi
}

# One field of os-release without its quotes. The file is read, never sourced.
os_field() {
    local line value
    [[ -r $os_release ]] || return 0
    while IFS= read -r line || [[ -n $line ]]; do
        [[ $line == "$1="* ]] || continue
        value=${line#*=}
        value=${value#[\"\']}
        value=${value%[\"\']}
        printf '%s\n' "$value"
        return 0
    done <"$os_release"
}

distro_name() {
    local name
    name=$(os_field PRETTY_NAME)
    [[ -n $name ]] || name=$(os_field NAME)
    printf '%s\n' "${name:-an unknown distribution}"
}

# Sets apt_os (debian or ubuntu) and apt_codename: vendors key their apt
# repositories by both, and a derivative needs its base's codename.
read_apt_release() {
    local id like
    id=$(os_field ID)
    like=" $(os_field ID_LIKE) "
    if [[ $id == ubuntu || $like == *" ubuntu "* ]]; then
        apt_os=ubuntu
        apt_codename=$(os_field UBUNTU_CODENAME)
    elif [[ $id == debian || $like == *" debian "* ]]; then
        apt_os=debian
        apt_codename=$(os_field DEBIAN_CODENAME)
    else
        die "$(distro_name) is neither Debian nor Ubuntu nor based on them."
    fi
    [[ -n $apt_codename ]] || apt_codename=$(os_field VERSION_CODENAME)
    [[ -n $apt_codename ]] || die "$os_release names no release codename."
}

require_fedora() {
    local like
    like=" $(os_field ID_LIKE) "
    [[ $(os_field ID) == fedora || ($like == *" fedora "* && $like != *" rhel "*) ]] ||
        die "$(distro_name) is not Fedora; the openvpn3 Copr builds for Fedora only."
    command -v dnf >/dev/null || die "dnf is needed and not installed."
}

make_workdir() {
    workdir=$(mktemp -d)
    trap 'rm -rf "$workdir"' EXIT
}

fetch() { curl --proto '=https' --tlsv1.2 -fsSL -o "$1" "$2"; }

need_curl_apt() {
    command -v curl >/dev/null && return 0
    sudo apt-get update
    sudo apt-get install -y ca-certificates curl
}

# Whether apt has a version of the package to offer (reading only).
apt_offers() {
    local policy
    policy=$(apt-cache policy "$1" 2>/dev/null) || return 1
    [[ $policy =~ Candidate:\ ([^[:space:]]+) ]] && [[ ${BASH_REMATCH[1]} != "(none)" ]]
}

install_on_arch() {
    command -v yay >/dev/null ||
        die "openvpn3 comes from the AUR: install yay first (\"Install Programs from AUR\" in the main menu)."
    yay -S --needed --noconfirm openvpn3
}

# Newer releases carry the client themselves; older ones need OpenVPN's
# repository, which only serves the releases it names.
install_on_debian() {
    if apt_offers openvpn3-client; then
        sudo apt-get install -y openvpn3-client
        return 0
    fi
    read_apt_release
    need_curl_apt
    make_workdir
    curl --proto '=https' --tlsv1.2 -fsSL -o /dev/null "$apt_repo/dists/$apt_codename/Release" ||
        die "OpenVPN's repository has no packages for $apt_os $apt_codename."
    fetch "$workdir/openvpn.asc" https://packages.openvpn.net/packages-repo.gpg
    printf 'deb [signed-by=%s] %s %s main\n' "$keyring" "$apt_repo" "$apt_codename" \
        >"$workdir/openvpn3.list"
    sudo install -m 0755 -d /etc/apt/keyrings
    sudo install -m 0644 "$workdir/openvpn.asc" "$keyring"
    sudo install -m 0644 "$workdir/openvpn3.list" /etc/apt/sources.list.d/openvpn3.list
    sudo apt-get update
    sudo apt-get install -y openvpn3
}

install_on_fedora() {
    require_fedora
    sudo dnf install -y 'dnf-command(copr)'
    sudo dnf copr enable -y dsommers/openvpn3
    sudo dnf install -y openvpn3-client
}

main() {
    local family
    if command -v openvpn3 >/dev/null; then
        say "openvpn3 is already installed."
        return 0
    fi
    family=$(detect_family)
    case $family in
        arch) install_on_arch ;;
        debian) install_on_debian ;;
        fedora) install_on_fedora ;;
        *) die "unsupported distribution: $(distro_name) (none of pacman, apt, dnf or yum found)." ;;
    esac
    say "openvpn3 is installed. Import a profile with: openvpn3 config-import --config FILE.ovpn"
    say "then connect with: openvpn3 session-start --config FILE.ovpn"
}

main "$@"
