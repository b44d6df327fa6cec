#!/usr/bin/env bash
# Says which system this is when it is not one the scripts are tested on
# (Debian 12 and 13): with Debian's apt and dpkg the scripts go on, as most
# of the packages they name are likely there too; without them they stop.
#   scripts/check-release.sh     exit 0 to go on, 1 to stop
set -euo pipefail
tested_releases=(12 13)
ID='' VERSION_ID='' PRETTY_NAME=''
# shellcheck disable=SC1091
[ -r /etc/os-release ] && . /etc/os-release
for release in "${tested_releases[@]}"; do
  [ "$ID" = debian ] && [ "$VERSION_ID" = "$release" ] && exit 0
done
found=${PRETTY_NAME:-a system that does not name itself in /etc/os-release}
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "This is $found, without Debian's apt-get and dpkg-query, which the scripts" \
    "install the game's packages with: they are made for Debian 12 and 13. Stopping." \
    "Install the packages of docs/building.md by hand and build with CMake as it says." >&2
  exit 1
fi
echo "This is $found; the scripts are tested on Debian 12 and 13 only. Going on:" \
  "a package this system does not have stops the install and is named." >&2
