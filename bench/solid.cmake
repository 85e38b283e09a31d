# The text solid (extrude): mesh building, STL writing and the whole process.
if(TARGET glyphora_solid AND TARGET glyphora)
  glyphora_benchmark(solid_bench ${CMAKE_CURRENT_LIST_DIR}/SolidBench.cpp)
  target_link_libraries(solid_bench PRIVATE glyphora_solid)
  target_compile_definitions(solid_bench PRIVATE GLYPHORA_EXE="$<TARGET_FILE:glyphora>")
  add_dependencies(solid_bench glyphora)
endif()
