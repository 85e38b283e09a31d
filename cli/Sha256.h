// SHA-256 (FIPS 180-4) for the launcher's module check: the launcher links no library that has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TSha256 {
public:
    TSha256();
    void Update(const void* Data, std::size_t Size);
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* P);
    std::array<std::uint32_t, 8> FState;
    std::uint8_t FBuffer[64];
    std::size_t FFill = 0;
    std::uint64_t FBits = 0;
};
