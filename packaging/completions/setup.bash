# bash completion for setup

_setup() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local words=""
    case $COMP_CWORD in
        1) words="install --help --version" ;;
        2) [[ ${COMP_WORDS[1]} == install ]] && words="--system --flatpak --drivers" ;;
        3) [[ ${COMP_WORDS[1]} == install && ${COMP_WORDS[2]} == --drivers ]] &&
            words="nvidia amd intel" ;;
    esac
    # Package names and app IDs are the user's own: nothing is offered for them.
    COMPREPLY=()
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _setup setup
