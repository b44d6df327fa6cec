#!/usr/bin/env bash
# The Windows installer as a user meets it, in the current Wine session:
# - an older version (the same build packed as 0.9.0, with one file more) run
#   silently (/S); its Start-menu shortcut started through the shell
#   (`wine start` on the .lnk) in an English locale;
# - while that game runs, the new installer and the uninstaller, run
#   silently, refuse with exit code 3 and change nothing;
# - the game ended, the new version installed over the old one: one entry in
#   Apps, with the new version and its size, every program file replaced,
#   the old version's extra file gone, the records kept;
# - the shortcut read the way Windows reads it and started through the shell
#   in a Russian and an English locale; the game started as that shortcut
#   starts it (its program, in its folder) and played end to end, so that
#   records.dat lands in the user's records folder;
# - uninstalled silently, which takes the program, the shortcut and the
#   uninstall entry away but leaves the records; installed and uninstalled
#   again without records, which takes their empty folder away too. No
#   uninstaller, refused or not, leaves its copy in the temporary folder.
# Also: the installed folder holds the program, what it needs, the licences
# and notices (with Windows line ends) and the script that built
# its Qt, nothing else; the notices name what the DLLs really hold, with the
# versions the DLLs carry; the uninstaller has version details of its own;
# and the portable zip holds the same files.
#
# Usage: installer-test.sh INSTALLER ZIP PROGRAM APP_NAME REGISTRY_KEY WINE_RUN
#                          SHORTCUT_INFO E2E_PLAY PICTURES RUNNING_MARKER MARKER
#                          CPACK_CONFIG
#   PROGRAM the built program (the packages must be newer); WINE_RUN the
#   build's launcher, for the helper programs SHORTCUT_INFO and
#   RUNNING_MARKER; E2E_PLAY and PICTURES the host's end-to-end driver and
#   the rendered pictures it compares with; MARKER the name of the mutex the
#   running game holds; CPACK_CONFIG the build's CPackConfig.cmake, from
#   which the older installer is made.
set -euo pipefail

installer=$1
zip=$2
program=$3
app_name=$4
registry_key=$5
wine_run=$6
shortcut_info=$7
e2e_play=$8
pictures=$9
running_marker=${10}
marker=${11}
cpack_config=${12}
here=$(cd "$(dirname "$0")" && pwd)
# Without the build's DLL folders: the installed folder has to do.
launcher=$(cd "$(dirname "$0")/../../../tests/windows" && pwd)/wine-run.sh
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
game_running=3

fail() {
  echo "installer test: $*" >&2
  exit 1
}
step() {
  echo "installer test: $*"
}
# A step that fails without a message of its own still says which it was.
trap 'echo "installer test: line $LINENO failed (exit code $?): $BASH_COMMAND" >&2' ERR

[ -n "${VKN_WINE_SESSION:-}" ] || fail "run this in a Wine session (tests/windows/wine-session.sh)"
for package in "$installer" "$zip"; do
  [ -f "$package" ] || fail "no $(basename "$package"): make the packages first" \
    "(cpack in the build folder; scripts/test-windows.sh does)"
  [ "$package" -nt "$program" ] || fail "$(basename "$package") is older than the program:" \
    "make the packages again (cpack in the build folder)"
done

# Wine's drive C: is the link dosdevices/c: in the prefix; file names are
# mapped from there, without starting a Wine program for each.
unix_path() {
  local path=$1
  [[ $path =~ ^([A-Za-z]):\\(.*)$ ]] || fail "not an absolute Windows path: $path"
  printf '%s/dosdevices/%s:/%s' "$WINEPREFIX" "${BASH_REMATCH[1],,}" "${BASH_REMATCH[2]//\\//}"
}
windows_variable() {
  local value
  value=$(wine cmd /c echo "%$1%" | tr -d '\r') || fail "wine cmd could not read %$1%"
  [[ -n $value && $value != *%* ]] || fail "%$1% is not set in the Wine prefix"
  printf '%s' "$value"
}
# A value of the game's uninstall entry, or nothing.
entry_value() {
  wine reg query "$uninstall_key\\$registry_key" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
# Every file of a folder with its checksum, and the shortcut's and the
# entry's state: what a refused install or uninstall must leave as it was.
state() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
  sha256sum <"$shortcut"
  wine reg query "$uninstall_key\\$registry_key" 2>/dev/null | tr -d '\r' | sort
}
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Locales for the shortcut's starts, made here (Debian has only C.UTF-8 by
# default); Wine takes its code pages from the locale.
mkdir "$work/locales"
for locale in ru_RU en_US; do
  localedef -i "$locale" -f UTF-8 "$work/locales/$locale.UTF-8" 2>/dev/null ||
    [ -d "$work/locales/$locale.UTF-8" ] || fail "localedef could not make $locale.UTF-8"
