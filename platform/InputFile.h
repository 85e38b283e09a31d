// The one way the program reads a file it is given or ships: opened without blocking (a FIFO or a
// device never holds the program in open()), accepted only when it is a regular file, and refused
// before any read when it is larger than the caller's cap (a link to /dev/zero never floods memory).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole of FileName. Throws EFileError naming What ("picture", "script" ...) and the reason
// ("it is a FIFO", "it is 3.1 GiB, more than the 64 MiB a script may have") when it cannot be read.
std::vector<std::uint8_t> ReadRegularFile(const std::string& FileName, std::uint64_t MaxBytes,
                                          const std::string& What);
std::string ReadRegularFileText(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What);

// Throws as ReadRegularFile would, without reading: for files a library opens by name itself.
void CheckRegularFile(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What);
