#!/usr/bin/env bash
# The Linux packages as users get them. Needs root: it installs the .deb system-wide and removes
# it again (and any copy of it installed before).
#   1. the .deb: lintian reports no errors; installed with apt, lv2ls lists the plug-in, the
#      JUCE-hosting test loads the installed VST3 and LV2 with their factory presets, the
#      standalone shows its window, ostra --version runs and ostra presets lists the installed
#      presets, the menu entry validates, both man pages render; removed, nothing of it is left;
#   2. the tarball: install.sh puts everything in one user's folders, where the same hosting test
#      finds it, and install.sh --uninstall leaves that home as it found it.
#
#     tests/package/linux.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:?usage: linux.sh BUILD_FOLDER}" && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/package/ostra-tolvane_${version}_amd64.deb"
tarball="$build/package/ostra-tolvane-${version}-linux-x86_64.tar.gz"
uri="https://halden.studio/plugins/ostra-tolvane"
host="$build/OstraHostTests_artefacts/Release/OstraHostTests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }
[ -f "$deb" ] && [ -f "$tarball" ] || fail "build the packages first (tools/package): $deb, $tarball"

# The hosting test, pointed at one installation: ROOT_VST3 ROOT_LV2 OSTRA STATES VST3_PRESETS [FILTER]
hosting() {
    OSTRA_HOST_VST3="$1" OSTRA_HOST_LV2_FOLDER="$2" OSTRA_HOST_CLI="$3" OSTRA_HOST_STATES="$4" OSTRA_HOST_VST3_PRESETS="$5" \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$host" --gtest_filter="${6:-*}" --gtest_brief=1 ||
        fail "the hosting test failed on the plug-ins installed in $1 and $2"
}

step "lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

step "install the .deb"
dpkg-query -W ostra-tolvane >/dev/null 2>&1 && apt-get remove --purge -y -qq ostra-tolvane >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg-query -L ostra-tolvane >"$work/files"

step "what a user of the .deb sees"
lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"
[ "$(ostra --version | head -n 1)" = "ostra $version (Ostra Tolvane)" ] || fail "ostra --version says '$(ostra --version)'"
# ostra names the same presets as the state files installed beside it.
[ "$(ostra presets | wc -l)" -eq "$(ls /usr/share/ostra-tolvane/presets | wc -l)" ] || fail "ostra presets does not list the installed presets"
desktop-file-validate /usr/share/applications/ostra-tolvane.desktop || fail "the menu entry does not validate"
for page in ostra ostra-tolvane; do
    MANWIDTH=80 man -P cat "$page" 2>/dev/null | grep -q "^NAME" || fail "man $page does not render"
done
[ "$(find /usr/share/icons/hicolor -name ostra-tolvane.png | wc -l)" -ge 6 ] || fail "the icons are missing"
presets="/usr/share/vst3/presets/Halden Studio/Ostra Tolvane"
hosting "/usr/lib/vst3/Ostra Tolvane.vst3" /usr/lib/lv2 /usr/bin/ostra /usr/share/ostra-tolvane/presets "$presets"
HOME="$work/app-home" xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 tests/e2e/standalone.py /usr/bin/ostra-tolvane window "$work" ||
    fail "the installed standalone app did not show its window"

step "remove the .deb"
apt-get remove --purge -y -qq ostra-tolvane >/dev/null
while IFS= read -r path; do
    # Shared folders such as /usr/share/man stay; our files and our own folders must go.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *[Oo]stra* ]]; }; then
        fail "$path is left after removing the package"
    fi
done <"$work/files"
lv2ls | grep -qxF "$uri" && fail "lv2ls still lists $uri after removal"

step "the tarball, installed for one user"
home="$work/home"
mkdir -p "$home"
tar -xzf "$tarball" -C "$work"
unpacked="$work/ostra-tolvane-${version}-linux-x86_64"
HOME="$home" XDG_DATA_HOME= "$unpacked/install.sh"
[ "$("$home/.local/bin/ostra" --version | head -n 1)" = "ostra $version (Ostra Tolvane)" ] || fail "the user's ostra does not run"
[ "$("$home/.local/bin/ostra" presets | wc -l)" -eq "$(ls "$home/.local/share/ostra-tolvane/presets" | wc -l)" ] ||
    fail "the user's ostra presets does not list the installed presets"
desktop="$home/.local/share/applications/ostra-tolvane.desktop"
desktop-file-validate "$desktop" || fail "the user's menu entry does not validate"
grep -qxF "Exec=\"$home/.local/bin/ostra-tolvane\"" "$desktop" || fail "the user's menu entry does not name the app: $(grep Exec "$desktop")"
hosting "$home/.vst3/Ostra Tolvane.vst3" "$home/.lv2" "$home/.local/bin/ostra" "$home/.local/share/ostra-tolvane/presets" \
    "$home/.vst3/presets/Halden Studio/Ostra Tolvane" "*Preset*:*LoadsWith*"
HOME="$home" XDG_DATA_HOME= "$unpacked/install.sh" --uninstall
left=$(find "$home" -mindepth 1)
[ -z "$left" ] || fail "install.sh --uninstall left: $left"

echo "PASS: the .deb and the tarball install, work and uninstall cleanly"
