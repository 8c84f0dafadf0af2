# bash completion for vindbak: its commands, their options, and after --map the folder names of
# VINDBAK.CFG in the current directory.

# The folder names of ./VINDBAK.CFG, one per line: the lines after the printer line, comments and
# blank lines passed over, at most six, trimmed; a file in code page 437 read as such.
_vindbak_folders() {
    [[ -r VINDBAK.CFG ]] || return
    local text
    if iconv -f UTF-8 -t UTF-8 VINDBAK.CFG >/dev/null 2>&1; then
        text=$(tr -d '\r' <VINDBAK.CFG)
    else
        text=$(iconv -f CP437 -t UTF-8 VINDBAK.CFG 2>/dev/null | tr -d '\r')
    fi
    local line printer= count=0
    while IFS= read -r line; do
        [[ $line == \;* ]] && continue
        line="${line#"${line%%[![:space:]]*}"}"
        line="${line%"${line##*[![:space:]]}"}"
        if [[ -z $printer ]]; then
            printer=1
            continue
        fi
        [[ -z $line ]] && continue
        printf '%s\n' "$line"
        ((++count >= 6)) && break
    done <<<"$text"
}

# Offers the folder names that begin with $1, quoted for the shell.
_vindbak_complete_folders() {
    local name
    local IFS=$'\n'
    for name in $(_vindbak_folders); do
        [[ ${name,,} == "${1,,}"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done
}

_vindbak() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W 'zoek trefwoorden toon --help --version' -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]} i options=1
    # Past "--" every word is the command's own: no option is offered.
    for ((i = 2; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && options=0
    done

    case $command in
    zoek | trefwoorden)
        ((options)) || return
        if [[ $prev == --map ]]; then
            _vindbak_complete_folders "$cur"
            return
        fi
        case $cur in
        --map=*)
            local folders=()
            COMPREPLY=()
            _vindbak_complete_folders "${cur#--map=}"
            folders=("${COMPREPLY[@]}")
            COMPREPLY=("${folders[@]/#/--map=}")
            return
            ;;
        --kleur=*)
            COMPREPLY=($(compgen -P --kleur= -W 'auto altijd nooit' -- "${cur#--kleur=}"))
            return
            ;;
        -*)
            if [[ $command == zoek ]]; then
                COMPREPLY=($(compgen -W '--map -l --kleur= --help --' -- "$cur"))
                [[ ${COMPREPLY[0]} == --kleur= ]] && compopt -o nospace 2>/dev/null
            else
                COMPREPLY=($(compgen -W '--map --help' -- "$cur"))
            fi
            return
            ;;
        esac
        ;;
    toon)
        # The note: folders and .VBK files, in any case.
        local seen=0
        for ((i = 2; i < COMP_CWORD; i++)); do
            [[ ${COMP_WORDS[i]} != +* ]] && seen=1
        done
        if ((seen == 0)) && [[ $cur != +* ]]; then
            compopt -o filenames 2>/dev/null
            local IFS=$'\n' path
            for path in $(compgen -f -- "$cur"); do
                if [[ -d $path ]]; then
                    COMPREPLY+=("$path")
                elif [[ ${path,,} == *.vbk ]]; then
                    COMPREPLY+=("$path")
                fi
            done
        fi
        ;;
    esac
}

complete -F _vindbak vindbak
