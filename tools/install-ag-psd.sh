#!/usr/bin/env bash
# Optional peer for the PSD interchange tests: ag-psd, an npm package that
# Debian does not carry. Not part of the standard set-up (it needs node, npm
# and the npm registry); without it those tests skip with a message.
set -euo pipefail
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm
fi
agpsd="$(cd "$(dirname "$0")" && pwd)/ag-psd"
if [ ! -f "$agpsd/node_modules/ag-psd/package.json" ]; then
  (cd "$agpsd" && npm ci --no-audit --no-fund --silent)
fi
