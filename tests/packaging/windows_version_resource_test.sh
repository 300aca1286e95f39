#!/usr/bin/env bash
# The version resource compiles with the mingw-w64 resource compiler and carries the file version,
# product version, product name and description of the project.
# Usage: windows_version_resource_test.sh <version.rc> <version> <description>
set -euo pipefail
resource=$1
version=$2
description=$3
source "$(dirname "${BASH_SOURCE[0]}")/packaging_test_setup.sh"

windres=x86_64-w64-mingw32-windres
"$windres" --input "$resource" --output-format res --output "$scratch/version.res"
# Reading the compiled resource back shows what the .exe will carry.
compiled=$("$windres" --input "$scratch/version.res" --input-format res --output-format rc)

IFS=. read -r major minor patch <<<"$version"
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
            "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
            "VALUE \"ProductName\", \"vellumtide-config-edit\"" \
            "VALUE \"FileDescription\", \"$description\"" \
            "VALUE \"OriginalFilename\", \"vellumtide-config-edit.exe\"" \
            "VALUE \"Translation\", 0x409, 1200"; do
    if ! grep -qF -- "$line" <<<"$compiled"; then
        echo "the compiled resource lacks: $line"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || echo "$compiled"
exit "$failed"
