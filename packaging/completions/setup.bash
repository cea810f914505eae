# bash completion for setup

_setup() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local words="" first=1
    # A dry run's flag comes first; the rest completes as without it.
    [[ ${COMP_WORDS[1]:-} == --dry-run || ${COMP_WORDS[1]:-} == -n ]] && ((COMP_CWORD > 1)) &&
        first=2
    case $((COMP_CWORD - first + 1)) in
        1) words="install"
            ((first == 1)) && words+=" --dry-run --help --version" ;;
        2) [[ ${COMP_WORDS[first]} == install ]] && words="--system --flatpak --drivers" ;;
        3) [[ ${COMP_WORDS[first]} == install && ${COMP_WORDS[first + 1]} == --drivers ]] &&
            words="nvidia amd intel" ;;
    esac
    # Package names and app IDs are the user's own: nothing is offered for them.
    COMPREPLY=()
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _setup setup
