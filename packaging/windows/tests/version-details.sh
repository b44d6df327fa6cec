# Reads a Windows program's version details back from the file, with
# icoutils' wrestool: sourced by resources-test.sh and installer-test.sh.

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
# Fails unless FILE's version details hold every "key=value" given and its
# fixed version is $version4 (the caller defines fail and version4).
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
