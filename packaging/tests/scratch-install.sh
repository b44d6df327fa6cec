# Sourced by the install tests: `cmake --install BUILD_DIR` into a scratch
# folder, $root/usr, removed when the test ends. The install writes its
# manifest into the build folder: whatever a real install left there is put
# back afterwards, for scripts/uninstall.sh. Needs $build_dir and fail().
root=$(mktemp -d)
manifest=$build_dir/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$root/manifest.saved"
restore_manifest() {
  if [ -f "$root/manifest.saved" ]; then
    cp -p "$root/manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
}
trap 'restore_manifest; rm -rf "$root"' EXIT
cmake --install "$build_dir" --prefix "$root/usr" >"$root/install.log" 2>&1 ||
  { cat "$root/install.log" >&2; fail "cmake --install failed"; }
