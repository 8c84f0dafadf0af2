#!/bin/bash
# The bash completion: what it offers after each kind of word, in a small notes directory whose
# VINDBAK.CFG names a folder in code page 437 (Financiën) and one with a blank in it.
#   tests/completion/completion_test.sh completion/vindbak.bash
set -u
script=$(realpath "$1") || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf ';Dit is een Configuratiebestand bij VINDBAK.EXE (21.12.126)\r\n1\r\nFinanci\x89n\r\n;een opmerking\r\n\r\n  Oude stukken  \r\nGebouwen\r\n' >VINDBAK.CFG
mkdir -p "Financiën" Gebouwen "Oude stukken"
touch "Financiën/BEGROOT.VBK" "Financiën/kas.vbk" "Financiën/LEESMIJ.TXT"

source "$script" || exit 1
compopt() { :; }  # outside a completion there is nothing to set

failures=0
# expect WANT WORD...: the words on the line, the last one being completed; WANT the offers
# joined by '|' (for files, in the order the directory gives them: compared sorted).
expect() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vindbak
  local got
  got=$(IFS='|'; printf '%s' "${COMPREPLY[*]}")
  if [[ ${COMP_WORDS[1]} == toon ]]; then
    got=$(tr '|' '\n' <<<"$got" | sort | paste -sd '|')
    want=$(tr '|' '\n' <<<"$want" | sort | paste -sd '|')
  fi
  if [[ $got != "$want" ]]; then
    printf 'FAIL: %s\n  want: %s\n  got:  %s\n' "$*" "$want" "$got"
    failures=$((failures + 1))
  fi
}

expect 'zoek|trefwoorden|toon|--help|--version' vindbak ''
expect 'trefwoorden|toon' vindbak t
expect '--map|-l|--kleur=|--help|--' vindbak zoek -
expect '--map|--help' vindbak trefwoorden -
# The configured names, CP437 read as such, comments and blank lines passed over, blanks quoted.
expect 'Financiën|Oude\ stukken|Gebouwen' vindbak zoek --map ''
expect 'Financiën' vindbak zoek -l --map fin
expect '--map=Gebouwen' vindbak trefwoorden --map=g
expect '--kleur=auto|--kleur=altijd' vindbak zoek --kleur=a
# Words to search for are the user's own; past "--" no option either.
expect '' vindbak zoek wendlex
expect '' vindbak zoek -- -
# toon: folders and notes in any case, nothing else; nothing after the note.
expect 'Financiën/BEGROOT.VBK|Financiën/kas.vbk' vindbak toon Financiën/
expect 'Gebouwen' vindbak toon Ge
expect '' vindbak toon Financiën/BEGROOT.VBK ''

# A directory without a configuration offers no folder.
cd / && expect '' vindbak zoek --map ''

if ((failures > 0)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion: every case as expected"
