#!/bin/sh
# The COMMANDS section of ostra(1), for help2man --include: each command's own help, as ostra
# prints it, kept as printed (no filling) with roff's special characters escaped.
#     man-commands.sh OSTRA > commands.h2m
set -eu
ostra=$1
echo "[COMMANDS]"
"$ostra" --help | sed -n 's/^  \([a-z][a-z]*\)  .*/\1/p' | while read -r command; do
    echo ".SS $command"
    echo ".nf"
    "$ostra" help "$command" | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo ".fi"
done
cat <<'END'
[FILES]
.TP
.I /usr/share/ostra-tolvane/presets
the factory presets as state files, for
.BR "ostra render \-\-state" .
[SEE ALSO]
.BR ostra-tolvane (1)
END
