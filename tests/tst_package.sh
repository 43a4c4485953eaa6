#!/usr/bin/env bash
# Builds the Debian package from an existing build (cpack installs that build into its own
# staging folder; nothing is compiled again) and checks what it holds: the program, the menu
# entry, the icons, the AppStream metadata and the documents; that dpkg-shlibdeps found the
# libraries; and that lintian reports no error (E:) on it.
# usage: tst_package.sh BUILD_DIR APP_ID   (exit 77: a packaging tool is not installed; scripts/setup installs them)
set -euo pipefail
build=$1 id=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || { cat "$out/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for path in ./usr/bin/plovi-notes \
            "./usr/share/applications/$id.desktop" \
            "./usr/share/metainfo/$id.metainfo.xml" \
            "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "./usr/share/icons/hicolor/48x48/apps/$id.png" \
            "./usr/share/icons/hicolor/256x256/apps/$id.png" \
            ./usr/share/man/man1/plovi-notes.1.gz \
            ./usr/share/doc/plovi-notes/copyright \
            ./usr/share/doc/plovi-notes/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# Libraries from dpkg-shlibdeps, and what Qt loads at run time from the package's own list.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libqt6core6 libqt6quick6 libsqlite3-0 qml6-module-qtquick-dialogs; do
  grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package"
done

echo "lintian:"
lintian_rc=0
lintian_out=$(lintian --tag-display-limit 0 --display-info "$deb" 2>&1) || lintian_rc=$?
[ -n "$lintian_out" ] && printf '%s\n' "$lintian_out" || echo "(no tags)"
# Exit 1 means errors were found, 2 that lintian itself failed.
[ "$lintian_rc" -le 1 ] || fail "lintian did not run through (exit $lintian_rc)"
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi

[ "$failures" -eq 0 ] || { echo "tst_package: $failures failed"; exit 1; }
echo "tst_package: the package holds everything and lintian reports no errors"
