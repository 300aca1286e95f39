#!/usr/bin/env bash
# In the Windows build: cpack makes a .zip of the program and a README with Windows line breaks,
# and the program carries its version resource.
# Usage: windows_archive_test.sh <build directory> <built program> <version>
set -euo pipefail
build=$1
program=$2
version=$3
source "$(dirname "${BASH_SOURCE[0]}")/packaging_test_setup.sh"

# The resource strings are UTF-16 in the program's resource section.
resource_strings=$(strings --encoding=l "$program")
for text in FileVersion ProductVersion "$version" ProductName vellumtide-config-edit FileDescription; do
    grep -qxF -- "$text" <<<"$resource_strings" || fail "the program's version resource lacks \"$text\""
done

make_package "$build" ZIP
name="vellumtide-config-edit-${version}-windows-x86_64"
archive="$scratch/out/$name.zip"
[ -f "$archive" ] || { ls -R "$scratch/out"; echo "no archive $archive"; exit 1; }

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$archive")
listing=$(cd "$scratch/unpacked" && find . -type f | sort)
expected=$(printf './%s/README.txt\n./%s/vellumtide-config-edit.exe' "$name" "$name")
[ "$listing" = "$expected" ] || fail "the archive holds: $listing"
readme="$scratch/unpacked/$name/README.txt"
if [ -f "$readme" ]; then
    grep -q "vellumtide-config-edit $version" "$readme" || fail "the README does not name the version"
    [ "$(tr -cd '\n' <"$readme" | wc -c)" = "$(grep -c $'\r$' "$readme")" ] ||
        fail "the README's lines do not all end with CR LF"
fi
exit "$failed"
