#!/usr/bin/env bash
# Runs a Windows program under Wine, as CTest's emulator for the Windows
# build: in the current Wine session, or in one of its own when there is none
# (wine-session.sh). Wine hides the QT_ variables from the program, so each
# QT_X given here is handed on as WINEQT_X, which Wine passes as QT_X.
#
# Usage: wine-run.sh [--dlls DIR[:DIR...]] PROGRAM.exe [ARG...]
#   --dlls  folders where the program's DLLs are (Qt's, the MinGW runtime's);
#           without it only the program's own folder and Windows' are searched.
set -euo pipefail

if [ -z "${VKN_WINE_SESSION:-}" ]; then
  exec "$(dirname "$0")/wine-session.sh" "$0" "$@"
fi

dlls=
if [ "${1:-}" = --dlls ]; then
  dlls=$2
  shift 2
fi
[ $# -gt 0 ] || {
  echo "usage: wine-run.sh [--dlls DIR[:DIR...]] PROGRAM.exe [ARG...]" >&2
  exit 2
}

# Wine's drive Z: is the Unix root.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}
winepath=
if [ -n "$dlls" ]; then
  IFS=: read -r -a folders <<<"$dlls"
  for folder in "${folders[@]}"; do
    winepath+="${winepath:+;}$(windows_path "$folder")"
  done
fi
export WINEPATH=$winepath

for name in $(compgen -e); do
  case $name in
  QT_*) export "WINE$name=${!name}" ;;
  esac
done

exec wine "$@"
