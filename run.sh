#!/usr/bin/env bash
# Set up a Debian 12 machine for the game and then play it or test it.
#   ./run.sh play   install what the game needs (tools/packages/base.txt), build,
#                   generate the data, start the game
#   ./run.sh test   install every list of tools/packages/, then build and run the
#                   whole test suite and the fuzzers (the windowed tests on X
#                   servers of their own, never on the desktop of DISPLAY):
#                   the whole tree built with clang, warnings as errors, in
#                   build/werror (a release build, where the windowed tests
#                   run too); built with gcc under the sanitizers, warnings as
#                   errors too, in build/asan (where every test runs); the
#                   fuzz targets with clang in build/fuzz
# Needs CMake 3.20 or later (Debian 12 has 3.25).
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

# install_packages <list files...>: installs the packages of the lists that
# are not there yet, so a second set-up costs one dpkg query.
install_packages() {
  local wanted missing=()
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "run.sh: this set-up installs Debian 12 packages, and this machine has no dpkg/apt-get." >&2
    echo "Install the equivalents of $* by hand, then build with cmake (see README.md)." >&2
    exit 1
  fi
  wanted=$(cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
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
  local dir=$1 start=$SECONDS; shift
  echo "== building $dir"
  mkdir -p "$dir"
  # Keep the log quiet unless something goes wrong.
  if ! { cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"; } >"$dir/build.log" 2>&1; then
    tail -n 80 "$dir/build.log" >&2
    echo "build of $dir failed (whole log: $dir/build.log)" >&2
    return 1
  fi
  echo "   built in $((SECONDS - start)) s"
}

# The compilers of the warnings-as-errors tree: clang, so that the whole
# tree is compiled by both compilers in one run (the sanitizer tree is
# gcc's); gcc alone where clang is missing.
clang_or_gcc() {
  if command -v clang++ >/dev/null && command -v clang >/dev/null; then
    echo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  else
    echo "== clang++ not found: build/werror is built with the default compiler" >&2
  fi
}

# run_ctest <tree> <log> [ctest options...]: the tests of a tree; false
# unless every one passed.
run_ctest() {
  local dir=$1 log=$2 start=$SECONDS; shift 2
  echo "== tests of $dir $*"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$log" || true
  echo "   tested in $((SECONDS - start)) s"
  grep -q '100% tests passed' "$log"
}

generate_data() {
  local build=$1
  if [ -x "$build/tools/generate_data" ]; then
    echo "== generating data/"
    "$build/tools/generate_data" "$top/data"
  fi
}

# The windowed tests start an X server each (tests/with_private_x.sh):
# none of them may reach the desktop of DISPLAY, where they would switch
# its video modes and drive its pointer and keys.
private_displays_only() {
  unset DISPLAY
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

# The fuzz targets read bytes only: they must not bring in the window
# system (a parser placed beside code that opens the window would).
check_fuzzer_links() {
  local f name linked status=0
  for f in "$@"; do
    name=${f##*/}
    linked=$(ldd "$f" | grep -Ei 'libSDL|libGL|libOpenGL|libEGL' || true)
    [ -n "$linked" ] || continue
    echo "fuzz target $name links SDL or OpenGL:" >&2
    echo "$linked" >&2
    status=1
  done
  return $status
}

# fuzz_one <target>: runs it for FUZZ_SECONDS; its log, kept on failure,
# in build/fuzz/artifacts/.
fuzz_one() {
  local f=$1 dir=build/fuzz name work status=0
  name=${f##*/fuzz_}
  work=$(mktemp -d)
  # New inputs go to the scratch folder; the seed corpus stays untouched.
  if ! "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
      -artifact_prefix="$top/$dir/artifacts/$name-" "$work" "tests/fuzz/corpus/$name" >"$work.log" 2>&1; then
    cp "$work.log" "$dir/artifacts/$name.log"
    tail -n 60 "$work.log" >&2
    echo "fuzzer $name failed; the input that failed it is in $dir/artifacts/" >&2
    status=1
  else
    echo "== fuzzed $name for ${fuzz_seconds}s: $(grep -E '^Done|^#[0-9]+.*DONE' "$work.log" | tail -n 1 || true)"
  fi
  rm -rf "$work" "$work.log"
  return $status
}

run_fuzzers() {
  local dir=build/fuzz f pids=() p status=0 start
  if ! command -v clang++ >/dev/null; then
    echo "== clang++ not found: fuzzers skipped"
    return
  fi
  CC=clang CXX=clang++ configure_and_build "$dir" -DQUORVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  [ -d "$dir/fuzzers" ] || return 0
  check_fuzzer_links "$dir"/fuzzers/fuzz_* || return 1
  # An input that fails a target is kept here to reproduce it.
  mkdir -p "$dir/artifacts"
  # Each target takes one core: as many run at once as there are jobs.
  start=$SECONDS
  for f in "$dir"/fuzzers/fuzz_*; do
    fuzz_one "$f" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
      for p in "${pids[@]}"; do wait "$p" || status=1; done
      pids=()
    fi
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  echo "   fuzzed in $((SECONDS - start)) s"
  return $status
}

# The pictures the windowed tests saved during this run, in one folder CI
# keeps as its artefacts; each is named for the path it was written to.
collect_screenshots() {
  local stamp=$1 out=$2 f name
  rm -rf "$out"
  mkdir -p "$out"
  while IFS= read -r f; do
    name=${f#build/}
    cp "$f" "$out/${name//\//_}"
  done < <(find build -path build/artifacts -prune -o -name '*.png' -newer "$stamp" -print)
  echo "== screenshots of the windowed tests: $out ($(ls "$out" | wc -l) pictures)"
}

case "$mode" in
  play)
    install_packages tools/packages/base.txt
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF
    generate_data build/release
    exec build/release/src/game/play/quorvel
    ;;
  test)
    install_packages tools/packages/*.txt
    # shellcheck disable=SC2046  # the compiler options are words of their own
    configure_and_build build/werror -DQUORVEL_WERROR=ON $(clang_or_gcc)
    configure_and_build build/asan -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON
    generate_data build/werror
    private_displays_only
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Mesa's llvmpipe then draws in the calling thread: no rasterizer threads
    # are alive at exit, where LeakSanitizer's stop-the-world check has been
    # seen to crash on them (all tests passed, the run failed).
    export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
    [ -f tools/lsan.supp ] && export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    status=0
    touch build/ctest.start
    # Every test under the sanitizers; the windowed ones again at the speed
    # of a release build, where races the sanitizers' slowness hides show.
    run_ctest build/asan build/ctest.log || status=1
    run_ctest build/werror build/ctest-display.log -L display || status=1
    collect_screenshots build/ctest.start build/artifacts/screenshots
    run_fuzzers || status=1
    echo "== test summary"
    for log in build/ctest.log build/ctest-display.log; do
      echo "$log:"
      grep -E 'tests passed|tests failed|Total Test time' "$log" || true
    done
    echo "whole run: $((SECONDS / 60)) min $((SECONDS % 60)) s"
    exit $status
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
