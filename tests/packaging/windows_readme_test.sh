#!/usr/bin/env bash
# The README of the Windows archive holds both lines of the program's usage text, word for word.
# Usage: windows_readme_test.sh <README.txt> <built program>
set -euo pipefail
readme=$1
program=$2
failed=0
while IFS= read -r line; do
    if ! tr -d '\r' <"$readme" | grep -qF -- "  $line"; then
        echo "the Windows README lacks the usage line: $line"
        failed=1
    fi
done < <("$program" --help)
exit "$failed"
