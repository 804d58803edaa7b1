#!/usr/bin/env bash
# Renders the pictures of the main window and the dialogs into docs/screenshots.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup"
build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDLING_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target screenshots
"$build/scripts/screenshots/screenshots" "$top/docs/screenshots"
