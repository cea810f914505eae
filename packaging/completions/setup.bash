# bash completion for setup

# The folder the export is written to.
_setup_folders() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "${COMP_WORDS[COMP_CWORD]}")
}

_setup() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local words="" first=1
    COMPREPLY=()
    # The leading options (a dry run's flag, --family NAME) come first; the
    # rest completes as without them.
    if [[ ${COMP_WORDS[COMP_CWORD - 1]:-} == --family ]] && ((COMP_CWORD > 1)); then
        mapfile -t COMPREPLY < <(compgen -W "arch debian fedora fedora-atomic" -- "$cur")
        return 0
    fi
    while ((first < COMP_CWORD)); do
        case ${COMP_WORDS[first]} in
            --dry-run | -n) first=$((first + 1)) ;;
            --family) first=$((first + 2)) ;;
            *) break ;;
        esac
    done
    case $((COMP_CWORD - first + 1)) in
        1) words="apply export history install show undo"
            ((first == 1)) && words+=" --dry-run --family --help --version" ;;
        *)
            if [[ ${COMP_WORDS[first]} == export && $cur == -* ]]; then
                words="--all --ansible"
            elif [[ ${COMP_WORDS[first]} == export ]]; then
                # One folder, before or after the flags.
                local word
                for word in "${COMP_WORDS[@]:first + 1:COMP_CWORD - first - 1}"; do
                    [[ $word == -* ]] || return 0
                done
                _setup_folders
                return 0
            elif [[ ${COMP_WORDS[first]} == apply && $((COMP_CWORD - first)) == 1 ]]; then
                _setup_folders
                return 0
            elif [[ ${COMP_WORDS[first]} == show && $((COMP_CWORD - first)) == 1 ]]; then
                # The shipped files, as data/ holds them.
                words="arch.txt aur.txt debian.txt fedora.txt flatpaks.txt programs.txt third-party.txt common.bash docker.sh oh-my-posh.sh openvpn3.sh tailscale.sh"
            elif [[ ${COMP_WORDS[first]} == install && $((COMP_CWORD - first)) == 1 ]]; then
                words="--system --flatpak --drivers"
            elif [[ ${COMP_WORDS[first]} == install && ${COMP_WORDS[first + 1]} == --drivers &&
                $((COMP_CWORD - first)) == 2 ]]; then
                words="nvidia amd intel"
            fi ;;
    esac
    # Package names and app IDs are the user's own: nothing is offered for them.
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _setup setup
