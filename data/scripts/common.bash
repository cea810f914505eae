# shellcheck shell=bash
# What the install scripts do alike: telling the family apart, reading
# os-release, downloading, adding vendor repositories and taking them away
# again when a later step fails. Each script sources this file (from where
# SETUP_COMMON says, else from its own folder) and defines install_on_arch,
# install_on_debian and install_on_fedora where it installs by family
# (image-based Fedora, fedora-atomic, it refuses). It only defines things.

os_release=${OS_RELEASE_FILE:-/etc/os-release}
# The folder that stands for / where the scripts look at system files (not
# where they write them): the tests point it at a sandbox their stubs write to.
system_root=${SETUP_SYSROOT:-}
# Messages name the script that failed, not this file: setup names a script
# it hands over on a descriptor (/dev/fd/3) in SETUP_SCRIPT_NAME.
script_name=${SETUP_SCRIPT_NAME:-${BASH_SOURCE[1]:-$0}}
script_name=${script_name##*/}

say() { printf '%s\n' "$*"; }

# SETUP_DRY_RUN=1 (the tool's dry run, or by hand) previews the run: what
# decides the run is still read (os-release, the installed packages, whether
# the vendor serves this release, the fingerprint of a key), but every change
# is printed instead of made, as "would run: COMMAND" (shell-quoted, to paste),
# "would write: FILE" and "would download: URL".
dry_run=0
[[ ${SETUP_DRY_RUN:-} != 1 ]] || dry_run=1

would_run() {
    local quoted
    quoted=$(printf ' %q' "$@")
    say "would run: ${quoted:1}"
}

# Root needs no sudo, and a system installed with a root password may have
# none: as root a command runs itself, as the tool runs its own. SETUP_EUID
# stands in for the effective user in the tests.
running_as_root=0
((${SETUP_EUID:-$EUID} != 0)) || running_as_root=1
said_sudo_missing=0

# Every sudo of the scripts changes the system: in a preview it is shown instead.
sudo() {
    if ((running_as_root)); then
        change "$@"
    elif type -P sudo >/dev/null; then
        if ((dry_run)); then would_run sudo "$@"; else command sudo "$@"; fi
    elif ((dry_run)); then
        if ((!said_sudo_missing)); then
            say "sudo is not installed: a real run would stop at the first command that needs it."
            said_sudo_missing=1
        fi
        would_run sudo "$@"
    else
        die "sudo is not installed: run this script as root, or install sudo and try again."
    fi
}

# A change made as the user (yay, which asks for sudo itself), or shown in a preview.
change() {
    if ((dry_run)); then
        would_run "$@"
    else
        "$@"
    fi
}
die() {
    printf '%s: %s\n' "$script_name" "$*" >&2
    exit 1
}

# The family the tool names in SETUP_FAMILY: arch, debian, fedora or
# fedora-atomic (image-based Fedora). Where it names none of them (the script
# runs alone), the tool's own probes in its order: pacman, apt, rpm-ostree on
# an image-based system, then dnf or yum.
detect_family() {
    case ${SETUP_FAMILY:-} in
        arch | debian | fedora | fedora-atomic)
            printf '%s\n' "$SETUP_FAMILY"
            return 0
            ;;
    esac
    if command -v pacman >/dev/null; then
        echo arch
    elif command -v apt >/dev/null; then
        echo debian
    elif command -v rpm-ostree >/dev/null && is_image_based; then
        echo fedora-atomic
    elif command -v dnf >/dev/null || command -v yum >/dev/null; then
        echo fedora
    else
        echo unknown
    fi
}

