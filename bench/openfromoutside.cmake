# A document handed from the command line to a running designer, to its shown design.
if(TARGET glyphora AND TARGET glyphora_app)
  glyphora_benchmark(open_from_outside_bench ${CMAKE_CURRENT_LIST_DIR}/OpenFromOutsideBench.cpp)
  target_link_libraries(open_from_outside_bench PRIVATE Qt6::Core)
  target_compile_definitions(open_from_outside_bench PRIVATE GLYPHORA_EXE="$<TARGET_FILE:glyphora>")
  add_dependencies(open_from_outside_bench glyphora)
endif()
