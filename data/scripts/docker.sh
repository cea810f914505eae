#!/usr/bin/env bash
# Installs Docker Engine: Arch's own packages, or Docker's signed repository on
# Debian, Ubuntu and Fedora. Then enables the service and lets the user run
# docker without sudo.
set -euo pipefail

# The shared helpers: where setup hands them over (SETUP_COMMON), else beside
# this script, for a run from the source tree.
script_dir=${BASH_SOURCE[0]%/*}
[[ $script_dir != "${BASH_SOURCE[0]}" ]] || script_dir=.
# shellcheck source-path=SCRIPTDIR source=common.bash
source "${SETUP_COMMON:-$script_dir/common.bash}"

docker_packages=(docker-ce docker-ce-cli containerd.io docker-buildx-plugin docker-compose-plugin)

# Docker's packages replace these; the old ones would clash with them. Prints
# the installed ones.
installed_clashing_debs() {
    local candidates=(docker.io docker-doc docker-compose podman-docker containerd runc)
    local status package
    [[ $apt_os == ubuntu ]] && candidates+=(docker-compose-v2)
    while read -r status package; do
        if [[ ${status:1:1} == i ]]; then printf '%s\n' "$package"; fi
    done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${candidates[@]}" 2>/dev/null || true)
}

# The clashing packages go in the same apt run that installs Docker's (a
# trailing "-" removes): when the install fails, they are all still there.
install_docker_debs() {
    local clashing=()
    mapfile -t clashing < <(installed_clashing_debs)
    sudo apt-get install -y "${docker_packages[@]}" "${clashing[@]/%/-}"
}

# --allowerasing lets dnf remove what clashes with Docker's packages (podman-docker,
# Fedora's docker and moby-engine declare it) within the same transaction:
# when the install fails, nothing was removed.
install_docker_rpms() {
    sudo dnf install -y --allowerasing "${docker_packages[@]}"
}

install_on_arch() {
    sudo pacman -S --needed --noconfirm docker docker-compose docker-buildx
    sudo systemctl enable --now docker.service
}

# Docker's repository serves only the codenames it names: one it does not
# serve is refused before anything changes, as apt-get update would fail on it.
install_on_debian() {
    local base arch
    read_apt_release
    base="https://download.docker.com/linux/$apt_os"
    need_downloader_apt
    make_workdir
    try_fetch /dev/null "$base/dists/$apt_codename/Release" ||
        die "Docker's repository has no packages for $apt_os $apt_codename: its server answered HTTP $http_status for $base/dists/$apt_codename/Release."
    fetch "$workdir/docker.asc" "$base/gpg"
    arch=$(dpkg --print-architecture)
    printf '%s\n' "Types: deb" "URIs: $base" "Suites: $apt_codename" "Components: stable" \
        "Architectures: $arch" "Signed-By: /etc/apt/keyrings/docker.asc" >"$workdir/docker.sources"
    sudo install -m 0755 -d /etc/apt/keyrings
    add_system_file "$workdir/docker.asc" /etc/apt/keyrings/docker.asc
    add_system_file "$workdir/docker.sources" /etc/apt/sources.list.d/docker.sources
    sudo apt-get update
    install_docker_debs
}

install_on_fedora() {
    local key_url=https://download.docker.com/linux/fedora/gpg
    local fingerprint=060A61C51B558A7F742B77AAC52FEB6B621E9F35 keys
    require_fedora "Docker's Fedora repository does not fit it."
    make_workdir
    # Docker asks its users to check this fingerprint before accepting the key.
    fetch "$workdir/docker.gpg" "$key_url" check
    command -v gpg >/dev/null || sudo dnf install -y gnupg2
    if ! command -v gpg >/dev/null; then
        # Only in a preview, where gnupg2 was not installed.
        say "gpg is not installed yet: the key's fingerprint is checked in the real run."
    else
        # gpg writes into its home folder even to only show a key: a throwaway
        # one in the temporary folder, removed with it on every way out,
        # keeps the person's ~/.gnupg as it was.
        mkdir -m 0700 "$workdir/gnupg"
        keys=$(GNUPGHOME=$workdir/gnupg gpg --show-keys --with-colons "$workdir/docker.gpg") ||
            die "gpg could not read the key downloaded from $key_url (exit status $?); nothing installed."
        [[ $keys == *":$fingerprint:"* ]] ||
            die "the key at $key_url is not Docker's (fingerprint $fingerprint); nothing installed."
    fi
    sudo rpm --import "$workdir/docker.gpg"
    add_dnf_repo https://download.docker.com/linux/fedora/docker-ce.repo
    install_docker_rpms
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
    ((!dry_run)) || return 0
    say "Added $user to the docker group: it lets docker run without sudo and is as powerful as root."
    say "Log out and back in for the group to take effect."
}

# Installed means Docker's own packages (Arch's docker package there): a docker
# command from docker.io or podman-docker is what they replace, not a reason to stop.
docker_installed() {
    local status
    case $(detect_family) in
        arch) pacman -Q docker >/dev/null 2>&1 ;;
        debian)
            status=$(dpkg-query -W -f='${db:Status-Abbrev}' docker-ce 2>/dev/null) || return 1
            [[ $status == ii* ]]
            ;;
        fedora | fedora-atomic) rpm -q docker-ce >/dev/null 2>&1 ;;
        *) return 1 ;;
    esac
}

main() {
    if docker_installed; then
        say "docker is already installed."
        return 0
    fi
    if command -v docker >/dev/null; then
        say "A docker command is on PATH, but Docker's own packages are not installed: installing them."
    fi
    install_for_family
    join_docker_group
    ((dry_run)) || say "docker is installed."
}

# Sourced (as the real-tools suite does, to try the install steps alone), it
# only defines.
[[ ${BASH_SOURCE[0]} != "$0" ]] || main "$@"
