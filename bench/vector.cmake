if(TARGET glyphora_export)
  glyphora_benchmark(vector_bench ${CMAKE_CURRENT_LIST_DIR}/VectorExportBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(vector_bench PRIVATE glyphora_export glyphora_aactrls)
  if(GLYPHORA_TESTS)
    set_tests_properties(vector_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
