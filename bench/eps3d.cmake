if(TARGET glyphora_scene3d)
  glyphora_benchmark(eps3d_bench ${CMAKE_CURRENT_LIST_DIR}/Eps3dBench.cpp)
  target_link_libraries(eps3d_bench PRIVATE glyphora_scene3d)
endif()
