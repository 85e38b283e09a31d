// Size limits for every pixel buffer the program allocates (a setting, as in image tools'
// resource policies): bigger requests fail with EResourceLimit before any allocation.
//
// Two limits: one buffer may not pass MaxSide or MaxBytes, and one job (a render with every buffer
// it holds at once: bands, mask, shadow copy, text layer, pictures, label buffer, export planes) may
// not pass MaxJobBytes. The job limit is what keeps a run inside the memory a user expects; the
// buffer limits only stop a single absurd request early.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TImageLimits {
    int MaxSide = 32767;                                // pixels on either side
    std::uint64_t MaxBytes = std::uint64_t(1) << 30;    // bytes of pixel memory for one buffer
    std::uint64_t MaxJobBytes = std::uint64_t(1) << 30; // bytes of pixel memory for one job
    unsigned MaxDecodeSeconds = 20;                     // time one picture may take to decode
};

TImageLimits& ImageLimits(); // process-wide, modifiable (tests, command-line)

// Throws EResourceLimit ("Image of W x H pixels exceeds ...") when W x H x BytesPerPixel breaks the limits.
void CheckImageSize(int Width, int Height, int BytesPerPixel);

// Bytes a buffer of W x H pixels takes with rows padded to 4 bytes; 0 for an empty or negative size.
std::uint64_t ImageBytes(std::int64_t Width, std::int64_t Height, int BytesPerPixel);

// Throws EResourceLimit naming What and both sizes when Bytes passes the job limit.
void CheckJobMemory(std::uint64_t Bytes, std::string_view What);

// "1.4 GiB", "310 MiB", "12 KiB": a size as a person reads it.
std::string DescribeBytes(std::uint64_t Bytes);

// Reads a size such as "1G", "512M", "1500MiB", "65536" (bytes); false on anything else or zero.
bool ParseByteSize(std::string_view Text, std::uint64_t& Bytes);

// Applies GLYPHORA_MEMORY_LIMIT from the environment when it holds a valid size; returns a warning
// line when it is set but unreadable, else an empty string.
std::string ApplyMemoryLimitFromEnvironment();
