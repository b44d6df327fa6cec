#!/usr/bin/env bash
# An installed copyright file as Debian wants it: the machine-readable format
# (a header paragraph naming the format, a Files paragraph covering every
# file under the game's licence, and that licence's own paragraph with its
# grant), pointing to a copy of the licence text that is on this system and
# is word for word the project's LICENSE.
#
# Usage: check-copyright.sh COPYRIGHT_FILE LICENSE_NAME PROJECT_LICENSE_FILE
set -euo pipefail

copyright=$1
license=$2
project_license=$3

fail() {
  echo "copyright check: $*" >&2
  exit 1
}

[ -f "$copyright" ] || fail "no copyright file at $copyright"
iconv -f UTF-8 -t UTF-8 "$copyright" >/dev/null 2>&1 || fail "the copyright file is not UTF-8"
[ "$(head -1 "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file does not start with the format's Format field"

# paragraph_with FIRST_LINE: the paragraph (blank lines separate them) whose
# first line is FIRST_LINE.
paragraph_with() {
  awk -v RS= -v first="$1" '{ split($0, lines, "\n") } lines[1] == first { print; exit }' "$copyright"
}
files=$(paragraph_with "Files: *")
[ -n "$files" ] || fail "no \"Files: *\" paragraph"
grep -Eq '^Copyright: [^ ]' <<<"$files" || fail "the Files paragraph names no copyright holder"
grep -Fxq "License: $license" <<<"$files" || fail "the Files paragraph's licence is not $license"

text=$(paragraph_with "License: $license")
[ -n "$text" ] || fail "no stand-alone \"License: $license\" paragraph"
grep -q 'either version 3 of the License, or' <<<"$text" ||
  fail "the $license paragraph lacks the grant of version 3 or later"

# The full text it points to, as Debian's base system ships it.
full=$(grep -o '"/usr/share/common-licenses/[^"]*"' <<<"$text" | tr -d '"')
[ -n "$full" ] || fail "the $license paragraph names no licence text in /usr/share/common-licenses"
[ -f "$full" ] || fail "$full, named by the copyright file, is not on this system"
cmp -s "$full" "$project_license" || fail "$full differs from the project's $project_license"
echo "copyright check: $copyright is in Debian's format, under $license ($full)"
