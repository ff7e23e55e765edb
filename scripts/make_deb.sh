#!/usr/bin/env bash
# Builds the Debian package from a finished build folder:
#   /opt/qinghe                the program folder, everything delivered beside the executable
#   /usr/bin/qinghe, qinghe-cli links to the two programs
#   a launcher in the desktop's Office menu, with the program's icon
# Each user's archive lives in ~/.local/share/qinghe (copied from /opt/qinghe at the first start).
# Usage: bash scripts/make_deb.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)
version=$(sed -n 's/^project(qinghe VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/pkg/opt" >/dev/null
app="$stage/pkg/opt/qinghe"
# What a user writes never ships: key settings, photos and backups of the build's own runs.
rm -rf "$app/qinghe.ini" "$app/pic" "$app/backup" "$app"/*.mdb.partial "$app"/*.lock
mkdir -p "$app/backup"
# Marks this copy as installed: each user's data then lives in ~/.local/share/qinghe.
: >"$app/qinghe.installed"
# The delivered database as the sources make it, whatever runs did to the build's copy.
rm -f "$app/persondata.mdb"
"$build/src/qinghe-mkdb" "$root/deliver" "$app/persondata.mdb" >/dev/null
strip --strip-unneeded "$app/qinghe" "$app/qinghe-cli" "$app/qinghe-xlsread"
install -Dm644 "$root/deliver/package/qinghe.desktop" "$stage/pkg/usr/share/applications/qinghe.desktop"
install -Dm644 "$root/deliver/qinghe.png" "$stage/pkg/usr/share/icons/hicolor/256x256/apps/qinghe.png"
install -Dm644 "$root/deliver/package/qinghe-cli.bash-completion" "$stage/pkg/usr/share/bash-completion/completions/qinghe-cli"
mkdir -p "$stage/pkg/usr/bin"
ln -s /opt/qinghe/qinghe "$stage/pkg/usr/bin/qinghe"
ln -s /opt/qinghe/qinghe-cli "$stage/pkg/usr/bin/qinghe-cli"

# The libraries the two programs link to, as Debian names them, plus what they load at run time.
mkdir -p "$stage/shlibs/debian"
printf 'Source: qinghe\n\nPackage: qinghe\nArchitecture: any\n' >"$stage/shlibs/debian/control"
libs=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "$app/qinghe" "$app/qinghe-cli" "$app/qinghe-xlsread" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
extra="fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n, tango-icon-theme, gstreamer1.0-plugins-good, xdg-utils"
size=$(du -sk "$stage/pkg" | cut -f1)

mkdir -p "$stage/pkg/DEBIAN"
cat >"$stage/pkg/DEBIAN/control" <<CONTROL
Package: qinghe
Version: $version
Architecture: $arch
Maintainer: 青禾人事档案管理系统开发组 <qinghe@localhost>
Installed-Size: $size
Depends: $libs, $extra
Section: misc
Priority: optional
Description: 青禾人事档案管理系统 personnel archive
 A desktop personnel archive for one employer: one record per employee with
 photo, contracts, training, certificates, posts, salary, injuries, leave and
 party dues, transfers, resignations and reinstatements, statistics, reminders,
 backup and restore, Excel export and import and printable reports. All data
 lives in one encrypted SQLite file per user (~/.local/share/qinghe).
CONTROL
cat >"$stage/pkg/DEBIAN/postinst" <<'SCRIPT'
#!/bin/sh
set -e
if [ "$1" = configure ]; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q /usr/share/applications || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t /usr/share/icons/hicolor || true
fi
SCRIPT
cp "$stage/pkg/DEBIAN/postinst" "$stage/pkg/DEBIAN/postrm"
sed -i 's/if \[ "\$1" = configure \]; then/if [ "$1" = remove ] || [ "$1" = purge ]; then/' "$stage/pkg/DEBIAN/postrm"
chmod 755 "$stage/pkg/DEBIAN/postinst" "$stage/pkg/DEBIAN/postrm"
find "$stage/pkg/opt" -type d -exec chmod 755 {} +
find "$stage/pkg/opt" -type f -exec chmod go-w {} +

deb="$out/qinghe_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage/pkg" "$deb" >/dev/null
echo "$deb"
