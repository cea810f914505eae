# shellcheck shell=bash
# What the install scripts do alike: telling the family apart, reading
# os-release, downloading, and adding vendor repositories. Each script sources
# this file from its own folder and defines install_on_arch, install_on_debian
# and install_on_fedora where it installs by family. It only defines things.

os_release=${OS_RELEASE_FILE:-/etc/os-release}
# Messages name the script that failed, not this file.
script_name=${BASH_SOURCE[1]:-$0}
script_name=${script_name##*/}

say() { printf '%s\n' "$*"; }
die() {
    printf '%s: %s\n' "$script_name" "$*" >&2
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

die_unsupported() {
    die "unsupported distribution: $(distro_name) (none of pacman, apt, dnf or yum found)."
}

# Says so when the command is on PATH already, so that a second run changes nothing.
already_installed() {
    command -v "$1" >/dev/null || return 1
    say "$1 is already installed."
}

install_for_family() {
    case $(detect_family) in
        arch) install_on_arch ;;
        debian) install_on_debian ;;
        fedora) install_on_fedora ;;
        *) die_unsupported ;;
    esac
}

# Sets apt_os (debian or ubuntu) and apt_codename: vendors key their apt
# repositories by both, and a derivative needs its base's codename.
read_apt_release() {
    local id like
    id=$(os_field ID)
    like=" $(os_field ID_LIKE) "
    # shellcheck disable=SC2034 # apt_os is read by the scripts that source this file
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

# Fedora or a derivative that follows it; RHEL's rebuilds name fedora too but
# do not fit Fedora's repositories. $1 ends the message when it is not.
require_fedora() {
    local like
    like=" $(os_field ID_LIKE) "
    [[ $(os_field ID) == fedora || ($like == *" fedora "* && $like != *" rhel "*) ]] ||
        die "$(distro_name) is not Fedora; $1"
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

# Every download: HTTPS only, TLS 1.2 at least, failing on an HTTP error.
https_get() { curl --proto '=https' --tlsv1.2 -fsSL "$@"; }

fetch() { https_get -o "$1" "$2"; }

need_curl_apt() {
    command -v curl >/dev/null && return 0
    sudo apt-get update
    sudo apt-get install -y ca-certificates curl
}
