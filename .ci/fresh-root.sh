#!/usr/bin/env bash
# A fresh Debian root, as a newcomer's machine is: debootstrap's minimal base
# with git and ca-certificates only, and Debian's archive, updates and
# security updates as a new install lists them. Needs root and debootstrap.
#
#   .ci/fresh-root.sh make RELEASE DIR
#       DIR (new or empty) becomes a fresh root of RELEASE (bookworm, trixie).
#       The untouched base is cached as a tarball in $VKN_ROOT_CACHE (default
#       /var/cache/vkn-roots) and made anew when missing; nothing installed
#       into a root ever goes back into the cache.
#   .ci/fresh-root.sh run [--isolated] [--share HOSTDIR=ROOTDIR] DIR CMD...
#       CMD as root inside DIR, with /proc, /sys, /dev, /dev/pts and /dev/shm,
#       and DIR bound onto itself so that `unshare -m` works inside. Every
#       mount lives in a mount namespace of the run's own, so the kernel
#       undoes them all however the run ends, kill -9 included; nothing is
#       ever mounted where the rest of the machine sees it. --isolated runs
#       CMD in its own PID, mount and network namespaces as well (only
#       loopback), so that its X servers, buses and screen readers neither see
#       nor touch anything else on the machine. --share binds HOSTDIR read-only
#       at ROOTDIR inside (made when missing).
set -euo pipefail

die() {
  echo "fresh-root: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || die "needs root"

mirror=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security

make_root() {
  local release=$1 dir=$2
  case "$release" in
    bookworm | trixie) ;;
    *) die "unknown release $release (bookworm or trixie)" ;;
  esac
  command -v debootstrap >/dev/null || die "debootstrap is missing (apt-get install debootstrap)"
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || die "$dir is not empty"
  local cache=${VKN_ROOT_CACHE:-/var/cache/vkn-roots}
  local base=$cache/$release-minbase.tar
  if [ ! -s "$base" ]; then
    mkdir -p "$cache"
    local scratch
    scratch=$(mktemp -d "$cache/.$release.XXXXXX")
    echo "fresh-root: debootstrap $release (the untouched base, cached in $base)"
    if ! debootstrap --variant=minbase --include=git,ca-certificates "$release" "$scratch/root" \
      "$mirror" >"$scratch/log" 2>&1; then
      tail -n 20 "$scratch/log" >&2
      rm -rf --one-file-system "$scratch"
      die "debootstrap $release failed"
    fi
    tar -C "$scratch/root" -cf "$scratch/base.tar" .
    mv "$scratch/base.tar" "$base"
    rm -rf --one-file-system "$scratch"
  fi
  tar -C "$dir" -xpf "$base"
  cat >"$dir/etc/apt/sources.list" <<EOF
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
EOF
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
}

run_in_root() {
  local isolated=0 shares=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --isolated) isolated=1 ;;
      --share)
        shares+=("$2")
        shift
        ;;
      *) break ;;
    esac
    shift
  done
  [ $# -ge 2 ] || die "usage: run [--isolated] [--share HOSTDIR=ROOTDIR] DIR CMD..."
  local dir
  dir=$(realpath "$1")
  shift
  [ -x "$dir/bin/sh" ] || die "$dir is not a root"
  local isolate=()
  if [ "$isolated" -eq 1 ]; then
    isolate=(--pid --fork --net)
  fi
  # Runs in the new namespaces: all mounts die with them, and with --isolated
  # every process of CMD dies with CMD, which is the PID namespace's first.
  # shellcheck disable=SC2016
  unshare --mount --propagation private "${isolate[@]}" -- bash -c '
    set -euo pipefail
    dir=$1 isolated=$2 nshares=$3
    shift 3
    if [ "$isolated" -eq 1 ]; then
      ip link set lo up
    fi
    mount --bind "$dir" "$dir"
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --bind /dev "$dir/dev"
    mount --bind /dev/pts "$dir/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
    for ((i = 0; i < nshares; i++)); do
      host=${1%%=*} inside=$dir/${1#*=}
      shift
      mkdir -p "$inside"
      mount --bind "$host" "$inside"
      mount -o remount,bind,ro "$inside"
    done
    exec chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "$@"
  ' fresh-root "$dir" "$isolated" "${#shares[@]}" "${shares[@]}" "$@"
}

case "${1:-}" in
  make)
    [ $# -eq 3 ] || die "usage: make RELEASE DIR"
    make_root "$2" "$3"
    ;;
  run)
    shift
    run_in_root "$@"
    ;;
  *) die "usage: make RELEASE DIR | run [--isolated] [--share HOSTDIR=ROOTDIR] DIR CMD..." ;;
esac
