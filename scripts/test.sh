#!/usr/bin/env bash
# Builds Folioquill and runs every test: unit tests (CTest), the page's tests,
# the end-to-end tests of the real program under Xvfb, then each fuzz target
# for a short while (scripts/fuzz.sh).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" || exit 1

status=0
echo "== unit tests"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" || status=1

echo "== page tests"
node --test "$here"/tests/page/*.test.mjs || status=1

if compgen -G "$here/tests/e2e/*.test.mjs" >/dev/null; then
  echo "== end-to-end tests"
  # a case that hangs fails after 5 minutes instead of holding the whole run
  FOLIOQUILL_BINARY="$here/build/folioquill" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    node --test --test-concurrency=1 --test-timeout=300000 "$here"/tests/e2e/*.test.mjs || status=1
fi

echo "== package"
"$here/scripts/package_test.sh" || status=1

echo "== fuzzing (${FUZZ_SECONDS:-20} s a target)"
"$here/scripts/fuzz.sh" || status=1
exit $status
