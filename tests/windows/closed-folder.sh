#!/usr/bin/env bash
# Runs a command with VKN_CLOSED_FOLDER naming (as a Windows path) a
# temporary folder that takes no new file but holds a writable, empty
# records.dat: for the records test under Wine, which keeps the Unix
# permissions rather than Windows' own. As root, whom permissions do not
# stop, the folder is made immutable (chattr +i), which still lets its
# files be written; otherwise it loses its write permission. Where neither
# can be done, the command runs without it and the test says it skips.
#
# Usage: closed-folder.sh COMMAND [ARG...]     exits with COMMAND's exit code
set -euo pipefail

root=$(mktemp -d)
folder=$root/closed
mkdir "$folder"
: >"$folder/records.dat"
closed=
cleanup() {
  case $closed in
    immutable) chattr -i "$folder" ;;
    mode) chmod u+w "$folder" ;;
  esac
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$folder" 2>/dev/null && closed=immutable
else
  chmod a-w "$folder" && closed=mode
fi
if [ -n "$closed" ]; then
  export VKN_CLOSED_FOLDER="Z:${folder//\//\\}"
else
  echo "closed-folder: cannot close $folder to new files here" >&2
fi
status=0
"$@" || status=$?
exit "$status"
