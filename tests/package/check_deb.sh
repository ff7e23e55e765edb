#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds:
# the program folder, the launcher in the Office menu with its icon, the
# command line on the PATH, the declared dependencies, and no user data.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
deb=$(bash "$root/scripts/make_deb.sh" "$build" "$out")
fail() { echo "FAIL: $*" >&2; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
has() { grep -qx "./$1" <<<"$files" || fail "the package lacks $1"; }
for f in opt/qinghe/qinghe opt/qinghe/qinghe-cli opt/qinghe/qinghe-xlsread opt/qinghe/persondata.mdb opt/qinghe/regioncode.dat \
         opt/qinghe/background.jpg opt/qinghe/qinghe.png opt/qinghe/help/index.html "opt/qinghe/人事资料导入模板.xls" \
         opt/qinghe/report/baseinfo.rmf usr/share/applications/qinghe.desktop \
         usr/share/icons/hicolor/256x256/apps/qinghe.png usr/bin/qinghe usr/bin/qinghe-cli \
         usr/share/bash-completion/completions/qinghe-cli; do
  has "$f"
done
for img in $(grep -o 'src="img/[^"]*"' "$root/deliver/help/index.html" | sed 's/src="//; s/"$//' | sort -u); do
  has "opt/qinghe/help/$img"
done
if grep -Eq '^\./opt/qinghe/(qinghe\.ini|pic/|backup/.+)' <<<"$files"; then fail "user data in the package"; fi
dpkg-deb -c "$deb" | grep -q 'usr/bin/qinghe-cli -> /opt/qinghe/qinghe-cli' || fail "qinghe-cli is not linked into /usr/bin"
control=$(dpkg-deb -f "$deb")
for dep in libsqlcipher0 libqt6widgets6 libfreexl1 libminizip1 fonts-wqy-microhei; do
  grep -q "^Depends:.*$dep" <<<"$control" || fail "Depends lacks $dep"
done
tmp=$(mktemp -d)
dpkg-deb -x "$deb" "$tmp"
desktop="$tmp/usr/share/applications/qinghe.desktop"
grep -q '^Categories=Office;' "$desktop" || fail "the launcher is not in the Office menu"
grep -q '^Exec=/opt/qinghe/qinghe$' "$desktop" || fail "the launcher does not start the program"
grep -q '^Icon=qinghe$' "$desktop" || fail "the launcher has no icon"
# The packaged database opens under the default key and holds the delivered operator.
echo 888 | QINGHE_DATA_DIR="$tmp/data" "$tmp/opt/qinghe/qinghe-cli" check --operator 管理员 >/dev/null \
  || fail "the packaged archive does not pass its check"
[ -f "$tmp/data/persondata.mdb" ] || fail "the data folder did not get the delivered database"
# The marker, not the folder's permissions, sends an installed copy's data to the user's folder
# (root may write /opt, yet its archive still lives in its home).
[ -f "$tmp/opt/qinghe/qinghe.installed" ] || fail "the package lacks its installed-copy marker"
echo 888 | HOME="$tmp/home" XDG_DATA_HOME= "$tmp/opt/qinghe/qinghe-cli" check --operator 管理员 >/dev/null \
  || fail "the installed copy does not open its user's archive"
[ -f "$tmp/home/.local/share/qinghe/persondata.mdb" ] || fail "the installed copy did not fill the user's data folder"
rm -rf "$tmp"
echo "ok $(basename "$deb") $(du -k "$deb" | cut -f1) KB"
