#!/usr/bin/env bash
# The arm64 packages as users get them, checked on this x86-64 machine: what cannot be installed
# here is unpacked, and what runs, runs under qemu-user.
#   1. the .deb: lintian reports no errors or warnings; its dependencies are the arm64 packages
#      dpkg-shlibdeps found; it holds exactly the files of the amd64 .deb (the VST3's aarch64-linux
#      folder for x86_64-linux), and every ELF file in it is AArch64; unpacked, its ostra runs and
#      lists the presets beside it, the JUCE-hosting test (arm64) loads its VST3 and LV2 with their
#      factory presets, the menu entry validates and both man pages render;
#   2. the tarball: the same files as the amd64 one; install.sh puts them in one user's folders,
#      where ostra runs and the hosting test finds the plug-ins, and --uninstall leaves that home
#      as it found it.
#
#     tests/package/arm64.sh ARM64_BUILD_FOLDER AMD64_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:?usage: arm64.sh ARM64_BUILD_FOLDER AMD64_BUILD_FOLDER}" && pwd)
native=$(cd "${2:?usage: arm64.sh ARM64_BUILD_FOLDER AMD64_BUILD_FOLDER}" && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/package/ostra-tolvane_${version}_arm64.deb"
tarball="$build/package/ostra-tolvane-${version}-linux-aarch64.tar.gz"
native_deb="$native/package/ostra-tolvane_${version}_amd64.deb"
native_tarball="$native/package/ostra-tolvane-${version}-linux-x86_64.tar.gz"
host="$build/OstraHostTests_artefacts/Release/OstraHostTests"
qemu=/usr/bin/qemu-aarch64-static
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }
for file in "$deb" "$tarball" "$native_deb" "$native_tarball"; do
    [ -f "$file" ] || fail "build the packages first (tools/package): $file"
done

# A script that runs an arm64 program under qemu, for what starts one by its path.
emulated() {
    printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$qemu" "$1" >"$2"
    chmod +x "$2"
}

# The arm64 hosting test on one installation: ROOT_VST3 ROOT_LV2 OSTRA STATES VST3_PRESETS
hosting() {
    emulated "$3" "$work/ostra-for-host"
    OSTRA_HOST_VST3="$1" OSTRA_HOST_LV2_FOLDER="$2" OSTRA_HOST_CLI="$work/ostra-for-host" OSTRA_HOST_STATES="$4" OSTRA_HOST_VST3_PRESETS="$5" \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$qemu" "$host" --gtest_filter="*Preset*:*LoadsWith*" --gtest_brief=1 ||
        fail "the hosting test failed on the plug-ins in $1 and $2"
}

# The files a package holds, with the x86-64 VST3 folder named as the arm64 one.
listing() {
    sed 's|x86_64-linux|aarch64-linux|' | LC_ALL=C sort
}

step "lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

step "the .deb's control data"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "the .deb is for $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | xargs); do
    dpkg-query -W -f='${Status}' "$package:arm64" 2>/dev/null | grep -q "install ok installed" ||
        fail "the .deb depends on $package, which is not an arm64 library of this build: $depends"
done
echo "Depends: $depends"

step "the .deb holds the amd64 one's files, AArch64 binaries only"
dpkg-deb --fsys-tarfile "$deb" | tar -t | listing >"$work/arm64-files"
dpkg-deb --fsys-tarfile "$native_deb" | tar -t | listing >"$work/amd64-files"
diff -u "$work/amd64-files" "$work/arm64-files" || fail "the arm64 .deb's files differ from the amd64 .deb's (above)"
root="$work/root"
dpkg-deb -x "$deb" "$root"
elves=0
while IFS= read -r -d '' path; do
    description=$(file -b "$path")
    [[ "$description" == ELF* ]] || continue
    [[ "$description" == *"ARM aarch64"* ]] || fail "${path#"$root"} is not an AArch64 binary: $description"
    elves=$((elves + 1))
done < <(find "$root" -type f -print0)
[ "$elves" -eq 4 ] || fail "$elves ELF files in the .deb, not the app, ostra and the two plug-ins"
echo "$(wc -l <"$work/arm64-files") entries, as in the amd64 .deb; $elves ELF files, all AArch64"

step "the unpacked .deb at work"
[ "$("$qemu" "$root/usr/bin/ostra" --version | head -n 1)" = "ostra $version (Ostra Tolvane)" ] || fail "ostra --version does not run"
[ "$("$qemu" "$root/usr/bin/ostra" presets | wc -l)" -eq "$(ls "$root/usr/share/ostra-tolvane/presets" | wc -l)" ] ||
    fail "ostra presets does not list the packaged presets"
desktop-file-validate "$root/usr/share/applications/ostra-tolvane.desktop" || fail "the menu entry does not validate"
for page in ostra ostra-tolvane; do
    MANWIDTH=80 man -l -P cat "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" || fail "man $page does not render"
done
hosting "$root/usr/lib/vst3/Ostra Tolvane.vst3" "$root/usr/lib/lv2" "$root/usr/bin/ostra" "$root/usr/share/ostra-tolvane/presets" \
    "$root/usr/share/vst3/presets/Halden Studio/Ostra Tolvane"

step "the tarball, installed for one user"
tar -tzf "$tarball" | sed "s|^ostra-tolvane-$version-linux-aarch64|TOP|" | listing >"$work/arm64-archive"
tar -tzf "$native_tarball" | sed "s|^ostra-tolvane-$version-linux-x86_64|TOP|" | listing >"$work/amd64-archive"
diff -u "$work/amd64-archive" "$work/arm64-archive" || fail "the arm64 tarball's files differ from the x86-64 one's (above)"
home="$work/home"
mkdir -p "$home"
tar -xzf "$tarball" -C "$work"
unpacked="$work/ostra-tolvane-${version}-linux-aarch64"
HOME="$home" XDG_DATA_HOME= "$unpacked/install.sh"
[ "$("$qemu" "$home/.local/bin/ostra" --version | head -n 1)" = "ostra $version (Ostra Tolvane)" ] || fail "the user's ostra does not run"
hosting "$home/.vst3/Ostra Tolvane.vst3" "$home/.lv2" "$home/.local/bin/ostra" "$home/.local/share/ostra-tolvane/presets" \
    "$home/.vst3/presets/Halden Studio/Ostra Tolvane"
HOME="$home" XDG_DATA_HOME= "$unpacked/install.sh" --uninstall
left=$(find "$home" -mindepth 1)
[ -z "$left" ] || fail "install.sh --uninstall left: $left"

echo "PASS: the arm64 .deb and tarball hold what the amd64 ones hold, for AArch64, and work under qemu"
