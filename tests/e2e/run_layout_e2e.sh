#!/usr/bin/env bash
# Runs the vertical couplet of the designer on a private X server.
# Usage: run_layout_e2e.sh DRIVER GLYPHORA OUTPUT_DIR
set -euo pipefail
driver=$1 glyphora=$2 out=$3
mkdir -p "$out"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config QT_QPA_PLATFORM=xcb GLYPHORA_NO_DIALOGS=1
timeout 300 xvfb-run -a -s "-screen 0 1280x900x24" "$driver" "$out" "$glyphora"
