#!/usr/bin/env bash
# Installs Tailscale: Arch's own package, or Tailscale's signed repository on
# Debian, Ubuntu and Fedora. Then starts the daemon and says how to log in.
set -euo pipefail

os_release=${OS_RELEASE_FILE:-/etc/os-release}
stable=https://pkgs.tailscale.com/stable

say() { printf '%s\n' "$*"; }
die() {
    printf 'tailscale.sh: %s\n' "$*" >&2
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
        die "$(distro_name) is not Fedora; Tailscale's Fedora repository does not fit it."
    command -v dnf >/dev/null || die "dnf is needed and not installed."
}

# dnf 5 (Fedora 41 on) adds a repository with a different subcommand.
dnf_is_5() {
    local version
    version=$(dnf --version 2>/dev/null) || true
    [[ $version == *dnf5* ]]
}

add_dnf_repo() {
    sudo dnf install -y 'dnf-command(config-manager)'
    if dnf_is_5; then
        sudo dnf config-manager addrepo --overwrite --from-repofile="$1"
    else
        sudo dnf config-manager --add-repo "$1"
    fi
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

install_on_arch() {
    sudo pacman -S --needed --noconfirm tailscale
    sudo systemctl enable --now tailscaled
}

# The apt package starts tailscaled itself.
install_on_debian() {
    local keyring=/usr/share/keyrings/tailscale-archive-keyring.gpg answer
    read_apt_release
    need_curl_apt
    make_workdir
    answer=$(curl --proto '=https' --tlsv1.2 -fsSL \
        "$stable/$apt_os/$apt_codename/installer-supported" 2>/dev/null) || answer=""
    [[ $answer == OK ]] || die "Tailscale has no packages for $apt_os $apt_codename."
    fetch "$workdir/tailscale-archive-keyring.gpg" "$stable/$apt_os/$apt_codename.noarmor.gpg"
    printf 'deb [signed-by=%s] %s %s main\n' "$keyring" "$stable/$apt_os" "$apt_codename" \
        >"$workdir/tailscale.list"
    sudo install -m 0644 "$workdir/tailscale-archive-keyring.gpg" "$keyring"
    sudo install -m 0644 "$workdir/tailscale.list" /etc/apt/sources.list.d/tailscale.list
    sudo apt-get update
    sudo apt-get install -y tailscale tailscale-archive-keyring
}

install_on_fedora() {
    require_fedora
    add_dnf_repo "$stable/fedora/tailscale.repo"
    sudo dnf install -y tailscale
    sudo systemctl enable --now tailscaled
}

main() {
    local family
    if command -v tailscale >/dev/null; then
        say "tailscale is already installed."
        return 0
    fi
    family=$(detect_family)
    case $family in
        arch) install_on_arch ;;
        debian) install_on_debian ;;
        fedora) install_on_fedora ;;
        *) die "unsupported distribution: $(distro_name) (none of pacman, apt, dnf or yum found)." ;;
    esac
    say "tailscale is installed. Connect this machine to your tailnet with: sudo tailscale up"
}

main "$@"
