#!/usr/bin/env bash
# The per-user installer under Wine: a silent install puts the program, the loader, the notices,
# the uninstaller, a Start-menu entry, an uninstall entry and the .dosiris association in place;
# a silent uninstall removes them all and leaves the user's folders and the keys as they were.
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
extension_key='HKCU\Software\Classes\.dosiris'
plan_type_key='HKCU\Software\Classes\Dosiris.Plan'
open_command_key="$plan_type_key\\shell\\open\\command"

# NSIS runs the uninstaller from a copy in %TEMP% and has Windows delete that copy at the next
# restart: the copy is NSIS's, not the program's, and is not counted.
snapshot() { (cd "$user_dir" && find . | grep -Ev '^\./Temp/~nsu[^/]*\.tmp(/|$)' | LC_ALL=C sort); }
uninstall_key_present() { "$wine64" reg query "$key" </dev/null >>"$wine_log" 2>&1; }
key_present() { "$wine64" reg query "$1" </dev/null >>"$wine_log" 2>&1; }
uninstalled() { [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ]; }

[ ! -e "$install_dir" ] || fail "Dosiris is already installed in this prefix"
! key_present "$extension_key" || fail ".dosiris is already associated in this prefix"
before=$(snapshot)

"$wine64" "$installer" /S </dev/null >>"$wine_log" 2>&1
for file in dosiris.exe WebView2Loader.dll THIRD-PARTY-NOTICES.txt uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "$file is not installed"
done
cmp -s "$install_dir/dosiris.exe" "$build_dir/dosiris.exe" || fail "the installed dosiris.exe is not the built one"
[ -f "$shortcut" ] || fail "no Start-menu entry"
uninstall_key_present || fail "no uninstall entry in HKCU"
"$wine64" reg query "$key" /v UninstallString </dev/null 2>>"$wine_log" | grep -q 'uninstall.exe' || fail "the uninstall entry has no UninstallString"
"$wine64" reg query "$extension_key" /ve </dev/null 2>>"$wine_log" | grep -q 'Dosiris.Plan' || fail ".dosiris is not associated with Dosiris.Plan"
"$wine64" reg query "$open_command_key" /ve </dev/null 2>>"$wine_log" | tr -d '\r' | grep -q 'dosiris.exe" "%1"$' ||
  fail "opening a plan does not hand its path to dosiris.exe"

# The uninstaller copies itself to %TEMP% and returns at once: wait for its work, whose last step
# removes the uninstall entry.
"$wine64" "$install_dir/uninstall.exe" /S </dev/null >>"$wine_log" 2>&1
uninstall_key_gone() { ! uninstall_key_present; }
wait_for 120 uninstall_key_gone || fail "the uninstall entry is still there"
uninstalled || fail "the silent uninstall left files behind"
! key_present "$extension_key" || fail "the uninstall left the .dosiris association"
! key_present "$plan_type_key" || fail "the uninstall left the Dosiris.Plan type"
after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the user's folders differ after install and uninstall"
fi
echo "installer: installed and uninstalled silently, nothing left behind"
