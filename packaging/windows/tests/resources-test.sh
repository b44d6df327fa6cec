#!/usr/bin/env bash
# The version details and the manifest of the built program, and the
# version details of the installer, read back from the files (icoutils'
# wrestool): what Explorer's Details and Task Manager show, and what Windows
# reads before it starts the program. Also the installer's wizard picture:
# the game's board with the game's marks, black on white.
#
# Usage: resources-test.sh PROGRAM INSTALLER VERSION VERSION4 PRODUCT COMPANY
#                          COPYRIGHT WIZARD_BITMAP
#   VERSION the project's version (1.2.3), VERSION4 Windows' four parts of it;
#   WIZARD_BITMAP the installer's rendered picture (installer-wizard.svg).
set -euo pipefail

program=$1
installer=$2
version=$3
version4=$4
product=$5
company=$6
copyright=$7
wizard=$8

fail() {
  echo "resources test: $*" >&2
  exit 1
}
command -v wrestool >/dev/null || fail "wrestool is missing; run scripts/install-deps.sh windows"
[ -f "$installer" ] || fail "no $(basename "$installer"): make the packages first" \
  "(cpack in the build folder; scripts/test-windows.sh does)"

. "$(dirname "$0")/version-details.sh"

[[ $copyright =~ ^©\ [0-9]{4}\ $company$ ]] || fail "the copyright \"$copyright\" names no year"
common=("ProductName=$product" "ProductVersion=$version" "FileVersion=$version"
  "CompanyName=$company" "LegalCopyright=$copyright")
expect_strings "$program" "${common[@]}" "FileDescription=$product"
expect_strings "$installer" "${common[@]}" "FileDescription=Установка $product"

manifest=$(wrestool -x --raw -t24 -n1 "$program") || fail "the program has no manifest"
for part in \
  '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
  '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
  '>PerMonitorV2<' '>true/pm<' '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<' \
  'level="asInvoker"' "version=\"$version4\""; do
  grep -qF -- "$part" <<<"$manifest" || fail "the program's manifest lacks $part"
done

# The wizard picture's board (cells of 44 from 16,28) holds the game's marks
# as the game draws them: black on white, nothing coloured (player 2's mark
# is a black digit 0, not a red letter O). Each point is "x y dark|light".
command -v convert >/dev/null || fail "ImageMagick's convert is missing; run scripts/install-deps.sh windows"
[ -f "$wizard" ] || fail "no wizard picture $wizard"
pixels=$(convert "$wizard" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p')
[ "$(wc -l <<<"$pixels")" = $((164 * 314)) ] || fail "the wizard picture is not 164 x 314"
coloured=$(awk '$1 >= 16 && $1 <= 148 && $2 >= 28 && $2 <= 160 {
    d = $3 - $4; if (d < 0) d = -d; e = $4 - $5; if (e < 0) e = -e; f = $3 - $5; if (f < 0) f = -f
    if (d > 24 || e > 24 || f > 24) n++ } END { print n + 0 }' <<<"$pixels")
[ "$coloured" = 0 ] || fail "the wizard picture's board has $coloured coloured pixels: its marks are not black"
while read -r x y tone; do
  grey=$(awk -v x="$x" -v y="$y" '$1 == x && $2 == y { print int(($3 + $4 + $5) / 3) }' <<<"$pixels")
  if [ "$tone" = dark ]; then
    ((grey < 96)) || fail "the wizard picture is not dark at $x,$y (grey $grey)"
  else
    ((grey > 200)) || fail "the wizard picture is not light at $x,$y (grey $grey)"
  fi
done <<'POINTS'
38 50 dark
82 94 dark
126 138 dark
117 50 dark
135 50 dark
126 37 dark
126 50 light
29 138 dark
38 138 light
59 150 dark
100 50 light
POINTS
echo "resources test: the program, the installer and its picture hold; version $version of $product, $copyright"
