#!/usr/bin/env bash
# cpack builds a Debian package with its control fields, the program and the compressed manual
# page; unpacked into a scratch root, the installed program prints its usage and makes an edit.
# Usage: debian_package_test.sh <build directory> <built program> <version>
set -euo pipefail
build=$1
built_program=$2
version=$3
source "$(dirname "${BASH_SOURCE[0]}")/packaging_test_setup.sh"

make_package "$build" DEB
architecture=$(dpkg --print-architecture)
package="$scratch/out/vellumtide-config-edit_${version}_${architecture}.deb"
[ -f "$package" ] || { ls -R "$scratch/out"; echo "no package $package"; exit 1; }

field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = vellumtide-config-edit ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "Changes one key of a JSON, JSONC, TOML or YAML configuration file" ] ||
    fail "short description: $(head -n 1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "no long description: $description"
depends=$(field Depends)
[[ "$depends" == *libc6* ]] || fail "no dependency on the C runtime: $depends"
[[ "$depends" == *libstdc++6* ]] || fail "no dependency on the C++ runtime: $depends"

contents=$(dpkg-deb --contents "$package" | awk '{print $NF}')
for path in ./usr/bin/vellumtide-config-edit ./usr/share/man/man1/vellumtide-config-edit.1.gz; do
    grep -qx -- "$path" <<<"$contents" || fail "the package lacks $path"
done

root="$scratch/root"
dpkg-deb --extract "$package" "$root"
program="$root/usr/bin/vellumtide-config-edit"
gzip -t "$root/usr/share/man/man1/vellumtide-config-edit.1.gz" || fail "the manual page is not gzip"

help=$("$program" --help) || fail "the installed program fails --help"
[ "$help" = "$("$built_program" --help)" ] || fail "the installed program's usage differs: $help"

printf '{\n  "name": "demo", // kept\n  "port": 8080\n}\n' >"$scratch/settings.jsonc"
printf '9090\n' >"$scratch/port.json"
if "$program" set --format jsonc --file "$scratch/settings.jsonc" --key /port --value-file "$scratch/port.json" \
    >"$scratch/stdout" 2>"$scratch/stderr"; then
    [ ! -s "$scratch/stdout" ] && [ ! -s "$scratch/stderr" ] || fail "the edit printed something"
    expected=$(printf '{\n  "name": "demo", // kept\n  "port": 9090\n}\n_')
    [ "$(cat "$scratch/settings.jsonc"; echo _)" = "$expected" ] ||
        fail "the edit left: $(cat "$scratch/settings.jsonc")"
else
    fail "the installed program failed the edit: $(cat "$scratch/stderr")"
fi
exit "$failed"
