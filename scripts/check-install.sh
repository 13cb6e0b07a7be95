#!/usr/bin/env bash
# What a desktop and a packager look at: installs the built programs into a temporary
# prefix and checks the desktop entry, the AppStream metadata, the file types, the manual
# pages, the completion and the versions; then builds the Debian package, unpacks it into a
# throw-away root and runs its kalmio-cli. As root under CI the package is also installed
# with apt-get and both programs are run from /usr/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
id=org.kalmio.Kalmio
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

cmake --build "$build" --target kalmio kalmio-cli kalmio-sim manual_pages debian_changelog >/dev/null
cmake --install "$build" --prefix "$work/usr" >/dev/null
usr=$work/usr
for f in bin/kalmio bin/kalmio-cli bin/kalmio-sim \
  share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
  share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
  share/mime/packages/$id.xml share/metainfo/$id.metainfo.xml \
  share/man/man1/kalmio.1.gz share/man/man1/kalmio-cli.1.gz share/man/man1/kalmio-sim.1.gz \
  share/bash-completion/completions/kalmio-cli share/kalmio/help/kalmioEnglish.html \
  share/doc/kalmio/copyright share/doc/kalmio/changelog.gz; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "AppStream metadata"; }
xmllint --noout "$usr/share/mime/packages/$id.xml" || fail "MIME package"
# The shared-mime-info database takes the package and maps the file names to the types.
mkdir -p "$work/mime/packages" && cp "$usr/share/mime/packages/$id.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -q 'application/x-kalmio-measurements:\*\.mes' "$work/mime/globs2" || fail ".mes not mapped"
grep -q 'application/x-kalmio-calibration:\*\.cal' "$work/mime/globs2" || fail ".cal not mapped"

for page in kalmio kalmio-cli kalmio-sim; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$usr/share/man/man1/$page.1.gz" \
    >"$work/$page.txt" 2>"$work/$page.err" || fail "man -l $page"
  [ ! -s "$work/$page.err" ] || { cat "$work/$page.err" >&2; fail "man $page warns"; }
  grep -q -- "--help" "$work/$page.txt" || fail "$page(1) holds no help text"
done
grep -q "^ *EVALUATE" "$work/kalmio-cli.txt" || fail "kalmio-cli(1) has no section per command"

# Completion: commands, instrument names and options from the installed program's help.
bash -n "$usr/share/bash-completion/completions/kalmio-cli" || fail "completion syntax"
complete_words() {
  PATH="$usr/bin:$PATH" bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kalmio_cli; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$usr/share/bash-completion/completions/kalmio-cli" "$@"
}
grep -qx evaluate <<<"$(complete_words kalmio-cli ev)" || fail "completion: commands"
grep -qx kora2-qx <<<"$(complete_words kalmio-cli transfer kora)" || fail "completion: instruments"
grep -qx -- --pdf <<<"$(complete_words kalmio-cli export --p)" || fail "completion: options"

[ "$("$usr/bin/kalmio-cli" --version)" = "kalmio-cli $version" ] || fail "kalmio-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/kalmio" --version)" = "kalmio $version" ] || fail "kalmio --version"
[ "$("$usr/bin/kalmio-sim" --version)" = "kalmio-sim $version" ] || fail "kalmio-sim --version"

# The package, unpacked into a throw-away root, evaluates as the built program does.
deb=$(bash scripts/package.sh "$build" | tail -n 1)
[ -f "$deb" ] || fail "no package"
dpkg -x "$deb" "$work/root"
sample=tests/data/evaluate/mes_header
"$work/root/usr/bin/kalmio-cli" evaluate "$sample.in" >"$work/evaluate.out" || fail "packaged kalmio-cli"
cmp -s "$work/evaluate.out" "$sample.out" || fail "packaged kalmio-cli evaluates differently"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null || fail "apt-get install"
  /usr/bin/kalmio-cli evaluate "$sample.in" | cmp -s - "$sample.out" || fail "installed kalmio-cli"
  cp "$sample.in" "$work/sample.mes"
  status=0
  KALMIO_HOME="$work/home" QT_QPA_PLATFORM=offscreen timeout 10 /usr/bin/kalmio "$work/sample.mes" \
    >"$work/kalmio.log" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { cat "$work/kalmio.log" >&2; fail "installed kalmio ended with $status"; }
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kalmio >/dev/null
fi
echo "check-install: all clean ($deb)"
