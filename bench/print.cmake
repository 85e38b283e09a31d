# A page for print drawn by the engine at the printer's resolution.
if(TARGET glyphora_aactrls)
  glyphora_benchmark(print_bench ${CMAKE_CURRENT_LIST_DIR}/PrintBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(print_bench PRIVATE glyphora_aactrls)
  if(GLYPHORA_TESTS)
    set_tests_properties(print_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
