#!/usr/bin/env bash
# The licences and notices of an installed (or unpacked) Windows package,
# checked against what it ships:
# - every licence text has Windows line ends (CRLF), so that any Notepad
#   shows its lines;
# - the script that built its Qt is shipped, the same as the game's source
#   has it, and the Qt notice names the exact source it builds from, with
#   the checksums the script checks, and each of Qt's DLLs the package
#   ships, without any placeholder or offer "on request";
# - THIRD-PARTY-NOTICES.txt names each work the DLLs bundle, with the
#   version the DLL itself carries (from its strings), and a work whose
#   traces are in a DLL but which the notices leave out fails the test.
# Called by installer-test.sh.
#
# Usage: notices-test.sh FOLDER PACKAGING
#   FOLDER the installed program's folder; PACKAGING the source's
#   packaging/windows folder. VKN_QT_PREFIX, when set, is the MinGW Qt the DLLs
#   come from: its FreeType header gives FreeType's version, which the DLL
#   does not carry.
set -euo pipefail

folder=$1
packaging=$2
notices=$folder/licenses/THIRD-PARTY-NOTICES.txt
qt_notice=$folder/licenses/Qt-NOTICE.txt

fail() {
  echo "notices test: $*" >&2
  exit 1
}

# --- Windows line ends ------------------------------------------------------------
for text in "$folder"/licenses/*.txt; do
  lines=$(wc -l <"$text")
  crlf=$(LC_ALL=C grep -c $'\r$' "$text" || true)
  ((lines > 10)) && [ "$crlf" = "$lines" ] && [ -z "$(tail -c 1 "$text" | tr -d '\n')" ] ||
    fail "$(basename "$text"): $crlf of its $lines lines end in CRLF"
done

# --- Qt's source and build ------------------------------------------------------------
script=$folder/licenses/qt-build/build-qt-mingw.sh
cmp -s "$script" "$packaging/build-qt-mingw.sh" ||
  fail "licenses/qt-build/build-qt-mingw.sh is not the source's build-qt-mingw.sh"
debian_version=$(sed -n 's/^QT_DEBIAN_VERSION=\([^ ]*\)$/\1/p' "$script")
[ -n "$debian_version" ] || fail "the build script names no qt6-base version"
# The script checks each file of that source against its checksum.
checksums=$(sed -n 's/^    \[\(qt6-base_[^]]*\)\]=\([0-9a-f]\{64\}\)$/\2  \1/p' "$script")
[ "$(wc -l <<<"$checksums")" = 3 ] || fail "the build script gives no checksum of the .dsc, .orig and .debian files"
notice=$(tr -d '\r' <"$qt_notice")
while read -r line; do
  grep -qF -- "$line" <<<"$notice" || fail "the Qt notice does not give the checksum $line"
done <<<"$checksums"
for part in "qt6-base=$debian_version" "qt6-base_${debian_version%-*}.orig.tar.xz" \
  "qt6-base_$debian_version.debian.tar.xz" "qt6-base_$debian_version.dsc" \
  "https://deb.debian.org/debian/pool/main/q/qt6-base/" \
  "https://snapshot.debian.org/package/qt6-base/${debian_version//+/%2B}/" \
  "qtbase-everywhere-src-${VKN_QT_VERSION:-6}" "qt-build" "build-qt-mingw.sh" \
  "THIRD-PARTY-NOTICES.txt"; do
  grep -qF -- "$part" <<<"$notice" || fail "the Qt notice does not name $part"
done
! grep -qiE 'example\.(org|com)|on request|@[A-Z_]+@' <<<"$notice" ||
  fail "the Qt notice has a placeholder or an offer on request: $(grep -iE 'example\.|request|@[A-Z_]+@' <<<"$notice")"
# Each of Qt's DLLs that the package ships, by the name it has there.
qt_dlls=()
while IFS= read -r dll; do
  qt_dlls+=("$dll")
  grep -qF -- "${dll//\//\\}" <<<"$notice" || fail "the Qt notice does not name ${dll//\//\\}"
done < <(cd "$folder" && find . -iname '*.dll' ! -iname 'lib*.dll' | sed 's#^\./##' | sort)
[ ${#qt_dlls[@]} -ge 5 ] || fail "only ${#qt_dlls[@]} of Qt's DLLs found: ${qt_dlls[*]}"

# --- What the DLLs bundle ------------------------------------------------------------
text=$(tr -d '\r' <"$notices")
# The heading of a work's section: its name and version on a line of its own,
# just below a rule of 77 dashes.
headings=$(awk 'rule { print } { rule = ($0 ~ /^-+$/ && length($0) == 77) }' <<<"$text")
# The strings of a DLL, read once (a here-string, not a pipe: a reader that
# stops early would make the writer fail).
declare -A dll_strings
strings_of() {
  [ -n "${dll_strings[$1]:-}" ] || dll_strings[$1]=$(strings -a "$folder/$1")
  REPLY=${dll_strings[$1]}
}
# Fails unless a heading is WORK or starts with it (then a space, "(" or ",").
listed() {
  grep -qF -x -- "$1" <<<"$headings" || grep -q -- "^$(sed 's/[][\.*^$]/\\&/g' <<<"$1")[ (,]" <<<"$headings" ||
    fail "THIRD-PARTY-NOTICES.txt lists no \"$1\" (headings:
$headings)"
}
# Fails unless DLL's strings hold the line MARKER (a regular expression).
traces() {
  strings_of "$1"
  grep -qE -- "$2" <<<"$REPLY" || fail "$1 holds no trace of $3 (no string matching $2)"
}

strings_of Qt6Core.dll
zlib=$(sed -n 's/^ deflate \([0-9.]*\) Copyright.*/\1/p' <<<"$REPLY" | sed -n 1p)
[ -n "$zlib" ] || fail "Qt6Core.dll carries no zlib version"
listed "zlib $zlib"

