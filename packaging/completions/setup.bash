# bash completion for setup

_setup() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local words=""
    COMPREPLY=()
    case $COMP_CWORD in
        1) words="export install" ;;
        2)
            if [[ ${COMP_WORDS[1]} == export ]]; then
                # The folder the export is written to.
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -d -- "$cur")
                return 0
            fi
            [[ ${COMP_WORDS[1]} == install ]] && words="--system --flatpak --drivers" ;;
        3) [[ ${COMP_WORDS[1]} == install && ${COMP_WORDS[2]} == --drivers ]] &&
            words="nvidia amd intel" ;;
    esac
    # Package names and app IDs are the user's own: nothing is offered for them.
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}

complete -F _setup setup
