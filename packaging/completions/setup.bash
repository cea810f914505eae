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
    # A dry run's flag comes first; the rest completes as without it.
    [[ ${COMP_WORDS[1]:-} == --dry-run || ${COMP_WORDS[1]:-} == -n ]] && ((COMP_CWORD > 1)) &&
        first=2
    case $((COMP_CWORD - first + 1)) in
        1) words="apply export install"
            ((first == 1)) && words+=" --dry-run --help --version" ;;
        2)
            if [[ ${COMP_WORDS[first]} == export && $cur == -* ]]; then
                words="--all"
            elif [[ ${COMP_WORDS[first]} == export || ${COMP_WORDS[first]} == apply ]]; then
                _setup_folders
                return 0
            fi
            [[ ${COMP_WORDS[first]} == install ]] && words="--system --flatpak --drivers" ;;
        3)
            if [[ ${COMP_WORDS[first]} == export && ${COMP_WORDS[first + 1]} == --all ]]; then
                _setup_folders
                return 0
            fi
            [[ ${COMP_WORDS[first]} == install && ${COMP_WORDS[first + 1]} == --drivers ]] &&
                words="nvidia amd intel" ;;
    esac
    # Package names and app IDs are the user's own: nothing is offered for them.
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _setup setup
