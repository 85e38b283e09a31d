// The fast PNG writer's deflate encoder, made for the filtered rows of symbol pictures: wide runs of
// one colour, rows that repeat the row above, and patches of noise.
//
// It looks for a match at three distances only (the byte before, the pixel before, the row above),
// which is where such pictures repeat, so it needs no hash table and skips a run of 258 bytes in a
// few word compares; what does not match is coded as literals under Huffman codes built per block.
// The rows are encoded band by band; each band ends on a byte boundary with an empty stored block
// (a "sync flush"), so that bands encoded on different threads join into one zlib stream by plain
// concatenation, and a match may reach back into the band before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends deflate blocks for Data[0, Size) to Out. The History bytes before Data (Data[-History, 0))
// were encoded before and may be matched; Stride is the distance of the row above (0: none). Final
// marks the stream's last band: its last block is final and the band ends padded to a byte; any
// other band ends with a sync flush.
void DeflateBand(const std::uint8_t* Data, std::size_t Size, std::size_t History, std::size_t Stride, bool Final,
                 std::vector<std::uint8_t>& Out);

// Huffman code lengths for Freq[0, N) (N at most 286), none longer than Limit; a symbol of frequency 0
// gets length 0. At least two symbols get a code, and the code is complete (Kraft's sum is 1).
void DeflateCodeLengths(const std::uint32_t* Freq, int N, int Limit, std::uint8_t* Lengths);

// The Adler-32 of A's bytes followed by B's, from their Adler-32s and the length of B.
std::uint32_t Adler32Combine(std::uint32_t A, std::uint32_t B, std::uint64_t LengthB);
