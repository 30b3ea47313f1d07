#!/usr/bin/env bash
# Installs what the Windows build, its packaging and its Wine tests need and is not there yet:
# the Debian packages of tools/debian-packages-windows.txt, and the source index that
# `apt-get source brotli` needs (the Windows build compiles Debian's brotli with mingw).
# The WebView2 SDK is restored from NuGet when the windows preset is configured.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

mapfile -t wanted < <(grep -vE '^\s*(#|$)' tools/debian-packages-windows.txt)
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
command -v dotnet >/dev/null 2>&1 || { echo "bootstrap-windows: the dotnet SDK is needed to restore the WebView2 SDK" >&2; exit 1; }

# grep -q would end the pipe early, and pipefail would count apt-cache's broken pipe.
has_brotli_source() { [ -n "$(apt-cache showsrc brotli 2>/dev/null | sed -n '/^Package: brotli$/p')" ]; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap-windows: installing Debian packages: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Source packages: the same archives as the binary ones, as deb-src entries of their own.
if ! has_brotli_source; then
  sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
    echo "bootstrap-windows: adding deb-src entries for Debian's archives"
    sed 's/^Types: deb$/Types: deb-src/' "$sources" | as_root tee /etc/apt/sources.list.d/dosiris-deb-src.sources >/dev/null
  fi
  as_root apt-get update
fi
has_brotli_source || {
  echo "bootstrap-windows: the source package brotli cannot be found (no deb-src entry?)" >&2
  exit 1
}
