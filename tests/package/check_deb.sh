#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds:
# programs and delivered files where Debian puts them, the launcher in the
# Office menu with its icon, the command line on the PATH, manual pages, the
# declared dependencies and no user data; then lets the distribution's own
# checkers (lintian, desktop-file-validate, appstreamcli) judge it.
# The package is built as a user would: `--target deb` from a fresh configure
# of the sources, with a home of its own that nothing may write into.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export HOME="$out/home"
mkdir -p "$HOME"
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || fail "the fresh configure failed"
cmake --build "$out/build" --parallel "$(nproc)" --target deb >"$out/deb.log" 2>&1 || { tail -20 "$out/deb.log" >&2; fail "the deb target failed from a fresh configure"; }
deb=$(ls "$out"/build/qinghe_*.deb)
[ -z "$(ls -A "$HOME")" ] || fail "building the package wrote into HOME: $(ls -A "$HOME")"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
has() { grep -qx "./$1" <<<"$files" || fail "the package lacks $1"; }
for f in usr/lib/qinghe/qinghe usr/lib/qinghe/qinghe-cli usr/lib/qinghe/qinghe-xlsread usr/lib/qinghe/qinghe.installed \
         usr/share/qinghe/persondata.mdb usr/share/qinghe/regioncode.dat usr/share/qinghe/background.jpg \
         usr/share/qinghe/qinghe.png usr/share/qinghe/help/index.html "usr/share/qinghe/人事资料导入模板.xls" \
         usr/share/qinghe/report/baseinfo.rmf usr/share/applications/qinghe.desktop \
         usr/share/metainfo/cn.qinghe.qinghe.metainfo.xml usr/share/doc/qinghe/copyright usr/share/doc/qinghe/changelog.gz \
         usr/share/man/man1/qinghe.1.gz usr/share/man/man1/qinghe-cli.1.gz usr/share/doc/qinghe/README.zh_CN \
         usr/share/man/zh_CN/man1/qinghe.1.gz usr/share/man/zh_CN/man1/qinghe-cli.1.gz \
         usr/share/icons/hicolor/256x256/apps/qinghe.png usr/bin/qinghe usr/bin/qinghe-cli \
         usr/share/bash-completion/completions/qinghe-cli; do
  has "$f"
done
for img in $(grep -o 'src="img/[^"]*"' "$root/deliver/help/index.html" | sed 's/src="//; s/"$//' | sort -u); do
  has "usr/share/qinghe/help/$img"
done
if grep -Eq '^\./opt/' <<<"$files"; then fail "files under /opt"; fi
if grep -Eq '^\./usr/(lib|share)/qinghe/(qinghe\.ini|pic/|backup/)' <<<"$files"; then fail "user data in the package"; fi
dpkg-deb -c "$deb" | grep -q 'usr/bin/qinghe-cli -> ../lib/qinghe/qinghe-cli' || fail "qinghe-cli is not linked into /usr/bin"
control=$(dpkg-deb -f "$deb")
for dep in libsqlcipher0 libqt6widgets6 libfreexl1 libminizip1 fonts-wqy-microhei; do
  grep -q "^Depends:.*$dep" <<<"$control" || fail "Depends lacks $dep"
done
tmp=$(mktemp -d)
dpkg-deb -x "$deb" "$tmp"
grep -qx /usr/share/qinghe "$tmp/usr/lib/qinghe/qinghe.installed" || fail "the marker does not name /usr/share/qinghe"
# The extracted tree stands in for the installed one: its marker names the delivered folder there.
echo "$tmp/usr/share/qinghe" >"$tmp/usr/lib/qinghe/qinghe.installed"
desktop="$tmp/usr/share/applications/qinghe.desktop"
grep -q '^Categories=Office;' "$desktop" || fail "the launcher is not in the Office menu"
grep -q '^Exec=qinghe$' "$desktop" || fail "the launcher does not start the program"
grep -q '^Icon=qinghe$' "$desktop" || fail "the launcher has no icon"
# The packaged database opens under the default key and holds the delivered operator.
echo 888 | QINGHE_DATA_DIR="$tmp/data" "$tmp/usr/lib/qinghe/qinghe-cli" check --operator 管理员 >/dev/null \
  || fail "the packaged archive does not pass its check"
