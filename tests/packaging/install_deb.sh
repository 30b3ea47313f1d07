#!/usr/bin/env bash
# Installs the Debian package into this machine with apt-get, starts `dosiris` from the PATH,
# closes its window as a user would, then purges the package and checks that nothing of it is
# left. Needs root or passwordless sudo and an X display (run it under xvfb-run -a); exits 77
# (skipped) when it may not install packages or when the machine holds a dosiris that is not
# this project's.
#
# usage: install_deb.sh PATH/TO/dosiris_VERSION_ARCH.deb
set -euo pipefail

SKIP=77
WINDOW_TIMEOUT=${WINDOW_TIMEOUT:-90}
EXIT_TIMEOUT=${EXIT_TIMEOUT:-30}
APP_ID=com.dosiris.desktop
here=$(cd "$(dirname "$0")" && pwd)

[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb_dir=$(cd "$(dirname "$1")" && pwd)
deb_name=$(basename "$1")
deb="$deb_dir/$deb_name"

if [ "$(id -u)" -eq 0 ]; then
  as_root() { "$@"; }
elif sudo -n true 2>/dev/null; then
  as_root() { sudo -n "$@"; }
else
  echo "SKIP: installing a package needs root or passwordless sudo"
  exit $SKIP
fi
# Wait for the dpkg lock rather than fail when someone else is installing packages.
apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -y -q -o DPkg::Lock::Timeout=120 "$@"
}
pkg_status() { dpkg-query -W -f='${db:Status-Status}' dosiris 2>/dev/null || true; }

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
installed_by_us=0
app_pid=
cleanup() {
  local rc=$?
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  # Never leave the package installed, whatever went wrong.
  if [ "$installed_by_us" = 1 ] && [ -n "$(pkg_status)" ] && [ "$(pkg_status)" != not-installed ]; then
    echo "cleanup: purging dosiris"
    apt_get purge dosiris >/dev/null || rc=1
  fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Paths of the package, directories included ("./usr/bin/" → "/usr/bin").
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' \
  | grep -v '^\.$' | sort -u >"$work/paths"

# A dosiris already on this machine: purge it only if it is ours (same maintainer and synopsis);
# never touch anyone else's package or files.
status=$(pkg_status)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  ours_id=$(dpkg-deb -f "$deb" Maintainer Description | head -2)
  theirs_id=$(dpkg-query -W -f='Maintainer: ${Maintainer}\nDescription: ${Description}\n' dosiris | head -2)
  [ "$ours_id" = "$theirs_id" ] || {
    echo "SKIP: a dosiris package from elsewhere is installed ($status); left alone"
    exit $SKIP
  }
  echo "removing a previously installed dosiris ($status)"
  apt_get purge dosiris >/dev/null
fi
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "SKIP: $path exists and is no file of an installed dosiris; installing would replace it"
    exit $SKIP
  fi
done <"$work/paths"
# Directories that exist before the installation may stay after the purge.
while read -r path; do
  if [ -e "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/existed-before"

# Install the way the README tells users to. Recommends (fonts) are left out: the test must
# not pull anything into the machine that the purge would not take away.
installed_by_us=1
(cd "$deb_dir" && apt_get install --no-install-recommends "./$deb_name")
[ "$(pkg_status)" = installed ] || fail "dosiris is not installed after apt-get install"

# Start it the way a desktop launcher would: by name from a plain PATH, in a fresh home so
# that the run neither reads nor changes anyone's stored settings.
plain_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
found=$(PATH=$plain_path command -v dosiris || true)
[ "$found" = /usr/bin/dosiris ] || fail "dosiris on the PATH is '$found', expected /usr/bin/dosiris"
mkdir -p "$work/home"
(
  cd "$work/home"
  exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
    HOME="$work/home" PATH="$plain_path" dosiris
) >"$work/app.log" 2>&1 &
app_pid=$!

# Polled rather than one `xdotool search --sync`: xdotool gives up at the first X error, and a
# window that the toolkit maps and destroys during start-up while the search reads it raises one.
window=""
deadline=$((SECONDS + WINDOW_TIMEOUT))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  window=$(xdotool search --onlyvisible --name '^Dosiris$' 2>/dev/null | head -1 || true)
  if [ -z "$window" ]; then
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  fi
done
if [ -z "$window" ]; then
  cat "$work/app.log" >&2
  kill -0 "$app_pid" 2>/dev/null || fail "dosiris ended before its window \"Dosiris\" appeared"
  fail "no window titled \"Dosiris\" within ${WINDOW_TIMEOUT}s"
fi
echo "window $window is open"

# The desktop shell ties the window to its entry through WM_CLASS and shows the themed icon.
wm_class=$(xprop -id "$window" WM_CLASS)
case "$wm_class" in
  *\"$APP_ID\"*) ;;
  *) fail "window $wm_class does not carry the entry's StartupWMClass \"$APP_ID\"" ;;
esac
# GTK may set the icon just after the window appears.
has_icon() { [[ $(xprop -id "$window" _NET_WM_ICON) == *"Icon ("* ]]; }
for _ in $(seq 100); do has_icon && break; sleep 0.1; done
has_icon || fail "the window has no icon (_NET_WM_ICON) from the icon theme"

# The same window-manager close that the desktop tests use.
python3 "$here/../support/wm_delete.py" "$window"
for _ in $(seq $((EXIT_TIMEOUT * 10))); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && { cat "$work/app.log" >&2; fail "still running ${EXIT_TIMEOUT}s after its window was closed"; }
app_status=0
wait "$app_pid" || app_status=$?
app_pid=
[ "$app_status" -eq 0 ] || { cat "$work/app.log" >&2; fail "exit status $app_status after closing the window"; }
echo "closed with status 0"

dpkg-query -L dosiris | grep -vx '/\.' | sort -u >"$work/installed"
apt_get purge dosiris
installed_by_us=0
[ "$(pkg_status)" = not-installed ] || [ -z "$(pkg_status)" ] \
  || fail "dosiris is '$(pkg_status)' after apt-get purge"
leftovers=$(while read -r path; do
  if [ -e "$path" ] && ! grep -qxF "$path" "$work/existed-before"; then echo "$path"; fi
done <"$work/installed")
[ -z "$leftovers" ] || fail "left behind after the purge: $leftovers"
echo "installed, ran, closed and purged without leftovers"
