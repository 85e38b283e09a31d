if(TARGET glyphora_aafont)
  glyphora_benchmark(aafont_bench ${CMAKE_CURRENT_LIST_DIR}/AAFontBench.cpp)
  target_link_libraries(aafont_bench PRIVATE glyphora_aafont)
endif()
