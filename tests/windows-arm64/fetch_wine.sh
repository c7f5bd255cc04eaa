#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Unpacks Debian's arm64 Wine into <folder>/root, for the Windows on Arm64
# tests: wine64:arm64 cannot be installed beside the host's wine64:amd64, so
# apt downloads its packages (apt's arm64 lists, which ./run-tests sets up for
# the arm64 JVM) and dpkg unpacks them, about 27 MB of packages, 222 MB
# unpacked. libc6:arm64 comes with the arm64 JVM.
#   fetch_wine.sh <folder>
set -euo pipefail
folder=$1
packages=(wine64:arm64 libwine:arm64 libunwind8:arm64)
rm -rf "$folder"
mkdir -p "$folder/debs"
# As root, apt would drop to its own user, who may not write here.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
if ! (cd "$folder/debs" && apt-get -q "${sandbox[@]}" download "${packages[@]}"); then
    echo "fetch_wine.sh: apt-get download ${packages[*]} failed (needs the arm64 architecture in apt: dpkg --add-architecture arm64 && apt-get update)" >&2
    exit 1
fi
for deb in "$folder"/debs/*.deb; do
    dpkg-deb -x "$deb" "$folder/root"
done
rm -rf "$folder/debs"
# Debian's wineserver script starts the host's amd64 server, which serves no
# arm64 process: the arm64 one instead.
ln -sf wineserver64 "$folder/root/usr/lib/wine/wineserver"
