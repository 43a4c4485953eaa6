#!/usr/bin/env bash
# Installs a build as `cmake --install` does for a user, into a staging folder, and checks
# that the program, its menu entry, its icons, its AppStream metadata and its manual page land
# where a Linux desktop looks for them, and that desktop-file-validate and
# `appstreamcli validate --no-net` accept the installed files.
# usage: tst_install.sh BUILD_DIR APP_ID   (exit 77: a validator is not installed; scripts/setup installs them)
set -euo pipefail
build=$1 id=$2

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_file() { [ -f "$root/$1" ] || fail "not installed: /usr/$1"; }

expect_file bin/plovi-notes
[ -x "$root/bin/plovi-notes" ] || fail "/usr/bin/plovi-notes is not executable"
expect_file "share/applications/$id.desktop"
expect_file "share/metainfo/$id.metainfo.xml"
expect_file "share/icons/hicolor/scalable/apps/$id.svg"
expect_file share/man/man1/plovi-notes.1.gz
expect_file share/doc/plovi-notes/copyright

# Each PNG is square at the size its folder names (width and height from the PNG header).
for size in 16 22 24 32 48 64 128 256 512; do
  png=share/icons/hicolor/${size}x${size}/apps/$id.png
  expect_file "$png"
  [ -f "$root/$png" ] || continue
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$root/$png")
  width=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )) height=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x$height"
done

desktop=$root/share/applications/$id.desktop
if [ -f "$desktop" ]; then
  echo "desktop-file-validate:"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
  for line in "Exec=plovi-notes" "Icon=$id" "Name[ru]=" "Name[zh_CN]=" "Comment[ru]=" "Comment[zh_CN]="; do
    grep -q "^$(printf '%s' "$line" | sed 's/[][]/\\&/g')" "$desktop" || fail "$id.desktop has no $line"
  done
fi

metainfo=$root/share/metainfo/$id.metainfo.xml
if [ -f "$metainfo" ]; then
  echo "appstreamcli validate --no-net:"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $id.metainfo.xml"
  for pattern in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
                 '<release version="1.0"' '<content_rating type="oars-1.1"' \
                 '<lang>en</lang>' '<lang>ru</lang>' '<lang>zh_CN</lang>' '<description>' \
                 '<binary>plovi-notes</binary>'; do
    grep -qF "$pattern" "$metainfo" || fail "$id.metainfo.xml has no $pattern"
  done
fi

[ "$failures" -eq 0 ] || { echo "tst_install: $failures failed"; exit 1; }
echo "tst_install: everything installed in place and valid"
