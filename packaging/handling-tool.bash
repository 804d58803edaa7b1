# bash completion for handling-tool.
# The commands, export formats, options and field names are read from the program's own
# help texts, so the completion follows the installed version of the program.

# The indented entries under a heading of a help text, one a line, as the words they
# start with. $1: the heading (the start of its line); the rest: the program's arguments.
_handling_tool_entries()
{
    local heading=$1 in_section=
    shift
    "$@" 2>/dev/null | while IFS= read -r line; do
        if [[ -n $in_section ]]; then
            [[ $line == "  "* ]] || break
            line=${line#"${line%%[![:space:]]*}"}
            printf '%s\n' "${line%%[[:space:]]*}"
        elif [[ $line == "$heading"* ]]; then
            in_section=1
        fi
    done
}

# The options of a command: the words starting with "-" in the name column of its
# "Options:" section ("--output OUTPUT, -o OUTPUT   ..." gives --output and -o).
_handling_tool_options()
{
    local in_section=
    "$@" 2>/dev/null | while IFS= read -r line; do
        if [[ -n $in_section ]]; then
            [[ $line == "  "* ]] || break
            line=${line#"${line%%[![:space:]]*}"}
            local word
            for word in ${line%%"  "*}; do
                word=${word%,}
                [[ $word == -* ]] && printf '%s\n' "${word%%=*}"
            done
        elif [[ $line == "Options:"* ]]; then
            in_section=1
        fi
    done
}

# The field names listed after the "Fields" line of the get command's help.
_handling_tool_fields()
{
    local in_section=
    "$@" get --help 2>/dev/null | while IFS= read -r line; do
        if [[ -n $in_section ]]; then
            [[ $line == " "* ]] || break
            printf '%s\n' $line
        elif [[ $line == "Fields"* ]]; then
            in_section=1
        fi
    done
}

_handling_tool()
{
    local tool=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_handling_tool_options "$tool" --help)" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_handling_tool_entries Commands: "$tool" --help) help" -- "$cur"))
        fi
        return 0
    fi

    local command=${COMP_WORDS[1]}
    if [[ $command == help ]]; then
        ((COMP_CWORD == 2)) \
            && COMPREPLY=($(compgen -W "$(_handling_tool_entries Commands: "$tool" --help)" -- "$cur"))
        return 0
    fi

    # An option that takes a file name.
    if [[ $prev == --output || $prev == -o ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return 0
    fi

    # Which argument is being completed: options and the file name after --output do not
    # count, and "--" ends the options.
    local i word position=0 options_ended=
    for ((i = 2; i < COMP_CWORD; ++i)); do
        word=${COMP_WORDS[i]}
        if [[ -z $options_ended && $word == -- ]]; then
            options_ended=1
        elif [[ -z $options_ended && $word == -?* ]]; then
            [[ $word == --output || $word == -o ]] && ((++i))
        else
            ((++position))
        fi
    done

    if [[ -z $options_ended && $cur == -?* ]]; then
        COMPREPLY=($(compgen -W "$(_handling_tool_options "$tool" "$command" --help)" -- "$cur"))
        return 0
    fi

    case $command:$position in
        export:0)
            COMPREPLY=($(compgen -W "$(_handling_tool_entries FORMAT "$tool" export --help)" -- "$cur"))
            ;;
        get:1 | set:1)
            # a vehicle name: nothing to offer without reading the file
            ;;
        get:*)
            if ((position >= 2)); then
                COMPREPLY=($(compgen -W "$(_handling_tool_fields "$tool")" -- "$cur"))
            else
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        set:*)
            if ((position >= 2)); then
                compopt -o nospace 2>/dev/null
                COMPREPLY=($(compgen -S = -W "$(_handling_tool_fields "$tool")" -- "$cur"))
            else
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        *)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            ;;
    esac
    return 0
} && complete -F _handling_tool handling-tool
