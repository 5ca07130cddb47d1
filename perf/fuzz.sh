#!/usr/bin/env bash
# Builds the fuzz targets with ASan and UBSan in build-fuzz/ and runs each for a while over its
# seed corpus (tests/fuzz/corpus/<target>/): perf/fuzz.sh [seconds per target] [target...]
# New inputs collect in build-fuzz/corpus/, crashes in build-fuzz/findings/; the summary at the
# end gives executions and time per target. Exits non-zero when a target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

seconds=${1:-60}
shift || true
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
dir=build-fuzz
configure_tree "$dir" -DCMAKE_CXX_COMPILER=clang++ -DENABLE_ASAN_UBSAN=ON -DENABLE_FUZZING=ON \
  -DBUILD_TESTS=OFF
build_tree "$dir" fuzzers

names=("$@")
[ ${#names[@]} -gt 0 ] ||
  mapfile -t names < <(sed -n 's/^add_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp
summary="$dir/fuzz-summary.txt"
: >"$summary"
status=0
for name in "${names[@]}"; do
  work="$dir/corpus/$name"
  findings="$dir/findings/$name"
  log="$dir/findings/$name.log"
  mkdir -p "$work" "$findings"
  echo "== $name: $seconds s"
  result=ok
  # New inputs go to the first folder; the seeds in the repository are only read.
  "$dir/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1 || result=FAULT
  if [ "$result" != ok ]; then
    status=1
    grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" || tail -n 20 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  printf '%-20s %-5s %10s runs %7s/s %5s MB peak  corpus %s files\n' "$name" "$result" \
    "${runs:-?}" "${rate:-?}" "${rss:-?}" "$(find "$work" -type f | wc -l)" | tee -a "$summary"
done
echo "Summary in $summary"
exit $status
