#!/usr/bin/env bash
# installer-test.sh SETUP.EXE QMEL.EXE WINE-RUN STATE-DIRECTORY [QMEL32.EXE]
# The installer under Wine, as a user's silent install and uninstall would
# run it: qmel.exe and the uninstaller in the user's program folder, a
# Start-menu shortcut that starts QMel in that folder, an entry among the
# installed programs; the uninstaller takes all of it away again. With the
# 32-bit program, twice: on 64-bit Windows (a 64-bit prefix) it installs the
# 64-bit qmel.exe, on 32-bit Windows (a 32-bit prefix) the 32-bit one.
# Exit code 77 (a skip): a 32-bit installer on a machine that runs no 32-bit
# programs.
set -euo pipefail

setup=$1 qmel_exe=$2 wine_run=$3 wine_state=$4 qmel32_exe=${5:-}
here=$(dirname "$0")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Let the prefix's programs end (the uninstaller runs on as a copy of
# itself) and the registry reach its files: the wineserver's exit is that state.
settle() {
    timeout 120 env WINEPREFIX="$prefix" wineserver -w || fail "Wine's programs did not end"
}

unset DISPLAY  # a silent install shows nothing

# The user's folder in the prefix, once the prefix has been made.
user_folder() {
    local user
    user=$(ls "$prefix/drive_c/users" | grep -v -x -e Public -e public | head -n 1)
    [ -n "$user" ] || fail "no user folder in the Wine prefix"
    echo "$prefix/drive_c/users/$user"
}

# Installs into the ARCH prefix (named in STATE-DIRECTORY/PREFIX-FILE),
# checks that EXPECTED.EXE was installed, and uninstalls. With "user-programs",
# the folder that holds the install folder is the user's already (empty), and
# the uninstall leaves it.
round_trip() {  # round_trip ARCH PREFIX-FILE EXPECTED.EXE [user-programs]
    local arch=$1 prefix_file=$2 expected_exe=$3 users_own=${4:-}
    local status=0
    if [ -n "$users_own" ]; then
        prefix=$(cat "$wine_state/$prefix_file")
        mkdir "$(user_folder)/AppData/Local/Programs"
    fi
    QMEL_WINE_ARCH=$arch "$wine_run" "$wine_state" "$setup" /S || status=$?
    # 77: a 32-bit installer on a machine that runs no 32-bit programs (wine-run.sh said so).
    [ "$status" -ne 77 ] || exit 77
    [ "$status" -eq 0 ] || fail "the silent install failed with exit code $status"
    prefix=$(cat "$wine_state/$prefix_file")
    settle

    local user installed target start_in
    user=$(basename "$(user_folder)")
    local local_dir=$prefix/drive_c/users/$user/AppData/Local
    local install_dir=$local_dir/Programs/QMel
    local menu_dir="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QMel"
    local install_dir_w="C:\\users\\$user\\AppData\\Local\\Programs\\QMel"

    installed=$(cd "$install_dir" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' ') || fail "nothing in $install_dir"
    [ "$installed" = "qmel.exe uninstall.exe " ] || fail "the install folder holds [$installed]"
    cmp "$expected_exe" "$install_dir/qmel.exe" || fail "the installed qmel.exe is not $expected_exe"
    [ -f "$menu_dir/QMel.lnk" ] || fail "no Start-menu shortcut"
    { read -r target; read -r start_in; } < <(python3 "$here/shortcut.py" "$menu_dir/QMel.lnk")
    [ "$target" = "$install_dir_w\\qmel.exe" ] || fail "the shortcut starts '$target'"
    [ "$start_in" = "$install_dir_w" ] || fail "the shortcut starts in '$start_in', not in the install folder"
    grep -q 'Uninstall\\\\QMel\]' "$prefix/user.reg" || fail "no entry among the installed programs"
    echo "installed: $installed; shortcut: $target, start in $start_in"
    # QMel's own DOSBox settings, as a start through DOSBox leaves them.
    mkdir -p "$local_dir/QMel"
    printf '[cpu]\r\ncycles=max\r\n' >"$local_dir/QMel/dosbox.conf"

    QMEL_WINE_ARCH=$arch "$wine_run" "$wine_state" "$install_dir/uninstall.exe" /S || fail "the silent uninstall failed with exit code $?"
    settle
    [ ! -e "$install_dir" ] || fail "the uninstall left [$(ls -A "$install_dir" | tr '\n' ' ')] in $install_dir"
    [ ! -e "$menu_dir" ] || fail "the uninstall left the Start-menu folder"
    [ ! -e "$local_dir/QMel" ] || fail "the uninstall left [$(ls -A "$local_dir/QMel" | tr '\n' ' ')] in $local_dir/QMel"
    if [ -n "$users_own" ]; then
        [ -d "$local_dir/Programs" ] || fail "the uninstall took away the user's own folder $local_dir/Programs"
        rmdir "$local_dir/Programs"
    else
        [ ! -e "$local_dir/Programs" ] || fail "the uninstall left the folder $local_dir/Programs that the install made"
    fi
    ! grep -q 'Uninstall\\\\QMel\]' "$prefix/user.reg" || fail "the uninstall left the entry among the installed programs"
    echo "$arch: installed and uninstalled without a trace"
}

round_trip win64 prefix "$qmel_exe"
round_trip win64 prefix "$qmel_exe" user-programs
if [ -n "$qmel32_exe" ]; then
    round_trip win32 prefix32 "$qmel32_exe"
fi
echo "PASS: installed and uninstalled without a trace"
