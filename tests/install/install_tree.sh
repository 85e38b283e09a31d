#!/usr/bin/env bash
# cmake --install into a scratch prefix, checked as a packager would (the tree, the desktop entry, the
# metadata, the MIME type, the manual page, the completion), then the tree is moved elsewhere and used
# from there by a new account: render, a document, translate and pinyin, and the designer's first
# picture, without the character data being built again.
# Usage: install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install_tree: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
p=$work/first

[ "$(ls -A "$p/bin")" = glyphora ] || fail "bin/ holds: $(ls -A "$p/bin" | tr '\n' ' ')"
for f in \
  lib/glyphora/modules/glyphora-designer.so lib/glyphora/modules/glyphora-render.so \
  lib/glyphora/modules/glyphora-docs.so lib/glyphora/modules/glyphora-outline.so \
  lib/glyphora/modules/glyphora-gl3d.so lib/glyphora/modules/glyphora-batch.so \
  lib/glyphora/modules/glyphora-cut.so lib/glyphora/modules/glyphora-solid.so \
  share/glyphora/gui.co share/glyphora/crypto.co share/glyphora/glyphora-fonts.conf \
  share/glyphora/Libs/unihan_data.py share/glyphora/Libs/startup_look.txt \
  share/glyphora/data/chardata.sqlite3 share/glyphora/help/index.html \
  share/glyphora/presets/02-gold-gradient.json share/glyphora/presets/rice-paper.png \
  share/applications/org.glyphora.Glyphora.desktop \
  share/icons/hicolor/scalable/apps/org.glyphora.Glyphora.svg \
  share/icons/hicolor/16x16/apps/org.glyphora.Glyphora.png \
  share/icons/hicolor/256x256/apps/org.glyphora.Glyphora.png \
  share/metainfo/org.glyphora.Glyphora.metainfo.xml share/mime/packages/org.glyphora.Glyphora.xml \
  share/man/man1/glyphora.1 share/bash-completion/completions/glyphora share/doc/glyphora/LICENSE; do
  [ -s "$p/$f" ] || fail "$f is missing"
done
# Nothing of the tests, the benchmarks, the build tools or compiled scripts.
stray=$(find "$p" \( -iname '*test*' -o -iname '*bench*' -o -name 'glyphora-scramble' -o -name '__pycache__' \
  -o -name '*.pyc' -o -name '*.a' -o -name 'CMake*' \) -print)
[ -z "$stray" ] || fail "installed but not part of the program: $stray"
for m in "$p"/lib/glyphora/modules/*; do
  case $(basename "$m") in glyphora-*.so | glyphora-*.so.check) ;; *) fail "unexpected module file $m" ;; esac
done

desktop-file-validate "$p/share/applications/org.glyphora.Glyphora.desktop" || fail "desktop entry invalid"
grep -qx 'Exec=glyphora %F' "$p/share/applications/org.glyphora.Glyphora.desktop" || fail "Exec line"
grep -qx 'MimeType=application/x-glyphora-sym;' "$p/share/applications/org.glyphora.Glyphora.desktop" || fail "MimeType"
appstreamcli validate --no-net "$p/share/metainfo/org.glyphora.Glyphora.metainfo.xml" || fail "metainfo invalid"
bash -n "$p/share/bash-completion/completions/glyphora" || fail "completion script"
man -P cat -l "$p/share/man/man1/glyphora.1" 2>"$work/man.err" | grep -q "symbol art designer" || fail "man page"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man page warnings"; }

# Moved: nothing in the tree may depend on where it was installed.
mkdir -p "$work/other place"
mv "$p" "$work/other place/glyphora"
p="$work/other place/glyphora"
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
fresh() {
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" \
    GLYPHORA_NO_DIALOGS=1 "$@"
}
cd "$work"
[ "$(fresh "$p/bin/glyphora" --version)" = "glyphora $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "--version"
fresh "$p/bin/glyphora" render 福 -o "$work/fu.png" || fail "render from the moved tree"
file "$work/fu.png" | grep -q 'PNG image data' || fail "render wrote no PNG"
fresh "$p/bin/glyphora" render 福 -o "$work/fu.sym" || fail "render to a document from the moved tree"
fresh "$p/bin/glyphora" render --doc "$work/fu.sym" -o "$work/doc.bmp" || fail "render --doc from the moved tree"
printf '{"text": "福", "output": "b1.png"}\n{"text": "禄", "output": "b2.svg"}\n' >"$work/jobs.jsonl"
fresh "$p/bin/glyphora" batch "$work/jobs.jsonl" --jobs 2 2>"$work/batch.err" || { cat "$work/batch.err" >&2; fail "batch from the moved tree"; }
[ -s "$work/b1.png" ] && [ -s "$work/b2.svg" ] || fail "batch wrote $(ls "$work")"
[ "$(fresh "$p/bin/glyphora" render --list-presets 2>&1 | wc -l)" -ge 12 ] || fail "the moved tree lists its presets"
fresh "$p/bin/glyphora" render 福 --preset "Ink on rice paper" -o "$work/ink.png" || fail "a preset with its picture from the moved tree"
start=$(date +%s%N)
fresh "$p/bin/glyphora" translate love >"$work/love.txt" || fail "translate from the moved tree"
took=$((($(date +%s%N) - start) / 1000000))
grep -q '^爱' "$work/love.txt" || fail "translate love: $(head -3 "$work/love.txt")"
[ "$(fresh "$p/bin/glyphora" pinyin 银行行长)" = "yínháng hángzhǎng" ] || fail "pinyin"
if find "$home" -name 'chardata*.sqlite3' | grep -q .; then fail "the character data was built again"; fi
echo "install_tree: first translate from the moved tree, new account: $took ms"

# The designer starts from there and paints its first picture.
fresh GLYPHORA_EXIT_AFTER_FIRST_PAINT=1 timeout 120 "$p/bin/glyphora" >"$work/designer.out" 2>&1 ||
  { cat "$work/designer.out" >&2; fail "the designer did not start from the moved tree"; }
grep -q first-paint "$work/designer.out" || fail "the designer painted nothing"

# A document is known to the desktop by its name and by its content.
mime=$work/mime
mkdir -p "$mime/mime/packages"
cp "$p/share/mime/packages/org.glyphora.Glyphora.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime" || fail "MIME package invalid"
cp "$work/fu.sym" "$work/no-extension"
for f in fu.sym no-extension; do
  type=$(XDG_DATA_DIRS="$mime:/usr/share" XDG_DATA_HOME="$work/none" gio info -a standard::content-type "$work/$f" |
    sed -n 's/.*standard::content-type: //p')
  [ "$type" = application/x-glyphora-sym ] || fail "$f is taken for $type"
done
echo "install_tree: ok"
