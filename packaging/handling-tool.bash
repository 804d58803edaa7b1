# bash completion for handling-tool.
# The program itself says what may follow ("handling-tool --complete WORDS..."), from the
# table of its commands, options, formats, fields and category keys, so the completion
# follows the installed version of the program.

_handling_tool()
{
    local cur words cword
    if declare -F _init_completion >/dev/null; then
        # "=" does not split a word here: "--output=FILE" and "mass=1500" stay whole.
        _init_completion -n = || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local tool=${words[0]} kind= line
    local -a offered=()
    while IFS= read -r line; do
        if [[ -z $kind ]]; then
            kind=$line
        else
            offered+=("$line")
        fi
    done < <("$tool" --complete "${words[@]:1:cword}" 2>/dev/null)

    # What bash replaces is its own current word, which starts after a "=".
    local replaced=$cur
    [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]] && replaced=${cur##*=}
    case $kind in
        files)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$replaced"))
            ;;
        nospace)
            compopt -o nospace 2>/dev/null
            COMPREPLY=("${offered[@]}")
            ;;
        *)
            COMPREPLY=("${offered[@]}")
            ;;
    esac
    return 0
} && complete -F _handling_tool handling-tool
