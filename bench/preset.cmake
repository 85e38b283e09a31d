if(TARGET glyphora_aactrls)
  glyphora_benchmark(preset_bench ${CMAKE_CURRENT_LIST_DIR}/PresetBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(preset_bench PRIVATE glyphora_aactrls)
  if(GLYPHORA_TESTS)
    set_tests_properties(preset_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
