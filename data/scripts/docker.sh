#!/usr/bin/env bash
# Installs Docker Engine: Arch's own packages, or Docker's signed repository on
# Debian, Ubuntu and Fedora. Then enables the service and lets the user run
# docker without sudo.
set -euo pipefail

os_release=${OS_RELEASE_FILE:-/etc/os-release}

say() { printf '%s\n' "$*"; }
die() {
    printf 'docker.sh: %s\n' "$*" >&2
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
        die "$(distro_name) is not Fedora; Docker's Fedora repository does not fit it."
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

# Docker's packages replace these; the old ones would clash with them.
remove_conflicting_debs() {
    local candidates=(docker.io docker-doc docker-compose podman-docker containerd runc)
    local installed=() status package
    [[ $apt_os == ubuntu ]] && candidates+=(docker-compose-v2)
    while read -r status package; do
        [[ ${status:1:1} == i ]] && installed+=("$package")
    done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${candidates[@]}" 2>/dev/null || true)
    if ((${#installed[@]} > 0)); then
        sudo apt-get remove -y "${installed[@]}"
    fi
}

install_on_arch() {
    sudo pacman -S --needed --noconfirm docker docker-compose docker-buildx
    sudo systemctl enable --now docker.service
}

install_on_debian() {
    local base arch
    read_apt_release
    base="https://download.docker.com/linux/$apt_os"
    need_curl_apt
    make_workdir
    fetch "$workdir/docker.asc" "$base/gpg"
    arch=$(dpkg --print-architecture)
    printf '%s\n' "Types: deb" "URIs: $base" "Suites: $apt_codename" "Components: stable" \
        "Architectures: $arch" "Signed-By: /etc/apt/keyrings/docker.asc" >"$workdir/docker.sources"
    remove_conflicting_debs
    sudo install -m 0755 -d /etc/apt/keyrings
    sudo install -m 0644 "$workdir/docker.asc" /etc/apt/keyrings/docker.asc
    sudo install -m 0644 "$workdir/docker.sources" /etc/apt/sources.list.d/docker.sources
    sudo apt-get update
    sudo apt-get install -y docker-ce docker-ce-cli containerd.io docker-buildx-plugin \
        docker-compose-plugin
}

install_on_fedora() {
    local key_url=https://download.docker.com/linux/fedora/gpg
    local fingerprint=060A61C51B558A7F742B77AAC52FEB6B621E9F35 keys
    require_fedora
    make_workdir
    # Docker asks its users to check this fingerprint before accepting the key.
    fetch "$workdir/docker.gpg" "$key_url"
    command -v gpg >/dev/null || sudo dnf install -y gnupg2
    keys=$(gpg --show-keys --with-colons "$workdir/docker.gpg")
    [[ $keys == *":$fingerprint:"* ]] ||
        die "the key at $key_url is not Docker's (fingerprint $fingerprint); nothing installed."
    sudo rpm --import "$workdir/docker.gpg"
    add_dnf_repo https://download.docker.com/linux/fedora/docker-ce.repo
    sudo dnf install -y docker-ce docker-ce-cli containerd.io docker-buildx-plugin \
        docker-compose-plugin
    sudo systemctl enable --now docker.service
}

join_docker_group() {
    local user=${USER:-}
    [[ -n $user ]] || user=$(id -un)
    if [[ " $(id -nG "$user") " == *" docker "* ]]; then
        say "$user is already in the docker group."
        return 0
    fi
    getent group docker >/dev/null || sudo groupadd docker
    sudo usermod -aG docker "$user"
    say "Added $user to the docker group: it lets docker run without sudo and is as powerful as root."
    say "Log out and back in for the group to take effect."
}

main() {
    local family
    if command -v docker >/dev/null; then
        say "docker is already installed."
        return 0
    fi
    family=$(detect_family)
    case $family in
        arch) install_on_arch ;;
        debian) install_on_debian ;;
        fedora) install_on_fedora ;;
        *) die "unsupported distribution: $(distro_name) (none of pacman, apt, dnf or yum found)." ;;
    esac
    join_docker_group
    say "docker is installed."
}

main "$@"
