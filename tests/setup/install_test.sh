#!/usr/bin/env bash
# `cmake --install` into a per-user prefix (run inside a private D-Bus session):
# one folder per version, the current-version link switched by rename, the
# program link, a desktop entry that validates and runs the installed program
# (its "Quit Pelmor" action with --quit), and the hicolor icons.
#   install_test.sh <build dir> <version>
set -uo pipefail
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
install_to() { cmake --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1; }

# A home folder with a space: the entry quotes the program's path.
prefix="$tmp/my home/.local"
# An older version is installed and current: the install switches to the new one.
mkdir -p "$prefix/lib/pelmor/0.0.1/bin"
ln -s 0.0.1 "$prefix/lib/pelmor/current"
install_to "$prefix" || fail "install: $(cat "$tmp/install.log")"
install_to "$prefix" || fail "a second install: $(cat "$tmp/install.log")"

[[ -f $prefix/lib/pelmor/$version/bin/pelmor && -x $prefix/lib/pelmor/$version/bin/pelmor ]] ||
  fail "no program in lib/pelmor/$version/bin"
[[ $(readlink "$prefix/lib/pelmor/current") == "$version" ]] ||
  fail "current -> $(readlink "$prefix/lib/pelmor/current"), not $version"
[[ -d $prefix/lib/pelmor/0.0.1 ]] || fail "the older version folder was removed"
[[ $(readlink "$prefix/bin/pelmor") == ../lib/pelmor/current/bin/pelmor ]] ||
  fail "bin/pelmor -> $(readlink "$prefix/bin/pelmor")"
[[ $(readlink -f "$prefix/bin/pelmor") == "$(readlink -f "$prefix/lib/pelmor/$version/bin/pelmor")" ]] ||
  fail "bin/pelmor does not reach the installed program"
leftover=$(find "$prefix" -name '*.new-*')
[[ -z $leftover ]] || fail "temporary links left behind: $leftover"

entry=$prefix/share/applications/com.torqa.pelmor.desktop
[[ -f $entry ]] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
execs=$(grep '^Exec=' "$entry")
[[ $execs == "Exec=\"$prefix/bin/pelmor\""$'\n'"Exec=\"$prefix/bin/pelmor\" --quit" ]] ||
  fail "Exec lines: $execs"
grep -qx 'Actions=quit;' "$entry" || fail "no quit action listed"
sed -n '/^\[Desktop Action quit\]/,$p' "$entry" | grep -qx 'Name=Quit Pelmor' || fail "the action is not \"Quit Pelmor\""

for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/com.torqa.pelmor.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # PNG signature, then the IHDR width and height (big-endian) at bytes 16..23.
  read -r w h < <(od -An -j16 -N8 -tu1 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [[ $(head -c8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a && $w == "$size" && $h == "$size" ]] ||
    fail "${size}x${size} icon is ${w}x${h}"
done

# The entry's action as the desktop runs it, with nothing running.
out=$(timeout 20 "$prefix/bin/pelmor" --quit) || fail "the installed program's --quit failed"
[[ $out == "Pelmor is not running." ]] || fail "--quit said: $out"

# A prefix whose path a desktop entry cannot run is refused with a clear error.
if install_to "$tmp/dollar\$HOME"; then fail "a prefix with \$ was accepted"; fi
[[ ! -e $tmp/dollar\$HOME/lib/pelmor/current ]] || fail "a refused prefix got a current link"
tr -s ' \n' ' ' <"$tmp/install.log" | grep -q 'has a character a desktop entry cannot run' || fail "refusal text: $(cat "$tmp/install.log")"
echo "install test passed"
