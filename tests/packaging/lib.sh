# shellcheck shell=bash
# Shared by the packaging test scripts.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ctest reports exit code 77 as a skip (SKIP_RETURN_CODE).
skip() {
    echo "SKIPPED: $*"
    exit 77
}

need_tool() {  # need_tool COMMAND DEBIAN-PACKAGE
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2; scripts/install-deps.sh test installs it)"
}

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_key() {  # desktop_key FILE KEY
    awk -v key="$2" '
        /^\[/ { in_entry = ($0 == "[Desktop Entry]"); next }
        in_entry && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# Builds the Debian package with cpack into OUT-DIR and prints its path.
build_deb() {  # build_deb CPACK-CONFIG OUT-DIR VERSION
    local config=$1 out=$2 version=$3 arch deb made
    arch=$(dpkg --print-architecture)
    deb=$out/qmel_${version}_${arch}.deb
    if ! cpack -G DEB --config "$config" -B "$out" >"$out.cpack.log" 2>&1; then
        cat "$out.cpack.log" >&2
        fail "cpack -G DEB --config $config"
    fi
    if [ ! -f "$deb" ]; then
        made=$(cd "$out" && find . -maxdepth 1 -name '*.deb' -printf '%f ')
        fail "expected $(basename "$deb"), cpack made: ${made:-nothing}"
    fi
    echo "$deb"
}
