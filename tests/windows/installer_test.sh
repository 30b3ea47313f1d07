#!/usr/bin/env bash
# The per-user installer under Wine: a silent install puts the program, the loader, the notices,
# the uninstaller, a Start-menu entry and an uninstall entry in place; a silent uninstall removes
# them all and leaves the user's folders and the uninstall key as they were before.
#   installer_test.sh <build dir> <installer.exe>
set -euo pipefail
. "$(dirname "$0")/wine-env.sh" "$1"
installer=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
[ -d "$user_dir" ] || fail "no Wine user folder at $user_dir"
install_dir="$user_dir/AppData/Local/Programs/Dosiris"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Dosiris.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.dosiris.desktop'

# NSIS runs the uninstaller from a copy in %TEMP% and has Windows delete that copy at the next
# restart: the copy is NSIS's, not the program's, and is not counted.
snapshot() { (cd "$user_dir" && find . | grep -Ev '^\./Temp/~nsu[^/]*\.tmp(/|$)' | LC_ALL=C sort); }
uninstall_key_present() { "$wine64" reg query "$key" </dev/null >>"$wine_log" 2>&1; }
uninstalled() { [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ]; }

[ ! -e "$install_dir" ] || fail "Dosiris is already installed in this prefix"
before=$(snapshot)

"$wine64" "$installer" /S </dev/null >>"$wine_log" 2>&1
for file in dosiris.exe WebView2Loader.dll THIRD-PARTY-NOTICES.txt uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "$file is not installed"
done
cmp -s "$install_dir/dosiris.exe" "$build_dir/dosiris.exe" || fail "the installed dosiris.exe is not the built one"
[ -f "$shortcut" ] || fail "no Start-menu entry"
uninstall_key_present || fail "no uninstall entry in HKCU"
"$wine64" reg query "$key" /v UninstallString </dev/null 2>>"$wine_log" | grep -q 'uninstall.exe' || fail "the uninstall entry has no UninstallString"

# The uninstaller copies itself to %TEMP% and returns at once: wait for its work, whose last step
# removes the uninstall entry.
"$wine64" "$install_dir/uninstall.exe" /S </dev/null >>"$wine_log" 2>&1
uninstall_key_gone() { ! uninstall_key_present; }
wait_for 120 uninstall_key_gone || fail "the uninstall entry is still there"
uninstalled || fail "the silent uninstall left files behind"
after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the user's folders differ after install and uninstall"
fi
echo "installer: installed and uninstalled silently, nothing left behind"
