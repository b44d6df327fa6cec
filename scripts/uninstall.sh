#!/usr/bin/env bash
# Removes what `cmake --install BUILD_DIR` put on the system, as its
# install_manifest.txt lists it, and then the folders those files were in as
# far as they are left empty (share/doc/velmokrestikinoliki, the icon theme's
# size folders and so on); the prefix's own folders (bin, games, libexec,
# share, share/man) stay. Run it as the user who installed (root for
# /usr/local).
#   scripts/uninstall.sh [BUILD_DIR]      (BUILD_DIR: build by default)
set -euo pipefail
build_dir=${1:-build}
manifest=$build_dir/install_manifest.txt
if [ ! -f "$manifest" ]; then
  echo "uninstall: there is no $manifest, so nothing was installed from $build_dir" >&2
  exit 1
fi
folders=()
while IFS= read -r file || [ -n "$file" ]; do  # its last line has no line break
  [ -n "$file" ] || continue
  rm -f -- "$file"
  folders+=("$(dirname -- "$file")")
done <"$manifest"
for folder in "${folders[@]}"; do
  while case $(basename -- "$folder") in bin | games | libexec | man | share | / | .) false ;; *) true ;; esac &&
    rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname -- "$folder")
  done
done
echo "uninstall: removed what $manifest lists"
