#!/usr/bin/env bash
# Starts the built app. Replaced by the host work with the no-display fallback.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/dosiris
