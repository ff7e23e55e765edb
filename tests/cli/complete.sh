#!/usr/bin/env bash
# Prints what bash completes for a qinghe-cli command line whose last word is
# being typed: complete.sh COMPLETION_FILE WORD... (the last word may be empty).
source /usr/share/bash-completion/bash_completion
source "$1"
shift
COMP_WORDS=(qinghe-cli "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_qinghe_cli
printf '%s\n' "${COMPREPLY[@]}" | sort
