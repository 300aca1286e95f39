#!/usr/bin/env bash
# The manual page renders without a warning, and lists every fixed message that the sources hold.
# Usage: manual_page_test.sh <manual page> <source directory>
set -euo pipefail
page=$1
sources=$2
failed=0

warnings=$(groff -ww -z -man "$page" 2>&1) || { echo "groff failed on $page"; failed=1; }
if [ -n "$warnings" ]; then
    echo "groff warns about $page:"
    echo "$warnings"
    failed=1
fi

# The page as a reader sees it, with lines long enough that no message is broken.
rendered=$(groff -man -Tascii -P-cbou -rLL=250n "$page" 2>/dev/null)

# Every message is a string literal of lower-case words, the first beginning with a lower-case
# letter; comment lines and comments after code are dropped first.
mapfile -t messages < <(
    find "$sources" \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
        xargs -0 sed -E -e '/^[[:space:]]*\/\//d' -e 's@[[:space:]]//[[:space:]].*$@@' |
        grep -o '"\([^"\\]\|\\.\)*"' |
        grep -x '"[a-z][A-Za-z0-9 -]* [A-Za-z0-9 -]*"' |
        tr -d '"' | sort -u)

if [ "${#messages[@]}" -lt 30 ]; then
    echo "only ${#messages[@]} messages found in $sources; the search for them is broken"
    failed=1
fi
for message in "${messages[@]}"; do
    if ! grep -qF -- "$message" <<<"$rendered"; then
        echo "the manual page does not list the message \"$message\""
        failed=1
    fi
done
exit "$failed"
