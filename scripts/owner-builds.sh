# Sourced by the scripts that build (play.sh, package.sh), once the packages
# are in: as root in a folder that belongs to someone else they stop there,
# since a build made by root would be root's, and the owner's next run would
# fail on it. The packages were all that needed root; the owner builds.
if [ "$(id -u)" -eq 0 ] && [ "$(stat -c %u .)" -ne 0 ]; then
  echo "$(basename "$0"): what the game needs is installed. Build and play as" \
    "$(stat -c %U .), the owner of this folder, not as root: $0" >&2
  exit 0
fi
