# Noise over the whole layer against noise where the mask covers.
if(TARGET glyphora_aafont)
  glyphora_benchmark(noise_bench ${CMAKE_CURRENT_LIST_DIR}/NoiseBench.cpp)
  target_link_libraries(noise_bench PRIVATE glyphora_aafont)
endif()
