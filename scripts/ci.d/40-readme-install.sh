#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the README's "Install" section as a new user follows it. The machine that runs CI
# has every package of the set-up and of the other stages, so the section runs elsewhere: in
# a minimal Debian root of this machine's release made with debootstrap, where an ordinary
# user with sudo runs every `sh` block of the section word for word, in order, from a copy
# of the project in their home. A command that fails fails the stage; so does a package or
# an installed program missing at the end. apt-get's questions are answered "yes", as the
# user would. The root (build-readme/, beside build/) is removed afterwards; the package that
# the blocks built is kept in build-package-readme/ for the package stage (45-package.sh), which runs next.
#
#   TARVIK_README_MIRROR=URL   the Debian mirror for debootstrap (default: this machine's)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work="${TARVIK_README_BUILD_DIR:-$top/build-readme}"
root=$work/root
user=user
project=/home/$user/tarvik-demo

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# debootstrap, mounts and chroot need root.
if [[ "$(id -u)" -ne 0 ]]; then
  exec sudo env TARVIK_README_BUILD_DIR="$work" ${TARVIK_README_MIRROR:+TARVIK_README_MIRROR="$TARVIK_README_MIRROR"} \
    bash "${BASH_SOURCE[0]}" "$@"
fi

# The section's code blocks: from its heading to the next one of the same level.
script=$(awk '/^## /{inside = ($0 == "## Install")} inside && /^```/{code = !code; next} inside && code' \
  "$top/README.md")
[[ -n "$script" ]] || fail "README.md has no sh block under \"## Install\""
printf '%s\n' "== The README's Install blocks" "$script"

# This machine's release and its Debian archives, as apt knows them.
. /etc/os-release
suite=${VERSION_CODENAME:?no release code name in /etc/os-release}
mapfile -t archives < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Origin: Debian' \
  'Identifier: Packages' 2>/dev/null | sort -u)
mirror=${TARVIK_README_MIRROR:-}
if [[ -z "$mirror" ]]; then
  for a in "${archives[@]}"; do
    if [[ "${a#* }" == "$suite" ]]; then mirror=${a%% *}; fi
  done
fi
mirror=${mirror:-http://deb.debian.org/debian/}

remove_root() {
  # Every mount into the root lives in a namespace of its own and has gone with it; one
  # still there means something outlived it: leave the tree alone rather than delete through.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "FAIL: mounts under $root remain; not removing it" >&2
    return 1
  fi
  rm -rf "$root"
}
remove_root
trap 'remove_root' EXIT
mkdir -p "$work"

echo "== debootstrap $suite from $mirror"
start=$SECONDS
unshare --mount --propagation private \
  debootstrap --variant=minbase --include=sudo "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap $suite"; }
echo "debootstrap: $((SECONDS - start)) s"

# A freshly installed machine: the release's archives (updates and security ones too), an
# ordinary user who may use sudo, no service started by a package's installation (there is
# no init in the root), debconf asking nothing, and no package lists yet.
: >"$root/etc/apt/sources.list"
for a in "${archives[@]}"; do
  echo "deb ${a%% *} ${a#* } main" >>"$root/etc/apt/sources.list"
done
[[ -s "$root/etc/apt/sources.list" ]] || echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90answer-yes"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
echo 'debconf debconf/frontend select Noninteractive' | chroot "$root" debconf-set-selections
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
chroot "$root" useradd -m -s /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
chmod 440 "$root/etc/sudoers.d/$user"
rm -rf "$root"/var/lib/apt/lists/*

# The project as checked out, without build trees.
mkdir -p "$root$project"
tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$root$project" -xf -
chroot "$root" chown -R "$user:$user" "$project"

echo "== The blocks, as $user in $project"
start=$SECONDS
status=0
unshare --mount --pid --fork --kill-child --propagation private bash -c '
  set -e
  root=$1; shift
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/run"
  mount -t tmpfs tmpfs "$root/tmp"
  chmod 1777 "$root/tmp"
  exec chroot "$root" "$@"
' _ "$root" runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" LOGNAME="$user" \
  SHELL=/bin/bash LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin \
  bash -euo pipefail -c 'cd "$1" && eval "$2"' _ "$project" "$script" </dev/null >"$work/blocks.log" 2>&1 ||
  status=$?
echo "blocks: $((SECONDS - start)) s"
if [[ "$status" -ne 0 ]]; then
  tail -n 60 "$work/blocks.log" >&2
  fail "the README's Install blocks stopped (exit $status); the whole output is in $work/blocks.log"
fi

# The package stage checks the package that these blocks built, rather than make a third
# Release build: the .deb, and what `cmake --install` puts in place from the same build
# tree, staged inside the root where its paths hold.
handed=${TARVIK_README_PACKAGE_DIR:-$top/build-package-readme}
rm -rf "$handed"
mkdir -p "$handed/install-root"
cp "$root$project"/build-package/tarvik-demo_*.deb "$handed/"
chroot "$root" env DESTDIR=/tmp/install-root cmake --install "$project/build-package" >/dev/null
tar -C "$root/tmp/install-root" -cf - . | tar -C "$handed/install-root" -xf -

# What the section says it leaves behind.
chroot "$root" dpkg-query -W -f='${Status}' tarvik-demo 2>/dev/null | grep -q "install ok installed" ||
  fail "the package tarvik-demo is not installed"
for exe in /usr/bin/TarvikProject /usr/local/bin/TarvikProject; do
  [[ -x "$root$exe" ]] || fail "no $exe"
done
echo "README install: every block ran on a new $suite machine"
