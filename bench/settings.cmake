# A settings change to the repainted preview: control, script round trip, render, paint.
if(TARGET glyphora_app)
  glyphora_benchmark(settings_bench ${CMAKE_CURRENT_LIST_DIR}/SettingsBench.cpp)
  target_link_libraries(settings_bench PRIVATE glyphora_app)
  target_compile_definitions(settings_bench PRIVATE GLYPHORA_SCRIPTS_DIR="${PROJECT_SOURCE_DIR}/scripts"
                                                    GLYPHORA_BIN_DIR="${GLYPHORA_BIN_DIR}")
  if(TARGET glyphora_scripts)
    add_dependencies(settings_bench glyphora_scripts)
  endif()
  if(GLYPHORA_TESTS)
    set_tests_properties(settings_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
