#!/usr/bin/env bash
# The Windows installer as a user meets it, in the current Wine session: run
# silently (/S); its Start-menu shortcut read the way Windows reads it; the
# game started as that shortcut starts it (its program, in its folder) and
# played end to end, so that records.dat lands in the user's records folder;
# then uninstalled silently, which takes the program, the shortcut and the
# uninstall entry away but leaves the records. Also: the installed folder
# holds the program and what it needs, nothing else, and the portable zip
# holds the same files.
#
# Usage: installer-test.sh INSTALLER ZIP PROGRAM APP_NAME REGISTRY_KEY WINE_RUN
#                          SHORTCUT_INFO E2E_PLAY PICTURES
#   PROGRAM the built program (the packages must be newer); WINE_RUN the
#   build's launcher, for SHORTCUT_INFO; E2E_PLAY and PICTURES the host's
#   end-to-end driver and the rendered pictures it compares with.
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
# Without the build's DLL folders: the installed folder has to do.
launcher=$(cd "$(dirname "$0")/../../../tests/windows" && pwd)/wine-run.sh

fail() {
  echo "installer test: $*" >&2
  exit 1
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Install ---------------------------------------------------------------------
"$launcher" "$installer" /S || fail "the installer failed (exit code $?)"
appdata=$(windows_variable APPDATA)
localappdata=$(windows_variable LOCALAPPDATA)
shortcut_windows="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$app_name.lnk"
shortcut=$(unix_path "$shortcut_windows")
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut_windows"

mapfile -t fields < <("$wine_run" "$shortcut_info" "$shortcut_windows" | tr -d '\r')
[ ${#fields[@]} -eq 2 ] || fail "shortcut_info could not read the shortcut"
target_windows=${fields[0]}
folder_windows=${fields[1]}
echo "installer test: the shortcut starts \"$target_windows\" in \"$folder_windows\""
[ "$target_windows" = "$localappdata\\Programs\\$app_name\\velmokrestikinoliki.exe" ] ||
  fail "the shortcut starts $target_windows"
[ "$folder_windows" = "$appdata\\$app_name" ] ||
  fail "the shortcut starts the game in $folder_windows, not in the user's records folder"
target=$(unix_path "$target_windows")
folder=$(unix_path "$folder_windows")
installed_folder=$(dirname "$target")
[ -d "$folder" ] || fail "the installer did not make the records folder"
[ -z "$(ls -A "$folder")" ] || fail "the records folder is not empty before the first game"

# --- What is installed, and the zip ------------------------------------------------
expected=(
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
  libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll
  platforms/qwindows.dll styles/qwindowsvistastyle.dll
  velmokrestikinoliki.exe
)
wanted=$(printf '%s\n' "${expected[@]}" Uninstall.exe | sort)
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

# --- Play, as started from the Start menu --------------------------------------------
VKN_E2E_PROGRAM=$target VKN_E2E_FOLDER=$folder VKN_E2E_LAUNCHER=$launcher \
  VKN_E2E_PICTURES=$pictures "$e2e_play" || fail "the installed game did not play as it should"
[ -f "$folder/records.dat" ] || fail "no records.dat in the records folder after playing"
[ ! -e "$installed_folder/records.dat" ] || fail "records.dat was written beside the program"
cp "$folder/records.dat" "$work/records.dat"

# --- Uninstall ----------------------------------------------------------------------
# The uninstaller hands over to a copy of itself in a temporary folder and
# returns at once; the copy takes the installed folder away.
"$launcher" "$installed_folder/Uninstall.exe" /S || fail "the uninstaller failed (exit code $?)"
for _ in $(seq 1 60); do
  [ -e "$installed_folder" ] || break
  sleep 1
done
[ ! -e "$installed_folder" ] || fail "the installed folder stayed: $(ls -A "$installed_folder" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut stayed"
if wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$registry_key" \
  >/dev/null 2>&1; then
  fail "the uninstall entry stayed in the registry"
fi
cmp -s "$work/records.dat" "$folder/records.dat" || fail "uninstalling changed or took the records"
echo "installer test: installed, played from the Start-menu shortcut, uninstalled; the records stayed"
