#!/usr/bin/env bash
# Builds Folioquill and opens it on the given files and folders (or the welcome screen).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh"
exec "$here/build/folioquill" "$@"
