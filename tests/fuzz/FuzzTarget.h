// The entry every fuzz target defines, as libFuzzer calls it. Built with clang and
// GLYPHORA_LIBFUZZER, a target links libFuzzer; otherwise MutationDriver.cpp runs it over its corpus
// with a seeded mutation loop, so that the same targets run in every CI build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);
