# The PNG writer: filter and deflate by picture size.
if(TARGET glyphora_export)
  glyphora_benchmark(pngwriter_bench ${CMAKE_CURRENT_LIST_DIR}/PngWriterBench.cpp)
  target_link_libraries(pngwriter_bench PRIVATE glyphora_export)
endif()
