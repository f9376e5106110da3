#!/bin/sh
# Installs Ostra Tolvane for the user who runs it, from this unpacked archive:
#   the VST3 into ~/.vst3, the LV2 into ~/.lv2, the VST3 presets into ~/.vst3/presets,
#   ostra-tolvane and ostra into ~/.local/bin, the menu entry, icons, man pages and presets
#   into ~/.local/share.
#     ./install.sh              install (or update)
#     ./install.sh --uninstall  remove everything it installed
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
bin=$HOME/.local/bin

case "${1:-}" in
    "") action=install ;;
    --uninstall) action=uninstall ;;
    *) echo "usage: $0 [--uninstall]" >&2; exit 2 ;;
esac

# What goes where: a folder of this archive, and the folder it is copied into.
places() {
    echo "lib/vst3|$HOME/.vst3"
    echo "lib/lv2|$HOME/.lv2"
    echo "share/vst3/presets|$HOME/.vst3/presets"
    echo "bin|$bin"
    echo "share/applications|$data/applications"
    echo "share/icons|$data/icons"
    echo "share/man|$data/man"
    echo "share/ostra-tolvane|$data/ostra-tolvane"
    echo "share/doc/ostra-tolvane|$data/doc/ostra-tolvane"
}

places | while IFS='|' read -r from to; do
    [ -d "$here/$from" ] || { echo "$0: $here/$from is missing; run this script from the unpacked archive" >&2; exit 1; }
    # Every file and bundle of ours by its path below the folder: a bundle or our own folder is
    # handled whole, anything else file by file, so that nothing of other programs is touched.
    (cd "$here/$from" && find . -mindepth 1 \( -name '*.vst3' -o -name '*.lv2' -o -name 'ostra-tolvane' -o -name 'Ostra Tolvane' \) -prune -print -o -type f -print) |
        while IFS= read -r item; do
            target="$to/${item#./}"
            if [ "$action" = install ]; then
                mkdir -p "$(dirname "$target")"
                rm -rf "$target"
                cp -R "$here/$from/${item#./}" "$target"
            else
                rm -rf "$target"
                # Folders that held only our files go too, up to the home folder.
                folder=$(dirname "$target")
                while [ "$folder" != "$HOME" ] && [ "$folder" != / ] && rmdir "$folder" 2>/dev/null; do
                    folder=$(dirname "$folder")
                done
            fi
        done
done

desktop="$data/applications/ostra-tolvane.desktop"
# Menus find the entry and its icon by themselves; an icon cache the user already has must be
# brought up to date, or it hides the new icon (none is made where there was none).
if [ -f "$data/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
fi
if [ "$action" = install ]; then
    # The menu entry names the program by its full path: ~/.local/bin need not be on PATH.
    sed -i "s|^Exec=ostra-tolvane|Exec=\"$bin/ostra-tolvane\"|" "$desktop"
    echo "Installed Ostra Tolvane for $(id -un): VST3 in ~/.vst3, LV2 in ~/.lv2, the app and ostra in $bin."
    case ":$PATH:" in *":$bin:"*) ;; *) echo "Add $bin to PATH to run ostra by name." ;; esac
else
    echo "Removed Ostra Tolvane from $(id -un)'s folders."
fi