# One field of os-release without its quotes, and without the backslashes
# that escape characters inside double quotes. The file is read, never sourced.
os_field() {
    local line value plain=""
    [[ -r $os_release ]] || return 0
    while IFS= read -r line || [[ -n $line ]]; do
        [[ $line == "$1="* ]] || continue
        value=${line#*=}
        if [[ $value == \'*\' ]]; then
            value=${value:1:${#value}-2}
        elif [[ $value == \"*\" ]]; then
            value=${value:1:${#value}-2}
            while [[ $value == *\\?* ]]; do
                plain+=${value%%\\*}
                value=${value#*\\}
                plain+=${value:0:1}
                value=${value:1}
            done
            value=$plain$value
        fi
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

# Fedora Silverblue, Kinoite and the other image-based systems run from a
# read-only ostree image: dnf cannot install into them. rpm-ostree writes
# OSTREE_VERSION into os-release and marks a booted image in /run.
is_image_based() {
    [[ -e $system_root/run/ostree-booted || -n $(os_field OSTREE_VERSION) ]]
}

# An image-based system is refused whatever family it is named: dnf cannot
# install into it.
install_for_family() {
    local family
    family=$(detect_family)
    if [[ $family == fedora-atomic ]] || is_image_based; then
        die "$(distro_name) is an image-based (ostree) system, which this script does not install into: it would need rpm-ostree or a toolbox."
    fi
    case $family in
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

# Fedora or a system built on its packages. PLATFORM_ID tells them from the
# enterprise rebuilds: platform:fNN against platform:elN, whatever ID_LIKE
# says (Nobara, on Fedora's packages, names rhel and centos there too). Only
# without PLATFORM_ID do ID and ID_LIKE decide.
is_fedora_based() {
    local platform like
    platform=$(os_field PLATFORM_ID)
    if [[ -n $platform ]]; then
        [[ $platform =~ ^platform:f[0-9]+$ ]]
        return
    fi
    like=" $(os_field ID_LIKE) "
    [[ $(os_field ID) == fedora || ($like == *" fedora "* && $like != *" rhel "*) ]]
}

# $1 ends the message when the system is not Fedora-based.
require_fedora() {
    is_fedora_based || die "$(distro_name) is not Fedora; $1"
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

# System files this run added, removed again when the run fails; and those it
# replaced, each with a copy of what was there (saved_copies, in the same
# order), put back as it was when it fails: byte for byte with its mode and
# owner, or the same symbolic link. A copy goes only once its file is back and
# checked; one that could not be put back is kept (kept_copies) and named.
added_files=()
replaced_files=()
saved_copies=()
kept_copies=()

# Whether the system file $1 is again what its saved copy $2 is.
is_put_back() {
    if [[ -L $2 ]]; then
        [[ -L $system_root$1 && $(readlink -- "$system_root$1") == "$(readlink -- "$2")" ]]
    else
        [[ ! -L $system_root$1 ]] && sudo cmp -s -- "$2" "$1"
    fi
}

# Takes back what the run changed in the system. $1 says why. A second Ctrl-C
# does not cut the taking back short: the signals are ignored while it runs.
# Fails when something could not be taken back.
take_back() {
    local i failed=0
    ((${#added_files[@]} + ${#replaced_files[@]} > 0)) || return 0
    trap '' INT TERM HUP
    if ((${#added_files[@]} > 0)); then
        printf '%s: %s; removing what this run added: %s\n' "$script_name" "$1" \
            "${added_files[*]}" >&2
        if ! sudo rm -f -- "${added_files[@]}"; then
            printf '%s: could not remove %s\n' "$script_name" "${added_files[*]}" >&2
            failed=1
        fi
    fi
    if ((${#replaced_files[@]} > 0)); then
        printf '%s: %s; putting back what this run replaced: %s\n' "$script_name" "$1" \
            "${replaced_files[*]}" >&2
        for i in "${!replaced_files[@]}"; do
            # --remove-destination: a link comes back as a link, not written through.
            if ! sudo cp -P -p --remove-destination -- "${saved_copies[i]}" "${replaced_files[i]}" ||
                ! is_put_back "${replaced_files[i]}" "${saved_copies[i]}"; then
                printf '%s: could not put back %s; what was there is kept in %s\n' \
                    "$script_name" "${replaced_files[i]}" "${saved_copies[i]}" >&2
                kept_copies+=("${saved_copies[i]}")
                failed=1
            fi
        done
    fi
    added_files=() replaced_files=() saved_copies=()
    ((!failed))
}

# Removes the script's temporary folder, but for the saved copies it must keep.
remove_workdir() {
    local entry
    [[ -n ${workdir:-} ]] || return 0
    if ((${#kept_copies[@]} == 0)); then
        rm -rf "$workdir"
        return 0
    fi
    for entry in "$workdir"/* "$workdir"/.[!.]*; do
        [[ -e $entry || -L $entry ]] || continue
        [[ " ${kept_copies[*]} " == *" $entry "* ]] || rm -rf "$entry"
    done
}

# Run on every exit: a failed run takes back what it changed, so that no
# half-added repository makes every later apt-get update fail or warn.
finish() {
    local status=$?
    # The run fails already: what could not be taken back is named, and the
    # folder holding its saved copy stays.
    if ((status != 0)); then take_back "a step failed" || true; fi
    remove_workdir
}

# Ctrl-C, a closed terminal or a kill: the same taking back, then the script
# ends by the same signal, as its caller expects. (Inside an EXIT trap $? would
# be 0 after a signal, and the half-added repository would stay.)
stop_by_signal() {
    trap - EXIT
    take_back "stopped by SIG$1" || true
    remove_workdir
    trap - "$1"
    kill -s "$1" "$$"
}

watch_exits() {
    trap finish EXIT
    trap 'stop_by_signal INT' INT
    trap 'stop_by_signal TERM' TERM
    trap 'stop_by_signal HUP' HUP
}

make_workdir() {
    workdir=$(mktemp -d)
    watch_exits
}

# Installs the file $1 as the system file $2, readable by all. A file that was
# not there before is removed if the run fails; one that was is saved first
# (as root, keeping its mode and owner) and put back.
add_system_file() {
    local copy
    if ((dry_run)); then
        say "would write: $2"
        return 0
    fi
    [[ -n ${workdir:-} ]] || make_workdir
    watch_exits
    if [[ -e $system_root$2 || -L $system_root$2 ]]; then
        copy=$workdir/saved-${#saved_copies[@]}
        # -P: a link is saved as the link, not as what it leads to.
        sudo cp -P -p -- "$2" "$copy"
        replaced_files+=("$2")
        saved_copies+=("$copy")
    else
        added_files+=("$2")
    fi
    sudo install -m 0644 "$1" "$2"
}

# Downloads the URL $2 into the file $1 over HTTPS, TLS 1.2 at least, with
# curl or else wget. Sets http_status to the server's final answer (empty when
# none came), fetch_status to 0 when an answer came in full (else the
# downloader's exit status) and downloader to the one used; asked to 0 where a
# preview could not ask, its downloader being one the run installs first (the
# file $1 is then not written), else to 1.
# shellcheck disable=SC2034 # asked is read by the scripts that source this file
download() {
    http_status="" fetch_status=0 asked=1
    if command -v curl >/dev/null; then
        downloader=curl
        # --proto holds for redirects too. No --fail: the status is read instead,
        # so that "not there" is told from "no answer".
        http_status=$(curl --proto '=https' --tlsv1.2 -sSL -w '%{http_code}' -o "$1" "$2") ||
            fetch_status=$?
        [[ $http_status != 000 ]] || http_status=""
    elif command -v wget >/dev/null; then
        downloader=wget
        wget_follow "$1" "$2"
    elif ((dry_run)) && [[ -n ${downloader_to_come:-} ]]; then
        say "$downloader_to_come is not installed yet: the run installs it first and downloads $2 with it; not asked now, and taken as there."
        downloader=$downloader_to_come http_status=200 asked=0
    else
        die "neither curl nor wget is installed: one of them is needed to download."
    fi
}

# wget follows a redirect to plain HTTP even with --https-only (that covers
# recursive links only), so it follows none itself: each redirect is followed
# here, and only to an https:// address. Sets what download sets.
wget_follow() {
    local url=$2 output line location hops=0 rest
    while :; do
        http_status="" location="" fetch_status=0
        # -S shows the status line and the headers of the answer.
        output=$(wget --secure-protocol=TLSv1_2 --max-redirect=0 -q -S -O "$1" "$url" 2>&1) ||
            fetch_status=$?
        while IFS= read -r line; do
            line=${line%$'\r'}
            if [[ $line =~ ^[[:space:]]*HTTP/[0-9.]+[[:space:]]+([0-9]{3}) ]]; then
                http_status=${BASH_REMATCH[1]}
            elif [[ ${line,,} =~ ^[[:space:]]*location:[[:space:]]*(.*)$ ]]; then
                location=${line:${#line}-${#BASH_REMATCH[1]}}
            fi
        done <<<"$output"
        # 8 is wget's word for an error answer, which http_status tells in full.
        if ((fetch_status == 8)) && [[ -n $http_status ]]; then
            fetch_status=0
        fi
        [[ $http_status == 3?? && -n $location ]] || return 0
        rest=${url#*://}
        case $location in
            https://*) ;;
            //*) location=https:$location ;;
            /*) location=https://${rest%%/*}$location ;;
            *://*) die "download failed: $2 redirects to $location, which is not HTTPS; not followed." ;;
            *) [[ $rest == */* ]] && location=${url%/*}/$location || location=$url/$location ;;
        esac
        ((++hops <= 10)) || die "download failed: $2 redirects more than 10 times."
        url=$location
    done
}

# Downloads the URL $2 into the file $1 (/dev/null for a probe). Returns 0
# when the server sent the file and 1 when it answered that it has none (HTTP
# 4xx). Anything else ends the script, saying the download failed: no answer
# (offline, an unknown host, a refused certificate), a server error or a
# transfer cut short.
try_fetch() {
    ((!dry_run)) || say "would download: $2"
    download "$1" "$2"
    if ((fetch_status == 0)); then
        [[ $http_status == 2?? ]] && return 0
        [[ $http_status == 4?? ]] && return 1
        die "download failed: $2 answered HTTP ${http_status:-without a status}."
    fi
    die "download failed: could not download $2 ($downloader exit status $fetch_status); check the network connection."
}

# Downloads the URL $2 into the file $1, or ends the script. A preview only
# names the download, unless $3 is "check": the file decides the run.
fetch() {
    if ((dry_run)) && [[ ${3:-} != check ]]; then
        say "would download: $2"
        return 0
    fi
    try_fetch "$1" "$2" || die "download failed: $2 answered HTTP $http_status."
}

# The apt scripts download before they change anything; a system with neither
# downloader gets curl from its own archive first.
need_downloader_apt() {
    if command -v curl >/dev/null || command -v wget >/dev/null; then
        return 0
    fi
    sudo apt-get update
    sudo apt-get install -y ca-certificates curl
    # A preview only showed how curl would come.
    ((!dry_run)) || downloader_to_come=curl
}
