#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests.
# With clang present the whole suite also runs a second time, built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (SANITIZE=0 skips that), and the file and report readers are fuzzed in that
# build for a short, bounded time (FUZZ_SECONDS per target, 0 to skip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$root/scripts/build.sh"
jobs=$(nproc)

# A locale that writes decimal commas, generated privately, so that the tests can
# show that files and exports stay in the C locale.
if command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ]; then
  mkdir -p "$root/build/locales"
  if [ ! -d "$root/build/locales/de_DE.UTF-8" ]; then
    localedef -i de_DE -f UTF-8 "$root/build/locales/de_DE.UTF-8" >/dev/null 2>&1 || true
  fi
  export LOCPATH="$root/build/locales"
fi

fuzz_seconds="${FUZZ_SECONDS:-30}"
sanitize="${SANITIZE:-1}"
fuzz=OFF
if [ "$fuzz_seconds" != "0" ] && ls "$root"/tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  fuzz=ON
fi

# One clang build holds the sanitized suite and the fuzz targets; without the
# suite it is the fuzz targets' own small build.
sanitized=""
if command -v clang++ >/dev/null && { [ "$sanitize" != "0" ] || [ "$fuzz" = ON ]; }; then
  if [ "$sanitize" != "0" ]; then
    sanitized="$root/build-asan"
    CC=clang CXX=clang++ cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORV_SANITIZE=address -DZORV_FUZZ="$fuzz" -DZORV_BUILD_BENCHMARKS=OFF >/dev/null
    fuzz_build="$sanitized"
  else
    fuzz_build="$root/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORV_FUZZ=ON >/dev/null
  fi
  cmake --build "$fuzz_build" -j"$jobs"
fi

# The targets run side by side, each for its own bounded time.
if [ "$fuzz" = ON ] && [ -n "${fuzz_build:-}" ]; then
  fuzzing=()
  for src in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    target="$fuzz_build/tests/fuzz/$name"
    [ -f "$target" ] && [ -x "$target" ] || { echo "Fuzz target $name was not built"; exit 1; }
    corpus="$fuzz_build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$root/tests/fuzz/seeds/$name" ] && seeds+=("$root/tests/fuzz/seeds/$name")
    echo "Fuzzing $name for ${fuzz_seconds}s"
    "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=0 "$corpus" "${seeds[@]}" 2>"$fuzz_build/$name.log" &
    fuzzing+=("$!:$name")
  done
  fuzz_fault=""
  for job in "${fuzzing[@]}"; do
    name=${job#*:}
    wait "${job%%:*}" || { tail -50 "$fuzz_build/$name.log"; echo "Fuzzing $name found a fault"; fuzz_fault=1; }
  done
  [ -z "$fuzz_fault" ] || exit 1
fi

# Each test program runs whole under the sanitizers; their options (fail on
# any finding, the leak suppressions) come with the tests from CMake.
failed=""
if [ -n "$sanitized" ]; then
  echo "Running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ctest --test-dir "$sanitized" --output-on-failure -j"$jobs" || failed="the sanitized tests (build-asan)"
fi

# The test summary comes last.
ctest --test-dir "$root/build" --output-on-failure -j"$jobs" --timeout 300 || failed="${failed:+$failed and }the tests"
if [ -n "$failed" ]; then
  echo "Failed: $failed"
  exit 1
fi
