if(TARGET glyphora_export)
  glyphora_benchmark(label_bench ${CMAKE_CURRENT_LIST_DIR}/LabelBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(label_bench PRIVATE glyphora_export glyphora_aactrls)
  if(GLYPHORA_TESTS)
    set_tests_properties(label_bench_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
