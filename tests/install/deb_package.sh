#!/usr/bin/env bash
# cpack -G DEB: the package's dependencies come from dpkg-shlibdeps, its files sit under /usr, and the
# program runs from the unpacked package (dpkg -x) with a fresh home.
# Usage: deb_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "deb_package: $*" >&2
  exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/out" -maxdepth 1 -name 'glyphora_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no glyphora_*.deb in $(ls "$work/out")"
echo "deb_package: $(basename "$deb"), $(($(stat -c %s "$deb") / 1024 / 1024)) MiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "deb_package: Depends: $depends"
# What dpkg-shlibdeps found in the program's ELF files, and what it cannot see.
for want in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libpython3.11 libfreetype6 libharfbuzz0b libfontconfig1 \
  fonts-arphic-uming unicode-data; do
  echo "$depends" | grep -Eq "(^|, )$want( |,|$)" || fail "Depends lacks $want"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/glyphora ./usr/lib/glyphora/modules/glyphora-designer.so ./usr/share/glyphora/data/chardata.sqlite3 \
  ./usr/share/applications/org.glyphora.Glyphora.desktop ./usr/share/metainfo/org.glyphora.Glyphora.metainfo.xml; do
  echo "$contents" | grep -qx "$f" || fail "$f is not in the package"
done
[ "$(echo "$contents" | grep -c '^\./usr/bin/.')" = 1 ] || fail "more than the program in /usr/bin"

dpkg -x "$deb" "$work/root"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
fresh() {
  env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" "$@"
}
version=$(dpkg-deb -f "$deb" Version)
[ "$(fresh "$work/root/usr/bin/glyphora" --version)" = "glyphora $version" ] || fail "--version"
fresh "$work/root/usr/bin/glyphora" render 福 -o "$work/fu.png" || fail "render from the package"
file "$work/fu.png" | grep -q 'PNG image data' || fail "render wrote no PNG"
fresh "$work/root/usr/bin/glyphora" translate dog | grep -q '^狗' || fail "translate from the package"
if find "$work/home" -name 'chardata*.sqlite3' | grep -q .; then fail "the character data was built again"; fi
echo "deb_package: ok"