done

# Starts the game through the shell's handling of the shortcut, as a click
# on it does, in LOCALE; waits until it runs; sets game_pid.
start_from_shortcut() {
  local locale=$1 pid
  LOCPATH=$work/locales LC_ALL=$locale.UTF-8 wine start "$shortcut_windows" ||
    fail "wine start on the shortcut failed in $locale (exit code $?)"
  "$wine_run" "$running_marker" "$marker" present 60 ||
    fail "the game started from the shortcut in $locale does not run"
  pid=$(pgrep -n -f 'velmokrestikinoliki\.exe') || fail "no process of the game"
  # Wine keeps a program's current folder as its Unix one.
  [ "$(readlink "/proc/$pid/cwd")" = "$(realpath "$folder")" ] ||
    fail "the game started from the shortcut in $locale runs in $(readlink "/proc/$pid/cwd")"
  game_pid=$pid
  step "the shortcut started the game in the records folder ($locale)"
}
end_game() {
  kill "$game_pid"
  "$wine_run" "$running_marker" "$marker" absent 60 || fail "the game's mark stayed after it ended"
  game_pid=
}

appdata=$(windows_variable APPDATA)
localappdata=$(windows_variable LOCALAPPDATA)
shortcut_windows="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$app_name.lnk"
shortcut=$(unix_path "$shortcut_windows")
folder=$(unix_path "$appdata\\$app_name")
installed_windows="$localappdata\\Programs\\VelmoKrestikiNoliki"
installed_folder=$(unix_path "$installed_windows")
temp_folder=$(unix_path "$(windows_variable TEMP)")

# An uninstaller run as Apps runs it hands over to a copy of itself in the
# temporary folder (~nsu*.tmp) and returns at once; the copy, as it ends,
# starts a batch file (~nsu*.tmp.cmd) that removes it. Waits until both have
# ended and nothing of them is left in the temporary folder, or fails.
uninstaller_copy_gone() {
  local when=$1 _ left
  for _ in $(seq 1 600); do
    left=$(cd "$temp_folder" && find . -maxdepth 1 -iname '~nsu*' | tr '\n' ' ')
    ! pgrep -if '~nsu' >/dev/null && [ -z "$left" ] && return 0
    sleep 0.1
  done
  pgrep -ifa '~nsu' >&2 || true
  fail "the uninstaller's copy stayed in the temporary folder, $when: $left" \
    "$(cd "$temp_folder" && find . -path './~nsu*' -type f | tr '\n' ' ')"
}

licence_texts=(licenses/GPL-3.0.txt licenses/LGPL-3.0.txt licenses/Qt-NOTICE.txt
  licenses/THIRD-PARTY-NOTICES.txt)
qt_build=(licenses/qt-build/build-qt-mingw.sh)
expected=(
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll
  platforms/qwindows.dll styles/qmodernwindowsstyle.dll
  "${licence_texts[@]}" "${qt_build[@]}"
  velmokrestikinoliki.exe
)
wanted=$(printf '%s\n' "${expected[@]}" Uninstall.exe | sort)

# --- An older version ---------------------------------------------------------------
# The same build packed as version 0.9.0, with a file the new one has not.
mkdir -p "$work/extra" "$work/old"
echo "a file of version 0.9.0 only" >"$work/extra/old-only.txt"
cpack --config "$cpack_config" -G NSIS -B "$work/old" -D CPACK_PACKAGE_VERSION=0.9.0 \
  -D CPACK_VKN_VERSION4=0.9.0.0 -D CPACK_PACKAGE_FILE_NAME=old-installer \
  -D "CPACK_INSTALLED_DIRECTORIES=$work/extra;." >"$work/old/cpack.log" 2>&1 ||
  { cat "$work/old/cpack.log" >&2; fail "cpack could not make the older installer"; }
