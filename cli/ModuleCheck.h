// The check line the build writes beside each module and the launcher compares before loading it:
// "SIZE CRC" with the file's size in bytes and its CRC-32C as eight lower-case hex digits.
//
// The line guards against a damaged install (a module cut short, overwritten or half-copied), which
// the loader would otherwise meet as SIGBUS in the middle of dlopen. It lives beside the module, so it
// was never a defence against someone who can write there; a checksum the processor computes in one
// instruction per eight bytes serves that purpose at a small fraction of a cryptographic digest's cost,
// which every command pays at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::uint32_t ModuleCrc32c(std::uint32_t Crc, const void* Data, std::size_t Size);

// The same checksum without the processor's instruction (the reference the fast path is tested against).
std::uint32_t ModuleCrc32cPortable(std::uint32_t Crc, const void* Data, std::size_t Size);

// "SIZE CRC" for the file at Path, without a line end; Error says why not when it cannot be read.
bool ModuleCheckLine(const std::string& Path, std::string& Line, std::string& Error);

// Empty when File matches the size and checksum the build recorded beside it (File.check), else
// why not, in words for a message.
std::string ModuleDamage(const std::string& File);
