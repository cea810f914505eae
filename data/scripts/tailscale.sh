#!/usr/bin/env bash
# Installs Tailscale: Arch's own package, or Tailscale's signed repository on
# Debian, Ubuntu and Fedora. Then starts the daemon and says how to log in.
set -euo pipefail

# The shared helpers: where setup hands them over (SETUP_COMMON), else beside
# this script, for a run from the source tree.
script_dir=${BASH_SOURCE[0]%/*}
[[ $script_dir != "${BASH_SOURCE[0]}" ]] || script_dir=.
# shellcheck source-path=SCRIPTDIR source=common.bash
source "${SETUP_COMMON:-$script_dir/common.bash}"

stable=https://pkgs.tailscale.com/stable

install_on_arch() {
    sudo pacman -S --needed --noconfirm tailscale
    sudo systemctl enable --now tailscaled
}

# Tailscale's repository says which releases it serves with an OK at
# installer-supported; any other answer is refused before anything changes.
# The apt package starts tailscaled itself.
install_on_debian() {
    local keyring=/usr/share/keyrings/tailscale-archive-keyring.gpg probe answer=""
    read_apt_release
    need_downloader_apt
    make_workdir
    probe="$stable/$apt_os/$apt_codename/installer-supported"
    try_fetch "$workdir/installer-supported" "$probe" ||
        die "Tailscale has no packages for $apt_os $apt_codename: its server answered HTTP $http_status for $probe."
    # A preview without a downloader yet has no answer to read: the run reads it.
    if ((asked)); then
        answer=$(<"$workdir/installer-supported")
        [[ $answer == OK ]] ||
            die "Tailscale has no packages for $apt_os $apt_codename: its server answered \"${answer:0:40}\", not OK, for $probe."
    fi
    fetch "$workdir/tailscale-archive-keyring.gpg" "$stable/$apt_os/$apt_codename.noarmor.gpg"
    printf 'deb [signed-by=%s] %s %s main\n' "$keyring" "$stable/$apt_os" "$apt_codename" \
        >"$workdir/tailscale.list"
    add_system_file "$workdir/tailscale-archive-keyring.gpg" "$keyring"
    add_system_file "$workdir/tailscale.list" /etc/apt/sources.list.d/tailscale.list
    sudo apt-get update
    sudo apt-get install -y tailscale tailscale-archive-keyring
}

install_on_fedora() {
    require_fedora "Tailscale's Fedora repository does not fit it."
    add_dnf_repo "$stable/fedora/tailscale.repo"
    sudo dnf install -y tailscale
    sudo systemctl enable --now tailscaled
}

main() {
    already_installed tailscale && return 0
    install_for_family
    ((dry_run)) || say "tailscale is installed. Connect this machine to your tailnet with: sudo tailscale up"
}

main "$@"
