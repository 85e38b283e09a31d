if(TARGET glyphora_scripting AND TARGET glyphora_scripts AND TARGET glyphora)
  glyphora_benchmark(translate_bench ${CMAKE_CURRENT_LIST_DIR}/TranslateBench.cpp)
  target_link_libraries(translate_bench PRIVATE glyphora_scripting Qt6::Core)
  target_compile_definitions(translate_bench PRIVATE GLYPHORA_BIN_DIR="${GLYPHORA_BIN_DIR}"
                             GLYPHORA_EXE="$<TARGET_FILE:glyphora>")
  add_dependencies(translate_bench glyphora_scripts glyphora)
  if(TARGET glyphora_chardata)
    add_dependencies(translate_bench glyphora_chardata)
  endif()
  if(GLYPHORA_TESTS)
    set_tests_properties(translate_bench_smoke PROPERTIES TIMEOUT 300
      ENVIRONMENT "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")
  endif()
endif()
