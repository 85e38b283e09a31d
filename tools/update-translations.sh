#!/usr/bin/env bash
# Brings the interface catalogues up to date with the sources: every text the code passes to tr()
# (or marks with QT_TR_NOOP / QT_TRANSLATE_NOOP) lands in translations/glyphora_<lang>.ts; texts no
# longer in the code are dropped. New texts come in unfinished: translate them (Qt Linguist, or by
# hand in the .ts file) before committing; the catalogue test refuses unfinished entries.
# Usage: tools/update-translations.sh [lupdate options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "update-translations: lupdate not found (install qt6-l10n-tools)" >&2; exit 1; }
cd "$here"
# The folders whose code shows text in the designer's windows.
sources=(app browse)
for ts in translations/glyphora_*.ts; do
  "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h -I "$here" "$@" "${sources[@]}" -ts "$ts"
done
