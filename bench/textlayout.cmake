if(TARGET glyphora_platform)
  glyphora_benchmark(textlayout_bench ${CMAKE_CURRENT_LIST_DIR}/TextLayoutBench.cpp)
  target_link_libraries(textlayout_bench PRIVATE glyphora_platform)
endif()
