#!/usr/bin/env bash
# Starts the built app (make run). On a machine with no display at all, starts it on a virtual
# display instead, saves a screenshot once the page has loaded, prints its path and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${DOSIRIS_BUILD_DIR:-$PWD/build/dev}
app=$build_dir/dosiris

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi

echo "run-app: no display (DISPLAY and WAYLAND_DISPLAY are unset): starting Dosiris on a virtual display (Xvfb)"
shot_dir=$build_dir/screenshots
mkdir -p "$shot_dir"
shot=$shot_dir/dosiris-$(date +%Y%m%d-%H%M%S).png

# Inside the virtual display: start the app, wait for its window, let the page load and draw,
# take the screenshot, then close the app the normal way.
inner=$(cat <<'INNER'
set -euo pipefail
app=$1 shot=$2
"$app" & pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Dosiris$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; exit $?; }
  sleep 0.1
done
[ -n "$window" ] || { echo "run-app: the window did not appear" >&2; kill "$pid"; exit 1; }
sleep "${DOSIRIS_SETTLE_SECONDS:-4}"  # the page loads, translates and draws its chart
import -window root "$shot"
kill -TERM "$pid"
wait "$pid"
INNER
)
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$inner" run-app "$app" "$shot"
echo "run-app: screenshot saved to $shot"
