#!/usr/bin/env bash
# Set up a Debian 12 machine for the game and then play it or test it.
#   ./run.sh play   install what is missing, build, generate the data, start the game
#   ./run.sh test   the same set-up, then the whole test suite and the fuzzers
# JOBS sets the build parallelism (default: the number of cores), FUZZ_SECONDS
# the time of each fuzzer (default 30).
# Run as root or with sudo (packages are installed with apt-get).
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
mode=${1:-play}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
fuzz_seconds=${FUZZ_SECONDS:-30}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only the packages that are not there yet, so a second set-up
# costs one dpkg query.
install_packages() {
  local wanted missing=()
  wanted=$(cat tools/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# configure_and_build <dir> <cmake options...>
configure_and_build() {
  local dir=$1; shift
  echo "== building $dir"
  mkdir -p "$dir"
  # Keep the log quiet unless something goes wrong.
  if ! { cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"; } >"$dir/build.log" 2>&1; then
    tail -n 80 "$dir/build.log"
    echo "build of $dir failed (whole log: $dir/build.log)" >&2
    return 1
  fi
}

generate_data() {
  local build=$1
  if [ -x "$build/tools/generate_data" ]; then
    echo "== generating data/"
    "$build/tools/generate_data" "$top/data"
  fi
}

# Windowed programs need an X server; start a private Xvfb when there is none.
ensure_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  fi
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

run_fuzzers() {
  local dir=build/fuzz
  if ! command -v clang++ >/dev/null; then
    echo "== clang++ not found: fuzzers skipped"
    return
  fi
  CC=clang CXX=clang++ configure_and_build "$dir" -DQUORVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  [ -d "$dir/fuzzers" ] || return 0
  for f in "$dir"/fuzzers/fuzz_*; do
    local name=${f##*/fuzz_} work
    work=$(mktemp -d)
    echo "== fuzzing $name for ${fuzz_seconds}s"
    # New inputs go to the scratch folder; the seed corpus stays untouched.
    "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" "tests/fuzz/corpus/$name" 2>"$work.log" || {
      tail -n 60 "$work.log"; echo "fuzzer $name failed"; return 1; }
    grep -E '^Done|^#[0-9]+.*DONE' "$work.log" | tail -n 1 || true
    rm -rf "$work" "$work.log"
  done
}

case "$mode" in
  play)
    install_packages
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release
    generate_data build/release
    if [ -x build/release/src/game/quorvel ]; then
      exec build/release/src/game/quorvel
    fi
    echo "== the game is not assembled yet; running the test suite of what is built"
    ensure_display
    ctest --test-dir build/release --output-on-failure
    ;;
  test)
    install_packages
    configure_and_build build/werror -DQUORVEL_WERROR=ON
    configure_and_build build/asan -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    generate_data build/werror
    ensure_display
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    [ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    status=0
    ctest --test-dir build/asan --output-on-failure -j"$jobs" 2>&1 | tee build/ctest.log || status=1
    grep -q '100% tests passed' build/ctest.log || status=1
    run_fuzzers || status=1
    echo "== test summary"
    grep -E 'tests passed|tests failed|Total Test time' build/ctest.log || true
    exit $status
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