"$launcher" "$work/old/old-installer.exe" /S || fail "the older installer failed (exit code $?)"
[ "$(entry_value DisplayVersion)" = 0.9.0 ] || fail "the older version's entry says $(entry_value DisplayVersion)"
[ -f "$installed_folder/old-only.txt" ] || fail "the older version did not install in $installed_windows"
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut_windows"
[ -d "$folder" ] || fail "the installer did not make the records folder"
[ -z "$(ls -A "$folder")" ] || fail "the records folder is not empty before the first game"

# --- While the game runs, nothing is installed or uninstalled -------------------------
start_from_shortcut en_US
before=$(state "$installed_folder")
code=0
"$launcher" "$installer" /S || code=$?
[ "$code" = "$game_running" ] || fail "the installer ran over a running game (exit code $code)"
# The uninstaller waited for, as scripts run it (without _?= it hands over to
# a copy of itself and returns at once).
code=0
"$launcher" "$installed_folder/Uninstall.exe" /S "_?=$installed_windows" || code=$?
[ "$code" = "$game_running" ] || fail "the uninstaller ran under a running game (exit code $code)"
# As Apps runs it, through its copy in the temporary folder.
"$launcher" "$installed_folder/Uninstall.exe" /S || fail "the uninstaller did not start its copy (exit code $?)"
uninstaller_copy_gone "refused while the game ran"
[ "$(state "$installed_folder")" = "$before" ] || fail "a refused install or uninstall changed something"
step "while the game ran, the installer and the uninstaller refused with exit code $game_running and left nothing"
end_game

# --- The new version over the old one ---------------------------------------------------
# The old files made different from the new ones, to see each one replaced.
while IFS= read -r -d '' file; do
  echo "0.9.0" >"$file"
done < <(find "$installed_folder" -type f ! -name Uninstall.exe ! -name '*.txt' -print0)
records=$(printf 'Старый игрок%*s' 32 '' | head -c 44)
printf '%s' "$records" >"$folder/records.dat"
"$launcher" "$installer" /S || fail "the installer failed over the older version (exit code $?)"
# (Exported, as reg query prints names in the console's code page.)
wine reg export "$uninstall_key" "Z:${work//\//\\}\\uninstall.reg" /y >/dev/null 2>&1 ||
  fail "wine reg could not export the uninstall entries"
entries=$(iconv -f UTF-16 -t UTF-8 "$work/uninstall.reg" | tr -d '\r' |
  grep -c -x -F "\"DisplayName\"=\"$app_name\"" || true)
[ "$entries" = 1 ] || fail "$entries entries named $app_name in Apps after the upgrade"
[ "$(entry_value DisplayVersion)" = 1.0.0 ] || fail "the entry says version $(entry_value DisplayVersion)"
size=$(entry_value EstimatedSize)
kilobytes=$(du -sk --apparent-size "$installed_folder" | cut -f1)
[[ $size =~ ^0x[0-9a-fA-F]+$ ]] && ((size > kilobytes * 9 / 10 && size < kilobytes * 11 / 10)) ||
  fail "the entry's size is ${size:-missing}, the folder's $kilobytes kB"
[ "$(cat "$folder/records.dat")" = "$records" ] || fail "the upgrade changed or took the records"
rm "$folder/records.dat"

