#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -x build/app/tobrelunix ]; then
  exec build/app/tobrelunix "$@"
fi
echo "Tobrelunix is built, but not yet runnable: the main window does not exist yet."
echo "The engine library and its tests are in build/; run tools/run-tests.sh to test them."
