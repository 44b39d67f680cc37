#!/usr/bin/env bash
# scripts/run started as root: root only for the Debian packages; building,
# installing and the program itself as the invoking user (sudo's, or the owner
# of the checkout), as root only when there is no one else, with a warning; a
# checkout the user cannot write stops it with a clear text. The steps are
# stand-ins that record who ran them. Needs root and the user "nobody".
#   run_test.sh <source dir>
set -uo pipefail
top=$1
[[ $(id -u) == 0 ]] && id -u nobody >/dev/null 2>&1 || { echo "needs root and the user nobody"; exit 77; }
command -v runuser >/dev/null || { echo "needs runuser"; exit 77; }
tmp=$(mktemp -d)
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A checkout with the real run script and stand-ins for the other steps.
make_checkout() {
  local co=$tmp/$1
  mkdir -p "$co/scripts" "$co/build" "$co/dist"
  cp "$top/scripts/run" "$top/scripts/steps.sh" "$co/scripts/"
  # Its own output is the step's to keep back.
  printf '#!/bin/sh\necho "install-deps ${1:-all} $(id -un)" >>%s\necho "Reading package lists..." >&2\n' "$log" \
    >"$co/scripts/install-deps"
  printf '#!/bin/sh\necho "build $* $(id -un) $HOME" >>%s\n' "$log" >"$co/scripts/build"
  chmod +x "$co/scripts/install-deps" "$co/scripts/build"
  cat >"$co/build/cmake_install.cmake" <<EOF2
file(WRITE "\${CMAKE_INSTALL_PREFIX}/bin/pelmor"
  "#!/bin/sh\necho \"pelmor \$(id -un) \$HOME [\${SUDO_USER-}] \$*\" >>$log\n")
file(CHMOD "\${CMAKE_INSTALL_PREFIX}/bin/pelmor" PERMISSIONS OWNER_READ OWNER_EXECUTE OWNER_WRITE)
EOF2
  echo "$co"
}

log=$tmp/log
nobody_home=$(getent passwd nobody | cut -d: -f6)
# case | SUDO_USER | checkout owner | status | steps recorded | text on standard error
while IFS='|' read -r name sudo_user owner status steps text; do
  : >"$log"
  chmod 666 "$log"
  co=$(make_checkout "$name")
  prefix=$tmp/prefix-$name
  mkdir -p "$prefix"
  chmod 777 "$prefix"
  chown -R "$owner" "$co"
  touch "$co/dist/left-by-root"  # an earlier run as root left this
  env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin PELMOR_PREFIX="$prefix" ${sudo_user:+SUDO_USER=$sudo_user} \
    bash "$co/scripts/run" --one "two words" >/dev/null 2>"$tmp/stderr"
  got=$?
  [[ $got == "$status" ]] || fail "$name: status $got, not $status: $(cat "$tmp/stderr")"
  recorded=$(paste -sd';' "$log")
  steps=${steps//@home/$nobody_home}
  [[ $recorded == "$steps" ]] || fail "$name: steps were '$recorded', not '$steps'"
  [[ -z $text ]] || grep -qF "$text" "$tmp/stderr" || fail "$name: no '$text' in: $(cat "$tmp/stderr")"
  # Besides the text a case looks for, only the steps' one-line reports.
  others=$(grep -vE '^run: .* … [0-9]+ s$|^run: starting ' "$tmp/stderr")
  [[ -z $text ]] || others=$(grep -vF "$text" <<<"$others")
  [[ -z $others ]] || fail "$name: unexpected output: $others"
  if [[ $status == 0 && $owner != root ]]; then
    [[ $(stat -c %U "$co/dist/left-by-root") == "$owner" ]] || fail "$name: the root-owned leftover was not given back"
  fi
done <<EOF
sudo|nobody|nobody|0|install-deps --system root;install-deps --user nobody;build --app nobody @home;pelmor nobody @home [] --one two words|
owner||nobody|0|install-deps --system root;install-deps --user nobody;build --app nobody @home;pelmor nobody @home [] --one two words|running as nobody, the owner of
root||root|0|install-deps all root;build --app root /root;pelmor root /root [] --one two words|warning: running Pelmor as root
sudo from root|root|root|0|install-deps all root;build --app root /root;pelmor root /root [] --one two words|warning: running Pelmor as root
unwritable|nobody|root|1|install-deps --system root|nobody cannot write
EOF
echo "run test passed"
