#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for
# FUZZ_SECONDS (default 20) from its seeds in fuzz/corpus/<target>. Inputs
# found on the way go to build-fuzz/corpus (the seeds are left as they are);
# a crash fails the run, its input kept in build-fuzz/ and its report in
# build-fuzz/<target>.log.
# FUZZ_TARGETS limits the run to the named targets.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-20}"

need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" || exit 1
fi

build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFQ_BUILD_FUZZ=ON -DFQ_BUILD_APP=OFF -DFQ_BUILD_TESTS=OFF >/dev/null || exit 1

targets=()
for src in "$here"/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  if [[ -z "${FUZZ_TARGETS:-}" || " $FUZZ_TARGETS " == *" $name "* ]]; then targets+=("$name"); fi
done
cmake --build "$build" -j 2 --target "${targets[@]}" || exit 1

status=0
for name in "${targets[@]}"; do
  found="$build/corpus/$name"
  mkdir -p "$found"
  rm -f "$build/$name-"crash-* "$build/$name-"timeout-* "$build/$name-"oom-* "$build/$name-"leak-*
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/$name-")
  [[ "$name" == *html* || "$name" == *markdown* ]] && args+=(-dict="$here/fuzz/html.dict")
  echo "== $name (${seconds} s)"
  log="$build/$name.log"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$name" "${args[@]}" "$found" "$here/fuzz/corpus/$name" >"$log" 2>&1)
  rc=$?
  grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|Test unit written)" "$log"
  if ((rc != 0)); then
    echo "$name: failed (exit $rc); log in $log"
    status=1
  fi
done
exit $status
