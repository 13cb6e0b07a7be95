#!/bin/sh
# Brings translations/kalmio_de.ts up to date with the texts of the window program: new texts
# come in unfinished, texts gone from the sources are dropped. Translate the unfinished ones
# (linguist, or any editor) and commit the .ts; the build compiles it.
set -eu
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-$(command -v lupdate6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
exec "$LUPDATE" -locations none -no-obsolete -source-language en -target-language de src/gui -ts translations/kalmio_de.ts "$@"
