#!/usr/bin/env bash
# with_private_x.sh <program> [arguments...]: runs a windowed test on an X
# server of its own, so windowed tests run side by side and never on the
# desktop of DISPLAY. The server picks a free display number itself
# (-displayfd), holds the game's largest mode (the click tests play at
# 1280 x 1024; a smaller mode is drawn in its middle) and is stopped when
# the program ends or the test is stopped.
set -u

if ! command -v Xvfb >/dev/null; then
  echo "with_private_x.sh: Xvfb not found: the windowed tests need the package xvfb" >&2
  exit 1
fi

work=$(mktemp -d /tmp/quorvel_x_XXXXXX) || exit 1
server=0
program=0
stop() {
  [ "$program" -gt 0 ] && kill "$program" 2>/dev/null
  if [ "$server" -gt 0 ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# -noreset: by default the server resets when its last client leaves, and
# a test connecting during that reset is refused ("Couldn't open X11
# display") although the server is there.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>"$work/log" &
server=$!
# A test killed outright (ctest's time limit) runs no trap: a watcher
# stops the server once this script is gone. It holds none of the test's
# output streams, which ctest waits on.
me=$$
(while kill -0 "$me" 2>/dev/null; do sleep 1; done; kill "$server" 2>/dev/null) </dev/null >/dev/null 2>&1 &

# The number is written once the server takes connections; a loaded
# machine may take a while to start it.
number=
for _ in $(seq 600); do
  if read -r number <"$work/display" 2>/dev/null && [ -n "$number" ]; then break; fi
  number=
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "with_private_x.sh: Xvfb did not start; its output:" >&2
  cat "$work/log" >&2
  exit 1
fi

export DISPLAY=":$number"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The program runs in the background so that a stop request reaches the
# traps at once, not after the program has ended.
"$@" &
program=$!
wait "$program"
status=$?
program=0
exit $status
