#!/usr/bin/env bash
# install-deps-test.sh SCRIPTS-DIRECTORY
# scripts/install-deps.sh passes on why an install failed:
# - a package apt cannot find: apt's own "Unable to locate package" reaches
#   the user (as root, with the real apt-get);
# - a user who is not root, on a machine without sudo: told so, with the
#   command to run as root (a real second user, nobody);
# - two users whom sudo refuses (nobody, then daemon), in a shared folder
#   as /tmp is and with /run/lock open to all as on Debian: each is told
#   sudo's own refusal and the command to ask an administrator for, neither
#   is stopped by what the other left, and neither leaves a file of theirs
#   where the other looks.
# The script runs from a copy beside a list of its own that names a package
# no archive has. Only apt-get update is left out: it would just refresh
# the machine's package lists. Exits with 77 (a skip) when not root.
set -euo pipefail
scripts=$1
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root (apt's lock, and a second user)"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIPPED: setpriv is not installed (Debian package util-linux)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/scripts/deps" "$work/bin" "$work/no-sudo"
cp "$scripts/install-deps.sh" "$work/scripts/"
package=qmel-no-such-package
echo "$package" >"$work/scripts/deps/missing.txt"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
for argument; do [ "$argument" = update ] && exit 0; done
exec /usr/bin/apt-get "$@"
EOF
chmod 755 "$work/bin/apt-get"
status=0

fail() { echo "FAIL: $*"; status=1; }

# expect_words CASE STDERR WORDS...: the script failed, and said each of WORDS.
expect_words() {
    local case=$1 said=$2
    shift 2
    local words
    for words; do
        grep -qF -- "$words" "$said" || fail "$case: the user is not told '$words'; all that was said: $(cat "$said")"
    done
}

if PATH="$work/bin:$PATH" bash "$work/scripts/install-deps.sh" missing >"$work/out" 2>"$work/err"; then
    fail "root: an install of $package succeeded"
fi
expect_words "root" "$work/err" "Unable to locate package $package"

# Every program the script may run, but not sudo.
for program in /usr/bin/* /usr/sbin/*; do
    [ "${program##*/}" = sudo ] || ln -sf "$program" "$work/no-sudo/${program##*/}"
done
mkdir "$work/tmp"
chown nobody "$work/tmp"
if setpriv --reuid=nobody --regid=nogroup --clear-groups env PATH="$work/no-sudo" TMPDIR="$work/tmp" \
    bash "$work/scripts/install-deps.sh" missing >"$work/out" 2>"$work/err"; then
    fail "nobody: an install of $package succeeded"
fi
expect_words "nobody without sudo" "$work/err" "sudo is not installed" "apt-get install $package"

# Both users run in one mount namespace of their own, whose /run/lock is a
# fresh folder open to all: nothing of theirs reaches the machine's.
if ! command -v sudo >/dev/null; then
    echo "NOTE: sudo is not installed, so the two users whom sudo refuses are not tried"
elif ! unshare --mount true 2>/dev/null; then
    echo "NOTE: no mount namespace can be made here, so the two users whom sudo refuses are not tried"
else
    mkdir -m 1777 "$work/shared"
    # shellcheck disable=SC2016  # expanded by the inner shell
    unshare --mount --propagation private bash -c '
        work=$1 package=$2
        mount -t tmpfs -o mode=1777 tmpfs /run/lock
        for user in nobody:nogroup daemon:daemon; do
            setpriv --reuid="${user%:*}" --regid="${user#*:}" --clear-groups \
                env -i PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" TMPDIR="$work/shared" \
                bash "$work/scripts/install-deps.sh" missing </dev/null >"$work/out.${user%:*}" 2>"$work/err.${user%:*}" &&
                echo "${user%:*}: an install of $package succeeded" >>"$work/err.${user%:*}"
        done
        find /run/lock "$work/shared" ! -user root -printf "%u left %p\n" >"$work/left"
    ' two-users "$work" "$package"
    for user in nobody daemon; do
        expect_words "$user, whom sudo refuses, after the other" "$work/err.$user" \
            "may not run sudo" "Ask an administrator to run, as root: apt-get install $package"
        if grep -E "succeeded|Permission denied|apt-get update failed" "$work/err.$user"; then
            fail "$user, whom sudo refuses: told something else: $(cat "$work/err.$user")"
        fi
    done
    [ ! -s "$work/left" ] || fail "users' files left where another user looks: $(cat "$work/left")"
fi

[ "$status" -eq 0 ] && echo "PASS: install-deps.sh says why an install failed"
exit "$status"
