# Large pixel buffers: fresh small pages against huge-page blocks, fresh and kept.
if(TARGET glyphora_platform)
  glyphora_benchmark(largebuffer_bench ${CMAKE_CURRENT_LIST_DIR}/LargeBufferBench.cpp)
  target_link_libraries(largebuffer_bench PRIVATE glyphora_platform)
endif()