pcre2=$(grep -E -x '10\.[0-9]+ [0-9]{4}-[0-9]{2}-[0-9]{2}' <<<"$REPLY" | sed -n 1p)
[ -n "$pcre2" ] || fail "Qt6Core.dll carries no PCRE2 version"
traces Qt6Core.dll 'this version of PCRE2' PCRE2
listed "PCRE2 ${pcre2% *} (${pcre2#* })"

strings_of Qt6Gui.dll
png=$(sed -n 's/^ *libpng version \([0-9][0-9.]*[0-9]\)\( - .*\)\{0,1\}$/\1/p' <<<"$REPLY" | sed -n 1p)
[ -n "$png" ] || fail "Qt6Gui.dll carries no libpng version"
listed "libpng $png"

traces Qt6Gui.dll '^HB_OPTIONS$' HarfBuzz
harfbuzz=$(sed -n 's/^HarfBuzz \([0-9.]*\)$/\1/p' <<<"$headings")
[ -n "$harfbuzz" ] || fail "THIRD-PARTY-NOTICES.txt gives no HarfBuzz version"
# HarfBuzz's version string lies among its own strings, after HB_OPTIONS.
strings_of Qt6Gui.dll
sed -n '/^HB_OPTIONS$/,+12p' <<<"$REPLY" | grep -xF "$harfbuzz" >/dev/null ||
  fail "Qt6Gui.dll's HarfBuzz is not version $harfbuzz"

traces Qt6Gui.dll '^FREETYPE_PROPERTIES$' FreeType
freetype=$(sed -n 's/^FreeType \([0-9.]*\)$/\1/p' <<<"$headings")
[ -n "$freetype" ] || fail "THIRD-PARTY-NOTICES.txt gives no FreeType version"
if [ -n "${VKN_QT_PREFIX:-}" ]; then
  header=$VKN_QT_PREFIX/include/QtFreetype/freetype/freetype.h
  [ -f "$header" ] || fail "no FreeType header in the MinGW Qt ($header)"
  built=$(awk '$1 == "#define" && $2 ~ /^FREETYPE_(MAJOR|MINOR|PATCH)$/ { v = v (v == "" ? "" : ".") $3 }
    END { print v }' "$header")
  [ "$built" = "$freetype" ] || fail "the Qt DLLs bundle FreeType $built, the notices say $freetype"
fi

traces Qt6Core.dll '^(Infinity|NaN)$' double-conversion
listed "double-conversion"
traces Qt6Gui.dll 'International Color Consortium' "the sRGB colour profile"
listed "sRGB colour profile sRGB2014.icc"

traces libwinpthread-1.dll 'winpthreads' winpthreads
if mingw=$(dpkg-query -W -f '${Version}' mingw-w64-x86-64-dev 2>/dev/null); then
  mingw=${mingw%%-*}
  listed "winpthreads of mingw-w64 $mingw"
  listed "mingw-w64 $mingw runtime"
else
  listed "winpthreads of mingw-w64"
fi

strings_of libgcc_s_seh-1.dll
# The GCC that built most of it (parts of the MinGW-w64 runtime inside it
# may name the GCC that built them).
gcc=$(sed -n 's/^GCC: (GNU) \([0-9]*\)[ .-].*/\1/p' <<<"$REPLY" | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
[ -n "$gcc" ] || fail "libgcc_s_seh-1.dll carries no GCC version"
traces libstdc++-6.dll '__gnu_cxx::' libstdc++
listed "GCC $gcc runtime libraries"

# Works that leave recognisable strings when linked in: any found in a
# shipped DLL must be listed (a Qt built with other options bundles them).
while IFS='|' read -r work marker; do
  for dll in "${qt_dlls[@]}"; do
    strings_of "$dll"
    if grep -qE -- "$marker" <<<"$REPLY"; then
      listed "$work"
    fi
  done
done <<'WORKS'
libjpeg|Not a JPEG file
SQLite|SQLite format 3
Zstandard|ZSTD_
ICU|U_FILE_ACCESS_ERROR|icudt
WORKS
echo "notices test: CRLF licences; Qt's source $debian_version with its build script and checksums;" \
  "notices for zlib $zlib, PCRE2 ${pcre2% *}, libpng $png, HarfBuzz $harfbuzz, FreeType $freetype, GCC $gcc" \
  "as the DLLs carry them"
