if(TARGET glyphora_outline)
  glyphora_benchmark(outline_bench ${CMAKE_CURRENT_LIST_DIR}/OutlineBench.cpp)
  target_link_libraries(outline_bench PRIVATE glyphora_outline)
endif()
