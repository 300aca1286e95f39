# The set-up the packaging tests share, sourced after `set -euo pipefail`: a scratch directory
# removed on exit, a failure flag that `fail` raises after printing its words, and `make_package`,
# which lets cpack build one generator's package into "$scratch/out" and shows cpack's log when it
# fails.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "$*"
    failed=1
}

# Usage: make_package <build directory> <cpack generator>
make_package() {
    cpack --config "$1/CPackConfig.cmake" -G "$2" -B "$scratch/out" >"$scratch/log" 2>&1 || {
        cat "$scratch/log"
        exit 1
    }
}
