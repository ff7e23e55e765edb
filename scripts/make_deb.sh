#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, laid out as the
# distribution lays out its own programs:
#   /usr/lib/qinghe            the three programs and the marker naming the delivered folder
#   /usr/share/qinghe          the delivered files: empty archive, templates, help, region codes
#   /usr/bin/qinghe, qinghe-cli links to the programs
#   /usr/share/doc/qinghe      copyright and changelog, a short quick start in Chinese
#   /usr/share/man/man1        a manual page for each program (English; Chinese under zh_CN)
#   /usr/share/metainfo        the AppStream description; a launcher in the Office menu
# Each user's archive lives in ~/.local/share/qinghe (filled from /usr/share/qinghe at the first start).
# Usage: bash scripts/make_deb.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)
version=$(sed -n 's/^project(qinghe VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$root/deliver/package/changelog" | head -1)
changed=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$root/deliver/package/changelog" | head -1)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg="$stage/pkg"
umask 022

cmake --install "$build" --prefix "$stage/installed" >/dev/null
staged="$stage/installed/qinghe"
lib="$pkg/usr/lib/qinghe"
share="$pkg/usr/share/qinghe"
mkdir -p "$lib" "$share" "$pkg/usr/bin"
for program in qinghe qinghe-cli qinghe-xlsread; do
  install -m755 "$staged/$program" "$lib/$program"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$lib/$program"
done
# The marker makes the copy an installed one (each user's data then lives in
# ~/.local/share/qinghe) and names where the delivered files are.
echo /usr/share/qinghe >"$lib/qinghe.installed"
ln -s ../lib/qinghe/qinghe "$pkg/usr/bin/qinghe"
ln -s ../lib/qinghe/qinghe-cli "$pkg/usr/bin/qinghe-cli"

# The delivered files; what a user writes (key settings, photos, backups) never ships.
(cd "$staged" && find . -type f ! -name 'qinghe' ! -name 'qinghe-cli' ! -name 'qinghe-xlsread' \
   ! -name 'qinghe.ini' ! -name '*.partial' ! -name '*.lock' ! -path './pic/*' ! -path './backup/*' -print0) |
  while IFS= read -r -d '' file; do install -Dm644 "$staged/$file" "$share/$file"; done
# The delivered database as the sources make it, whatever runs did to the build's copy.
rm -f "$share/persondata.mdb"
"$build/src/qinghe-mkdb" "$root/deliver" "$share/persondata.mdb" >/dev/null
chmod 644 "$share/persondata.mdb"

install -Dm644 "$root/deliver/package/qinghe.desktop" "$pkg/usr/share/applications/qinghe.desktop"
install -Dm644 "$root/deliver/package/qinghe.metainfo.xml" "$pkg/usr/share/metainfo/cn.qinghe.qinghe.metainfo.xml"
install -Dm644 "$root/deliver/qinghe.png" "$pkg/usr/share/icons/hicolor/256x256/apps/qinghe.png"
install -Dm644 "$root/deliver/package/qinghe-cli.bash-completion" "$pkg/usr/share/bash-completion/completions/qinghe-cli"
install -Dm644 "$root/deliver/package/copyright" "$pkg/usr/share/doc/qinghe/copyright"
install -Dm644 "$root/deliver/package/README.zh_CN" "$pkg/usr/share/doc/qinghe/README.zh_CN"
install -Dm644 "$root/deliver/package/lintian-overrides" "$pkg/usr/share/lintian/overrides/qinghe"
gzip -9n <"$root/deliver/package/changelog" >"$stage/changelog.gz"
install -Dm644 "$stage/changelog.gz" "$pkg/usr/share/doc/qinghe/changelog.gz"
python3 "$root/scripts/make_manpages.py" "$lib" "$stage/man" "$version" "$(date -u -d "$changed" +%Y-%m-%d)"
# English pages are the default ones; the Chinese pages are those of zh_CN.
for page in qinghe qinghe-cli; do
  for lang in "" zh_CN; do
    gzip -9n <"$stage/man/${lang:+$lang/}$page.1" >"$stage/man/$page.$lang.1.gz"
    install -Dm644 "$stage/man/$page.$lang.1.gz" "$pkg/usr/share/man/${lang:+$lang/}man1/$page.1.gz"
  done
done

# The libraries the programs link to, as Debian names them, plus what they load at run time.
mkdir -p "$stage/shlibs/debian"
printf 'Source: qinghe\n\nPackage: qinghe\nArchitecture: any\n' >"$stage/shlibs/debian/control"
libs=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "$lib/qinghe" "$lib/qinghe-cli" "$lib/qinghe-xlsread" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# WenQuanYi Micro Hei draws every ideograph with a glyph of its own, so its
# PDFs name the characters printed with nothing to mend; any other Chinese
# font the desktop has works beside it.
extra="fonts-wqy-microhei, qt6-translations-l10n, tango-icon-theme, gstreamer1.0-plugins-good, xdg-utils"
size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)

mkdir -p "$pkg/DEBIAN"
cat >"$pkg/DEBIAN/control" <<CONTROL
Package: qinghe
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $libs, $extra
Section: misc
Priority: optional
Description: personnel archive of one employer (青禾人事档案管理系统)
 A desktop personnel archive for one employer: one record per employee with
 photo, contracts, training, certificates, posts, salary, injuries, leave and
 party dues, transfers, resignations and reinstatements, statistics, reminders,
 backup and restore, Excel export and import and printable reports. All data
 lives in one encrypted SQLite file per user (~/.local/share/qinghe).
CONTROL
(cd "$pkg" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
find "$pkg" -type d -exec chmod 755 {} +

deb="$out/qinghe_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
echo "$deb"
