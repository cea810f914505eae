#!/usr/bin/env bash
# Installs oh-my-posh for this user and starts it from ~/.bashrc. The vendor
# ships a binary only (Arch also has an AUR package): it is downloaded over
# HTTPS and installed only when its SHA-256 matches the published checksums,
# whose signature is checked too where openssl is present. Nothing needs sudo
# or a package manager, so it runs on any Linux with curl or wget.
set -euo pipefail

# The shared helpers: where setup hands them over (SETUP_COMMON), else beside
# this script, for a run from the source tree.
script_dir=${BASH_SOURCE[0]%/*}
[[ $script_dir != "${BASH_SOURCE[0]}" ]] || script_dir=.
# shellcheck source-path=SCRIPTDIR source=common.bash
source "${SETUP_COMMON:-$script_dir/common.bash}"

release=https://github.com/JanDeDobbeleer/oh-my-posh/releases/latest/download
# The Ed25519 key the vendor signs checksums.txt with.
public_key=MCowBQYDK2VwAyEA98lHhNau5x0JtjSuwiWLuC2yKO6NA6/0bH2gE8tAq4c=
user_binary=$HOME/.local/bin/oh-my-posh

release_asset() {
    local machine
    machine=$(uname -m)
    case $machine in
        x86_64) echo posh-linux-amd64 ;;
        aarch64 | arm64) echo posh-linux-arm64 ;;
        armv*) echo posh-linux-arm ;;
        *) die "oh-my-posh publishes no Linux build for $machine." ;;
    esac
}

verify_signature() {
    if ! command -v openssl >/dev/null; then
        say "openssl is not installed: checking the SHA-256 sum without its signature."
        return 0
    fi
    fetch "$workdir/checksums.txt.sig" "$release/checksums.txt.sig"
    ((!dry_run)) || return 0
    printf '%s\n' "-----BEGIN PUBLIC KEY-----" "$public_key" "-----END PUBLIC KEY-----" \
        >"$workdir/public_key.pem"
    openssl pkeyutl -verify -pubin -inkey "$workdir/public_key.pem" -rawin \
        -in "$workdir/checksums.txt" -sigfile "$workdir/checksums.txt.sig" >/dev/null ||
        die "checksums.txt does not carry the vendor's signature; nothing installed."
}

verify_checksum() {
    local asset=$1 sum name expected="" actual
    while read -r sum name || [[ -n $sum ]]; do
        [[ ${name#\*} == "$asset" ]] && expected=$sum
    done <"$workdir/checksums.txt"
    [[ -n $expected ]] || die "checksums.txt lists no $asset; nothing installed."
    actual=$(sha256sum "$workdir/$asset")
    [[ ${actual%% *} == "$expected" ]] ||
        die "$asset does not match its published SHA-256; nothing installed."
}

install_release() {
    local asset
    command -v curl >/dev/null || command -v wget >/dev/null ||
        die "neither curl nor wget is installed: install one of them with the package manager, then run this again; nothing installed."
    asset=$(release_asset)
    make_workdir
    fetch "$workdir/$asset" "$release/$asset"
    fetch "$workdir/checksums.txt" "$release/checksums.txt"
    verify_signature
    if ((dry_run)); then
        say "would write: $user_binary"
        return 0
    fi
    verify_checksum "$asset"
    install -D -m 0755 "$workdir/$asset" "$user_binary"
    if [[ ":$PATH:" != *":$HOME/.local/bin:"* ]]; then
        say "$HOME/.local/bin is not on PATH: outside ~/.bashrc, run oh-my-posh by its full path."
    fi
}

# Appended once: a line that already starts oh-my-posh, in any form, is kept.
# The user's own copy is named in full, as ~/.local/bin is not on PATH everywhere.
start_from_bashrc() {
    local bashrc=$HOME/.bashrc line text=""
    if [[ -f $bashrc && $(<"$bashrc") == *"oh-my-posh init bash"* ]]; then
        say "$bashrc already starts oh-my-posh."
        return 0
    fi
    # shellcheck disable=SC2016 # for the user's shell to expand, at each start
    line='eval "$(oh-my-posh init bash)"'
    # shellcheck disable=SC2016
    [[ $1 == user ]] && line='eval "$(~/.local/bin/oh-my-posh init bash)"'
    if ((dry_run)); then
        say "would write: $bashrc"
        return 0
    fi
    # A last line without its line break gets one first, or the two would run together.
    if [[ -s $bashrc ]]; then
        IFS= read -r -d '' text <"$bashrc" || true
        [[ $text == *$'\n' ]] || line=$'\n'$line
    fi
    printf '%s\n' "$line" >>"$bashrc"
    say "Added oh-my-posh to $bashrc: it shows in new terminals."
}

main() {
    local copy=user
    if command -v oh-my-posh >/dev/null || [[ -x $user_binary ]]; then
        say "oh-my-posh is already installed."
        [[ -x $user_binary ]] || copy=system
    else
        if [[ $(detect_family) == arch ]] && command -v yay >/dev/null; then
            change yay -S --needed --noconfirm oh-my-posh-bin
            copy=system
        else
            install_release
        fi
        ((dry_run)) || say "oh-my-posh is installed."
    fi
    start_from_bashrc "$copy"
}

main "$@"
