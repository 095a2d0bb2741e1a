#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
if [ -x "$root/build/app/zorv" ]; then
  exec "$root/build/app/zorv" "$@"
fi
echo "The program's window is not built yet; the libraries and tests are in build/."