# --- What is installed, and the zip ------------------------------------------------
installed=$(cd "$installed_folder" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$wanted" ] || fail "the installed folder holds:
$installed
instead of:
$wanted"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip") || fail "cannot unpack $(basename "$zip")"
tops=("$work"/zip/*)
[ ${#tops[@]} -eq 1 ] && [ -d "${tops[0]}" ] || fail "the zip does not hold one folder"
zipped=$(cd "${tops[0]}" && find . -type f | sed 's|^\./||' | sort)
[ "$zipped" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "the zip holds:
$zipped"
for file in "${expected[@]}"; do
  cmp -s "${tops[0]}/$file" "$installed_folder/$file" || fail "$file differs between the zip and the installer"
done
grep -q "Qt ${VKN_QT_VERSION:-6}" "$installed_folder/licenses/Qt-NOTICE.txt" ||
  fail "the Qt notice does not name Qt's version"
grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$installed_folder/licenses/LGPL-3.0.txt" ||
  fail "licenses/LGPL-3.0.txt is not the LGPL"
bash "$here/notices-test.sh" "$installed_folder" "$here/.." ||
  fail "the licences and notices do not match what is shipped"
# The uninstaller's own version details: Windows names it by them.
. "$here/version-details.sh"
# (expect_strings compares with version4.)
# shellcheck disable=SC2034
version4=$(fixed_versions "$installer" | cut -d' ' -f1)
installer_copyright=$(version_strings "$installer" | sed -n 's/^LegalCopyright=//p' | head -1)
[[ $installer_copyright =~ [0-9]{4} ]] || fail "the installer's copyright \"$installer_copyright\" has no year"
expect_strings "$installed_folder/Uninstall.exe" "ProductName=$app_name" "ProductVersion=1.0.0" \
  "FileDescription=Удаление $app_name" "FileDescription=$app_name Uninstall" \
  "LegalCopyright=$installer_copyright"
! version_strings "$installed_folder/Uninstall.exe" | grep -q '^FileDescription=.*\(Установка\|Setup\)' ||
  fail "the uninstaller calls itself the installer"
step "the new version replaced the old one: one entry, version 1.0.0, $size kB, the same files as the zip"

# --- The shortcut --------------------------------------------------------------------
mapfile -t fields < <("$wine_run" "$shortcut_info" "$shortcut_windows" | tr -d '\r')
[ ${#fields[@]} -eq 2 ] || fail "shortcut_info could not read the shortcut"
target_windows=${fields[0]}
folder_windows=${fields[1]}
step "the shortcut starts \"$target_windows\" in \"$folder_windows\""
[ "$target_windows" = "$installed_windows\\velmokrestikinoliki.exe" ] ||
  fail "the shortcut starts $target_windows"
[ "$folder_windows" = "$appdata\\$app_name" ] ||
  fail "the shortcut starts the game in $folder_windows, not in the user's records folder"
target=$(unix_path "$target_windows")
for locale in ru_RU en_US; do
  start_from_shortcut "$locale"
  end_game
done

# --- Play, as started from the Start menu --------------------------------------------
VKN_E2E_PROGRAM=$target VKN_E2E_FOLDER=$folder VKN_E2E_LAUNCHER=$launcher \
  VKN_E2E_PICTURES=$pictures "$e2e_play" || fail "the installed game did not play as it should"
[ -f "$folder/records.dat" ] || fail "no records.dat in the records folder after playing"
[ ! -e "$installed_folder/records.dat" ] || fail "records.dat was written beside the program"
cp "$folder/records.dat" "$work/records.dat"

# --- Uninstall ----------------------------------------------------------------------
# As Apps runs it: the uninstaller hands over to a copy of itself in a
# temporary folder and returns at once; the copy takes the installed folder
# away.
"$launcher" "$installed_folder/Uninstall.exe" /S || fail "the uninstaller failed (exit code $?)"
for _ in $(seq 1 60); do
  [ -e "$installed_folder" ] || break
  sleep 1
done
[ ! -e "$installed_folder" ] || fail "the installed folder stayed: $(ls -A "$installed_folder" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut stayed"
if wine reg query "$uninstall_key\\$registry_key" >/dev/null 2>&1; then
  fail "the uninstall entry stayed in the registry"
fi
cmp -s "$work/records.dat" "$folder/records.dat" || fail "uninstalling changed or took the records"
uninstaller_copy_gone "after uninstalling"
step "installed over an older version, played from the Start-menu shortcut, uninstalled; the records stayed"

# --- Without records, their folder goes too ---------------------------------------
rm -r "$folder"
"$launcher" "$installer" /S || fail "the installer failed on a clean system (exit code $?)"
[ -d "$folder" ] || fail "the installer did not make the records folder"
"$launcher" "$installed_folder/Uninstall.exe" /S || fail "the uninstaller failed (exit code $?)"
uninstaller_copy_gone "after uninstalling without records"
[ ! -e "$installed_folder" ] || fail "the installed folder stayed"
[ ! -e "$folder" ] || fail "the empty records folder stayed: $(ls -A "$folder" | tr '\n' ' ')"
step "uninstalled without records: their empty folder went too; no copy of the uninstaller stayed"
