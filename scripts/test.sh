#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests.
# With clang present the file and report readers are also fuzzed for a short,
# bounded time (FUZZ_SECONDS per target, 0 to skip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$root/scripts/build.sh"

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
if [ "$fuzz_seconds" != "0" ] && command -v clang++ >/dev/null && \
   ls "$root"/tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
    -DZORV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build-fuzz" -j"$(nproc)"
  for src in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    target="$root/build-fuzz/tests/fuzz/$name"
    [ -f "$target" ] && [ -x "$target" ] || { echo "Fuzz target $name was not built"; exit 1; }
    corpus="$root/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$root/tests/fuzz/seeds/$name" ] && seeds+=("$root/tests/fuzz/seeds/$name")
    echo "Fuzzing $name for ${fuzz_seconds}s"
    "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=0 "$corpus" "${seeds[@]}" 2>"$root/build-fuzz/$name.log" || {
        tail -50 "$root/build-fuzz/$name.log"; echo "Fuzzing $name found a fault"; exit 1; }
  done
fi

# The test summary comes last.
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 300
