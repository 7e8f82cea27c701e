#!/bin/sh
# Runs Windows test programs under Debian's Wine in one prefix per test run.
#   wine.sh prepare PREFIX          a fresh prefix, and a Wine server that stays until stop
#   wine.sh run PREFIX PROGRAM ARGS runs the program, its exit code is the answer
#   wine.sh stop PREFIX             ends the prefix's Wine server
set -eu
command=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs .NET or the HTML engine, and they would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
[ -x "$wine" ] || { echo "Wine is missing: install wine64 (scripts/apt-packages.txt)" >&2; exit 1; }
case $command in
  prepare)
    "$server" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # A persistent server, started apart from this script's output so that ctest does not wait on it;
    # every test program of the run then uses it.
    "$server" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1
    ;;
  run)
    exec "$wine" "$@"
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
esac