[ -f "$tmp/data/persondata.mdb" ] || fail "the data folder did not get the delivered database"
# The marker, not the folder's permissions, sends an installed copy's data to the user's folder
# (root may write the program folders, yet its archive still lives in its home).
echo 888 | HOME="$tmp/home" XDG_DATA_HOME= "$tmp/usr/lib/qinghe/qinghe-cli" check --operator 管理员 >/dev/null \
  || fail "the installed copy does not open its user's archive"
[ -f "$tmp/home/.local/share/qinghe/persondata.mdb" ] || fail "the installed copy did not fill the user's data folder"
[ -f "$tmp/home/.local/share/qinghe/report/baseinfo.rmf" ] || fail "the user's data folder lacks the report templates"
# Also as root, a key change or a backup works on the user's own archive: the delivered files stay as packaged.
before=$(md5sum "$tmp/usr/share/qinghe/persondata.mdb")
printf '888\nnew-key-1\nnew-key-1\n' | HOME="$tmp/home" XDG_DATA_HOME= "$tmp/usr/lib/qinghe/qinghe-cli" rekey --operator 管理员 >/dev/null \
  || fail "rekey of the user's archive failed"
[ "$(md5sum "$tmp/usr/share/qinghe/persondata.mdb")" = "$before" ] || fail "rekey changed the delivered archive"
[ ! -e "$tmp/usr/share/qinghe/qinghe.ini" ] && [ ! -e "$tmp/usr/lib/qinghe/qinghe.ini" ] || fail "a setting was written beside the program"
[ -f "$tmp/home/.local/share/qinghe/qinghe.ini" ] || fail "the new key is not in the user's data folder"
# The manual pages read without a complaint of the formatter: the English ones
# under the C locale, the Chinese ones in UTF-8; man finds each by its locale.
man_tree="$tmp/usr/share/man"
for page in qinghe qinghe-cli; do
  warnings=$(LC_ALL=C man --warnings -l "$man_tree/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the English manual page of $page under the C locale: $warnings"
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_tree/zh_CN/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the Chinese manual page of $page: $warnings"
  # (man-db looks into the locale's folder of a MANPATH tree, as of /usr/share/man.)
  env -u LC_ALL LANG=C MANPATH="$man_tree" man "$page" 2>/dev/null | grep -q '^DESCRIPTION' \
    || fail "man $page under the C locale is not the English page"
  env -u LC_ALL LANG=C.UTF-8 MANPATH="$man_tree" man -L zh_CN "$page" 2>/dev/null | grep -q '^名称' \
    || fail "man -L zh_CN $page is not the Chinese page"
done
env -u LC_ALL LANG=C MANPATH="$man_tree" man qinghe 2>/dev/null | grep -q '^FIRST LOGIN' || fail "qinghe(1) does not give the first login"
cli_page=$(LC_ALL=C man -l "$man_tree/man1/qinghe-cli.1.gz" 2>/dev/null)
cli_page_zh=$(LC_ALL=C.UTF-8 man -l "$man_tree/zh_CN/man1/qinghe-cli.1.gz" 2>/dev/null)
for sub in $("$tmp/usr/lib/qinghe/qinghe-cli" help | sed -n 's/^  qinghe-cli \([a-z]*\).*/\1/p'); do
  grep -q "qinghe-cli $sub" <<<"$cli_page" || fail "the English manual page lacks the subcommand $sub"
  grep -q "qinghe-cli $sub" <<<"$cli_page_zh" || fail "the Chinese manual page lacks the subcommand $sub"
done
grep -q '^EXIT STATUS' <<<"$cli_page" && grep -q '^EXAMPLES' <<<"$cli_page" || fail "the English page lacks the exit status or the examples"
grep -q '退出码' <<<"$cli_page_zh" && grep -q '示例' <<<"$cli_page_zh" && grep -q '说明：' <<<"$cli_page_zh" \
  || fail "the Chinese page lacks the exit codes, the examples or what a subcommand does"
# The distribution's checkers: no error and no warning (an override only where its file says why).
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$tmp/usr/share/metainfo/cn.qinghe.qinghe.metainfo.xml" >/dev/null || fail "appstreamcli validate"
verdict=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$verdict" ] || fail "lintian: $verdict"
rm -rf "$tmp"
[ -z "$(ls -A "$HOME")" ] || fail "the checks wrote into HOME: $(ls -A "$HOME")"
echo "ok $(basename "$deb") $(du -k "$deb" | cut -f1) KB"
