#!/usr/bin/env bash
# Fuzzes the exchange file reader for a bounded time (not part of the test
# run). Installs clang and its fuzzer runtime when missing, builds the
# optional target exchange_fuzz, and runs it on a copy of the corpus in
# tests/exchange/corpus. New crashes land in the work folder it prints.
#
#   bench/exchange/fuzz.sh [seconds=120] [jobs=1]
source "$(dirname "$0")/../../scripts/common.sh"

SECONDS_TO_RUN="${1:-120}"
JOBS="${2:-1}"
install_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  cmake "$BUILD" >/dev/null # finds clang when it was installed just now
fi
cmake --build "$BUILD" --target exchange_fuzz

FUZZER="$BUILD/exchange-fuzz/exchange_reader_fuzz"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vexa-fuzz-XXXXXX")"
mkdir -p "$WORK/corpus" "$WORK/artifacts"
cp "$ROOT"/tests/exchange/corpus/* "$WORK/corpus/"
export VEXA_FUZZ_TMP="$WORK"
cd "$WORK" # libFuzzer writes its job logs (fuzz-N.log) here
echo "Fuzzing for $SECONDS_TO_RUN s; work folder $WORK"
"$FUZZER" "$WORK/corpus" \
  -dict="$ROOT/bench/exchange/fuzz/exchange.dict" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -jobs="$JOBS" -workers="$JOBS" \
  -artifact_prefix="$WORK/artifacts/"
status=$?
if ls "$WORK"/artifacts/* >/dev/null 2>&1; then
  echo "Findings in $WORK/artifacts"
  exit 1
fi
exit $status
