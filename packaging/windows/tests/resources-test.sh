#!/usr/bin/env bash
# The version details and the manifest of the built program, and the
# version details of the installer, read back from the files (icoutils'
# wrestool): what Explorer's Details and Task Manager show, and what Windows
# reads before it starts the program.
#
# Usage: resources-test.sh PROGRAM INSTALLER VERSION VERSION4 PRODUCT COMPANY
#   VERSION the project's version (1.2.3), VERSION4 Windows' four parts of it.
set -euo pipefail

program=$1
installer=$2
version=$3
version4=$4
product=$5
company=$6

fail() {
  echo "resources test: $*" >&2
  exit 1
}
command -v wrestool >/dev/null || fail "wrestool is missing; run scripts/install-deps.sh windows"
[ -f "$installer" ] || fail "no $(basename "$installer"): make the packages first" \
  "(cpack in the build folder; scripts/test-windows.sh does)"

# The string table of a version resource as "key=value" lines. The resource
# is UTF-16 throughout and each string ends in a zero; the length fields
# before each key decode as stray characters, so a key is known by how its
# line ends, and its value is the next string.
version_strings() {
  wrestool -x --raw -t16 "$1" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n' | sed '/^$/d' |
    awk 'key != "" { print key "=" $0; key = ""; next }
         match($0, /(CompanyName|FileDescription|FileVersion|LegalCopyright|ProductName|ProductVersion)$/) {
           key = substr($0, RSTART)
         }'
}
# The fixed part's file and product versions, as a.b.c.d twice.
fixed_versions() {
  local words
  mapfile -t words < <(wrestool -x --raw -t16 "$1" | od -An -v -tx4 | tr -s ' ' '\n' | sed '/^$/d')
  local i
  for ((i = 0; i + 5 < ${#words[@]}; i++)); do
    if [ "${words[i]}" = feef04bd ]; then
      local v=() n
      for n in 2 3 4 5; do
        v+=($((0x${words[i + n]} >> 16)) $((0x${words[i + n]} & 0xffff)))
      done
      printf '%d.%d.%d.%d %d.%d.%d.%d\n' "${v[@]}"
      return 0
    fi
  done
  return 1
}
expect_strings() {
  local file=$1 strings
  shift
  strings=$(version_strings "$file") || fail "$(basename "$file") has no version resource"
  for pair in "$@"; do
    grep -qxF "$pair" <<<"$strings" || fail "$(basename "$file"): no \"$pair\" among its version details:
$strings"
  done
  [ "$(fixed_versions "$file")" = "$version4 $version4" ] ||
    fail "$(basename "$file"): the fixed version is $(fixed_versions "$file"), not $version4"
}

common=("ProductName=$product" "ProductVersion=$version" "FileVersion=$version"
  "CompanyName=$company" "LegalCopyright=© $company")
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
echo "resources test: the program and the installer carry version $version of $product; the manifest holds"
