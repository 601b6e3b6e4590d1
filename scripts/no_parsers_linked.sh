#!/bin/bash
# Fails when the program at $1 loads a document parser's library: documents
# are parsed only by the confined helpers.
set -euo pipefail
program=${1:?usage: no_parsers_linked.sh PROGRAM}
libs=$(ldd "$program") || { echo "ldd could not read $program" >&2; exit 1; }
found=$(grep -Eo 'lib(poppler[a-z-]*|exiv2|zip|cmark-gfm[a-z-]*)\.so[^ ]*' <<<"$libs" || true)
if [[ -n $found ]]; then
  echo "$program loads document parsers:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$program loads no document parser"
