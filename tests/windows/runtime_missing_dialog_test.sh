#!/usr/bin/env bash
# dosiris.exe under Wine, on a virtual display, where no WebView2 runtime is installed: the
# runtime-missing dialog shows, its link reaches the default browser with the download page
# and leaves the dialog open, and closing the dialog (close box or OK) ends the program with
# status 101 and the failure line on standard error.
#   runtime_missing_dialog_test.sh <build dir>   (inside xvfb-run)
set -euo pipefail
. "$(dirname "$0")/wine-env.sh" "$1"

artifacts="$build_dir/test-artifacts/windows"
work=$(mktemp -d)
mkdir -p "$artifacts"
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A Wine session draws on the display its first window found: a server kept warm by the earlier
# suites has none (or another virtual display), so this test starts a session of its own.
"$wineserver" -k </dev/null >>"$wine_log" 2>&1 || true
"$wineserver" -w </dev/null >>"$wine_log" 2>&1 || true

# Wine hands a web address to the first command of this list: here, one that writes it down.
cat >"$work/browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/browser"
"$wine64" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$work/browser" /f \
  </dev/null >>"$wine_log" 2>&1
# No window manager runs on the virtual display: Wine draws the title bar and close box itself.
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f </dev/null >>"$wine_log" 2>&1

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && echo "program's standard error: $(cat "$work/stderr")" >&2
  import -window root "$artifacts/runtime-missing-dialog-failure.png" 2>/dev/null || true
  exit 1
}
dialog() { xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1; }
dialog_shown() { [ -n "$(dialog)" ]; }
# Wine may replace the dialog's X window while it sets it up: the one to use is the one still
# there and viewable.
dialog_ready() {
  window=$(dialog)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'
}
link_opened() { [ -s "$work/opened" ]; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
dialog_ready_or_app_ended() { dialog_ready || app_ended; }

close_box() { python3 "$(dirname "$0")/../support/wm_delete.py" "$1"; }
ok_button() { xdotool key --window "$1" Return; }  # OK has the focus when the dialog opens

# Starts the program and waits for its dialog; sets app_pid and window.
start_app() {
  "$wine64" "$build_dir/dosiris.exe" </dev/null >>"$wine_log" 2>"$work/stderr" &
  app_pid=$!
  wait_for 180 dialog_ready_or_app_ended || fail "no dialog titled Error appeared"
  if app_ended; then fail "the program ended without showing its dialog"; fi
}

# Closes the dialog with $1 and checks how the program ended.
close_and_check() {
  "$1" "$window"
  wait_for 90 app_ended || fail "the program did not end when the dialog was closed ($1)"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 101 ] || fail "exit status $status after $1, expected 101"
  grep -q '^Failed to setup app: could not find the WebView2 runtime' "$work/stderr" ||
    fail "standard error after $1: $(cat "$work/stderr")"
}

start_app
import -window "$window" "$artifacts/runtime-missing-dialog.png"

# The link is the control after the OK button in the dialog's tab order.
xdotool key --window "$window" Tab Return
wait_for 90 link_opened || fail "the link did not reach the default browser"
[ "$(cat "$work/opened")" = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section" ] ||
  fail "the browser was given: $(cat "$work/opened")"
dialog_shown || fail "the dialog closed when its link was clicked"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended when the link was clicked"
import -window "$window" "$artifacts/runtime-missing-dialog-after-link.png"
close_and_check close_box

start_app
close_and_check ok_button
echo "runtime-missing dialog: shown, link opened in the browser, closed with status 101 (close box, OK)"
