# Sourced by the Wine tests: one Wine prefix per build folder, Wine's 64-bit loader, no debug
# chatter, and neither Mono nor Gecko (nothing here needs them, and installing them prompts).
build_dir=$(cd "$1" && pwd)
export WINEPREFIX="$build_dir/wine-prefix"
export WINEDEBUG=-all
# winemenubuilder would copy Start-menu entries into the desktop of the build machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# Wine's helper processes (its server, services, the desktop process) outlive the program that
# started them and keep its output streams open: a test runner reading those would wait for them
# to end. Every Wine command of the tests therefore writes to files, never to the test's output.
wine_log="$build_dir/test-artifacts/windows/wine.log"
mkdir -p "$(dirname "$wine_log")"

# Waits until the command succeeds, polling; fails after $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "timed out after ${seconds}s waiting for: $*" >&2
      return 1
    fi
    sleep 0.2
  done
}
