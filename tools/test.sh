#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test, then a smoke run of the benchmarks.
# Then the checks that stay: the engine, platform, label, export and command-line tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan, only those targets), and a short
# seeded fuzzing run of the picture decoders, the unscrambler and the --set parser in that build; and
# the label engine drawing on several threads at once under ThreadSanitizer (build-tsan, one target).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
GLYPHORA_CMAKE_ARGS="-DGLYPHORA_WERROR=ON ${GLYPHORA_CMAKE_ARGS:-}" "$here/tools/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

if [ "${GLYPHORA_SKIP_SANITIZERS:-0}" != 1 ]; then
  asan=${GLYPHORA_ASAN_BUILD:-$here/build-asan}
  cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DGLYPHORA_SANITIZE=address,undefined -DGLYPHORA_FUZZ=ON -DGLYPHORA_BENCH=OFF -DGLYPHORA_WERROR=ON \
    -DPython3_EXECUTABLE=/usr/bin/python3 -DPython_EXECUTABLE=/usr/bin/python3
  # (glyphora_scripts: the application scripts the docs module runs for render -o FILE.sym.)
  cmake --build "$asan" -j"$(nproc)" --target aafont_tests platform_tests atomic_signal_child tst_AALabel glyphora_scripts \
    tst_LabelProperties tst_LabelLayout tst_Presets export_tests cli_tests batch_manifest_tests fuzz_picture fuzz_jpeg fuzz_unscramble fuzz_set_parser
  # The interpreter and the toolkit keep some memory to the end on purpose: leaks are not checked.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd "$asan"
  # (translate, pinyin and documents need the scripts and character data of the full build; they
  # ran above.)
  ctest --output-on-failure -j"$(nproc)" --timeout 900 -R '^(aafont|platform|export|cli|aactrls|fuzz)\.' \
    -E 'Translate|CliDictionary|DocumentsWritten'

  # Several threads at once: the engine's threaded test and the PNG writer's bands on several
  # threads, only those, so the stage stays short.
  tsan=${GLYPHORA_TSAN_BUILD:-$here/build-tsan}
  cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DGLYPHORA_SANITIZE=thread -DGLYPHORA_BENCH=OFF -DGLYPHORA_WERROR=ON \
    -DPython3_EXECUTABLE=/usr/bin/python3 -DPython_EXECUTABLE=/usr/bin/python3
  cmake --build "$tsan" -j"$(nproc)" --target aaengine_tests export_tests
  (cd "$tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure --timeout 600 -R '^(aaengine\.ThreadedRender|export\.PngExport\.FastWriter)')
fi
