#!/usr/bin/env bash
# cmake --install puts the program in bin/ and the manual page in share/man/man1/ under the prefix,
# below DESTDIR when it is set. Usage: install_test.sh <build directory>
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/packaging_test_setup.sh"

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/vellumtide >"$scratch/log" 2>&1 || {
    cat "$scratch/log"
    exit 1
}

root="$scratch/stage/opt/vellumtide"
[ -x "$root/bin/vellumtide-config-edit" ] || { echo "no program in bin/"; failed=1; }
[ -f "$root/share/man/man1/vellumtide-config-edit.1.gz" ] || { echo "no manual page in share/man/man1/"; failed=1; }
gzip -t "$root/share/man/man1/vellumtide-config-edit.1.gz" || { echo "the manual page is not gzip"; failed=1; }
unexpected=$(find "$scratch/stage" -type f ! -path "$root/bin/vellumtide-config-edit" \
                  ! -path "$root/share/man/man1/vellumtide-config-edit.1.gz")
[ -z "$unexpected" ] || { echo "installed more than the program and its manual page:"; echo "$unexpected"; failed=1; }
"$root/bin/vellumtide-config-edit" --help >/dev/null || { echo "the installed program fails --help"; failed=1; }
exit "$failed"
