#!/usr/bin/env bash
# Runs the Presets panel checks of the designer on a private X server, with real X input, in English
# and with no presets of the user's own.
# Usage: run_presets_e2e.sh DRIVER OUTPUT_DIR
set -euo pipefail
driver=$1 out=$2
mkdir -p "$out"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
mkdir -p "$runtime/state" "$runtime/config" "$runtime/data"
export XDG_RUNTIME_DIR=$runtime XDG_STATE_HOME=$runtime/state XDG_CONFIG_HOME=$runtime/config XDG_DATA_HOME=$runtime/data
export QT_QPA_PLATFORM=xcb GLYPHORA_NO_DIALOGS=1 LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
timeout 300 xvfb-run -a -s "-screen 0 1280x900x24" "$driver" "$out"
