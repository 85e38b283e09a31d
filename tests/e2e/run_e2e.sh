#!/usr/bin/env bash
# Starts the real designer on a private X server, in Simplified Chinese (LANG=zh_CN.UTF-8) with a
# fresh settings folder, lets it save its window after the first painted preview, captures the whole
# screen from outside as well, and checks both pictures.
# Usage: run_e2e.sh GLYPHORA CHECKER OUTPUT_DIR
set -euo pipefail
glyphora=$1 checker=$2 out=$3
mkdir -p "$out"
rm -f "$out/window.png" "$out/window.png.json" "$out/root.png"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  out=$1 glyphora=$2 runtime=$3
  LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE= QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config \
    GLYPHORA_NO_DIALOGS=1 \
    GLYPHORA_SCREENSHOT=$out/window.png GLYPHORA_EXIT_DELAY_MS=3000 "$glyphora" >"$out/stdout.txt" 2>"$out/stderr.txt" &
  pid=$!
  for _ in $(seq 1 600); do
    [ -s "$out/window.png.json" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  sleep 0.5
  import -window root "$out/root.png" || echo "e2e: screen capture failed" >&2
  wait $pid
  code=$?
  echo "e2e: designer exit code $code"
  exit $code
' e2e "$out" "$glyphora" "$runtime"

cat "$out/stdout.txt"
"$checker" "$out/window.png" "$out/root.png" "未命名"
