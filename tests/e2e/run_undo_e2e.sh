#!/usr/bin/env bash
# Runs the undo and document checks of the designer on a private X server, with real X input.
# Usage: run_undo_e2e.sh DRIVER OUTPUT_DIR
set -euo pipefail
driver=$1 out=$2
mkdir -p "$out"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
mkdir -p "$runtime/state" "$runtime/config"
export XDG_RUNTIME_DIR=$runtime XDG_STATE_HOME=$runtime/state XDG_CONFIG_HOME=$runtime/config
export QT_QPA_PLATFORM=xcb GLYPHORA_NO_DIALOGS=1
timeout 300 xvfb-run -a -s "-screen 0 1280x900x24" "$driver" "$out"
