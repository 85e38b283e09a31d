// The fast writer's deflate encoder, checked by zlib's inflate (strict about over- and under-full
// codes) on the inputs that stress each of its parts: runs at every length around the 258 limit,
// rows that repeat, rows wider than the window, literals past a block's symbol count, and symbol
// frequencies that make a Huffman tree deeper than 15 bits.
#include "export/PngDeflate.h"
#include "export/PngExport.h"
#include "PngReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

// The inner call with a null pointer returns Adler-32's starting value, 1, so an empty range gives
// 1, the same value Sum starts from in Compress.
std::uint32_t Adler(const std::uint8_t* P, std::size_t N) {
    return std::uint32_t(adler32(adler32(0, nullptr, 0), P, uInt(N)));
}

// Data encoded as Bands bands of whole rows (as the writer cuts them), each seeing the row before it
// as history, wrapped as a zlib stream.
TBytes Compress(const TBytes& Data, std::size_t Stride, int Bands) {
    // The two-byte zlib header: deflate with a 32 KB window. Read as one number, 0x7801 is a
    // multiple of 31, as zlib demands.
    TBytes Out = {0x78, 0x01};
    const std::size_t Rows = Stride ? (Data.size() + Stride - 1) / Stride : 1;
    // Both divisions round up, so the last band may be shorter: 300000 bytes at stride 1601 are
    // 188 rows, and five bands take 38 rows each but the last. A stride of 0 means no rows, and
    // the data is cut by bytes instead.
    const std::size_t RowsPerBand = std::max<std::size_t>(1, (Rows + Bands - 1) / Bands);
    const std::size_t Step = Stride ? RowsPerBand * Stride : (Data.size() + Bands - 1) / Bands;
    std::uint32_t Sum = 1;
    std::size_t At = 0;
    // The body runs once even for empty data, because the stream still needs a final band.
    do {
        const std::size_t N = std::min(std::max<std::size_t>(Step, 1), Data.size() - At);
        const bool Final = At + N == Data.size();
        // The first band has nothing before it, so its history is 0; later bands may look back one
        // row, which lies in Data just ahead of the pointer passed.
        const std::size_t History = std::min(At, Stride);
        DeflateBand(Data.data() + At, N, History, Stride, Final, Out);
        Sum = Adler32Combine(Sum, Adler(Data.data() + At, N), N);
        At += N;
    } while (At < Data.size());
    // Zlib's trailer is the Adler-32 of the uncompressed data, highest byte first; uncompress
    // rejects the stream if it does not match.
    for (int I = 3; I >= 0; --I)
        Out.push_back(std::uint8_t(Sum >> (8 * I)));
    return Out;
}

bool Inflate(const TBytes& Stream, std::size_t Expected, TBytes& Out) {
    // One spare byte lets output that is a byte too long show up as a wrong size, and keeps the
    // buffer from being empty when no bytes are expected. N goes in as the capacity and comes back
    // as the length.
    Out.assign(Expected + 1, 0);
    uLongf N = uLongf(Out.size());
    if (uncompress(Out.data(), &N, Stream.data(), uLong(Stream.size())) != Z_OK) return false;
    Out.resize(N);
    return true;
}

// A linear congruential generator with fixed seeds, so each run tests the same bytes. Its low bits
// repeat after short periods, which is why Next takes the top byte.
struct TRandom {
    std::uint32_t S;
    std::uint8_t Next() { return std::uint8_t(Next32() >> 24); }
    std::uint32_t Next32() { return S = S * 1103515245u + 12345u; }
};

} // namespace

TEST(PngDeflate, EveryKindOfInputInflatesToItself) {
    struct TCase {
        const char* Name;
        std::size_t Stride;
        std::function<TBytes()> Make;
    };
    const auto Run = [](std::size_t Length, std::uint8_t Value) { return TBytes(Length, Value); };
    const TCase Cases[] = {
        {"empty", 0, [] { return TBytes{}; }},
        {"one byte", 0, [] { return TBytes{42}; }},
        {"a megabyte of zeros", 4001, [=] { return Run(1 << 20, 0); }},
        {"runs of 1..600 after a literal", 0,
         [] {
             TBytes D;
             // A deflate match covers at most 258 bytes, so these lengths take in runs that need
             // one, two and three matches.
             for (std::size_t L = 1; L <= 600; ++L) {
                 D.push_back(std::uint8_t(L * 7));
                 D.insert(D.end(), L, std::uint8_t(L));
             }
             return D;
         }},
        {"noise past a block's symbols", 1601,
         [] {
             TRandom R{7};
             TBytes D(300000);
             for (auto& B : D) B = R.Next();
             return D;
         }},
        {"rows repeating the row above", 6417,
         [] {
             TRandom R{9};
             TBytes Row(6417), D;
             for (auto& B : Row) B = R.Next() & 0x0F;
             for (int Y = 0; Y < 60; ++Y) {
                 // The change stays in Row, so each row differs from the one above in a single
                 // byte. The 60 positions are all different, as 59 * 97 = 5723 is below the row's
                 // length.
                 Row[std::size_t(Y) * 97 % Row.size()] ^= 0x55; // each row a little changed
                 D.insert(D.end(), Row.begin(), Row.end());
             }
             return D;
         }},
        {"rows wider than the window", 40001,
         [] {
             TRandom R{3};
             // The window is 32768 bytes, so the row above is out of a match's reach.
             TBytes Row(40001), D;
             for (auto& B : Row) B = R.Next() & 0x03;
             for (int Y = 0; Y < 4; ++Y) D.insert(D.end(), Row.begin(), Row.end());
             return D;
         }},
        {"pixels repeating four bytes back", 1025,
         [] {
             TBytes D;
             for (int I = 0; I < 50000; ++I) {
                 // The first and third bytes change slowly, so most pixels equal the one before.
                 // The stride of 1025 is not a multiple of 4, so the byte one row up belongs to
                 // another channel.
                 const std::uint8_t Px[4] = {std::uint8_t(I / 300), 20, std::uint8_t(I / 700), 255};
                 D.insert(D.end(), Px, Px + 4);
             }
             return D;
         }},
        {"Fibonacci frequencies (a tree deeper than 15)", 0,
         [] {
             TBytes D;
             std::uint64_t A = 1, B = 1;
             for (int Symbol = 0; Symbol < 26; ++Symbol) {
                 // Spread out, so that no run or repeat hides the symbol counts.
                 for (std::uint64_t K = 0; K < A; ++K) D.push_back(std::uint8_t(Symbol * 9));
                 const std::uint64_t C = A + B;
                 A = B, B = C;
             }
             TRandom R{5};
             // A Fisher-Yates shuffle: it moves bytes but keeps each symbol's count. The shift
             // drops the generator's weak low bits.
             for (std::size_t I = D.size() - 1; I > 0; --I) std::swap(D[I], D[(R.Next32() >> 8) % (I + 1)]);
             return D;
         }},
        {"every byte value once", 0,
         [] {
             TBytes D(256);
             for (int I = 0; I < 256; ++I) D[std::size_t(I)] = std::uint8_t(I);
             return D;
         }},
    };
    for (const TCase& C : Cases) {
        const TBytes Data = C.Make();
        // Cutting into several bands tests the joins and the history. Short inputs may give fewer
        // bands: four rows asked for in five make four.
        for (const int Bands : {1, 2, 5}) {
            SCOPED_TRACE(std::string(C.Name) + ", " + std::to_string(Bands) + " bands");
            const TBytes Stream = Compress(Data, C.Stride, Bands);
            TBytes Back;
            ASSERT_TRUE(Inflate(Stream, Data.size(), Back));
            ASSERT_EQ(Back.size(), Data.size());
            EXPECT_TRUE(Back == Data);
        }
    }
}

// What the encoder is for: long runs and repeated rows shrink to almost nothing.
TEST(PngDeflate, RunsAndRepeatedRowsCompress) {
    const TBytes Zeros(1 << 20, 0);
    EXPECT_LT(Compress(Zeros, 4001, 1).size(), 6000u);
    TRandom R{11};
    TBytes Row(4001), Rows;
    for (auto& B : Row) B = R.Next();
    for (int Y = 0; Y < 100; ++Y) Rows.insert(Rows.end(), Row.begin(), Row.end());
    // The first row is noise and costs about its full 4001 bytes, which leaves some 40 bytes for
    // each of the 99 repeats.
    EXPECT_LT(Compress(Rows, 4001, 1).size(), 8000u); // of 400,100 bytes
}

// Code lengths: never past the limit, complete (Kraft's sum exactly 1), and a more frequent symbol
// never has a longer code; Fibonacci frequencies make an unlimited tree as deep as it gets.
TEST(PngDeflate, CodeLengthsKeepTheLimitAndAreComplete) {
    struct TCase {
        const char* Name;
        int N, Limit;
        std::vector<std::uint32_t> Freq;
    };
    std::vector<std::uint32_t> Fibonacci(30), Flat(286, 5), One(19, 0), Few(30, 0), Skewed(286);
    Fibonacci[0] = Fibonacci[1] = 1;
    for (std::size_t I = 2; I < Fibonacci.size(); ++I) Fibonacci[I] = Fibonacci[I - 1] + Fibonacci[I - 2];
    // A lone symbol's code cannot fill the code space sensibly by itself, so the checks below
    // expect a second symbol to get a code too.
    One[7] = 1000;
    Few[3] = 1, Few[29] = 9;
    // Every third symbol is unused; the rest range from 1 to 2^19.
    for (std::size_t I = 0; I < Skewed.size(); ++I) Skewed[I] = I % 3 ? std::uint32_t(1) << (I % 20) : 0;
    const TCase Cases[] = {
        {"Fibonacci, limit 15", 30, 15, Fibonacci},
        {"Fibonacci in 19, limit 7", 19, 7, {Fibonacci.begin(), Fibonacci.begin() + 19}},
        {"flat", 286, 15, Flat},
        {"one symbol", 19, 7, One},
        {"two symbols", 30, 15, Few},
        {"powers of two with gaps", 286, 15, Skewed},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::uint8_t> L(std::size_t(C.N));
        DeflateCodeLengths(C.Freq.data(), C.N, C.Limit, L.data());
        std::uint64_t Kraft = 0;
        int Coded = 0;
        for (int I = 0; I < C.N; ++I) {
            ASSERT_LE(L[std::size_t(I)], C.Limit);
            // Kraft's sum scaled by 2^Limit to stay in whole numbers: at limit 15 a code of length
            // 1 adds 16384, and two of them make the full 32768.
            if (L[std::size_t(I)]) Kraft += std::uint64_t(1) << (C.Limit - L[std::size_t(I)]), ++Coded;
            if (C.Freq[std::size_t(I)]) {
                EXPECT_GT(L[std::size_t(I)], 0) << I;
            }
            for (int J = 0; J < C.N; ++J) {
                // Unused symbols are left out as J, since a length of 0 means no code, not a short
                // one.
                if (C.Freq[std::size_t(I)] > C.Freq[std::size_t(J)] && C.Freq[std::size_t(J)]) {
                    EXPECT_LE(L[std::size_t(I)], L[std::size_t(J)]) << I << " " << J;
                }
            }
        }
        EXPECT_EQ(Kraft, std::uint64_t(1) << C.Limit);
        EXPECT_GE(Coded, 2);
    }
}

TEST(PngDeflate, AdlerOfTwoPartsIsTheWholes) {
    TRandom R{1};
    TBytes D(70000);
    for (auto& B : D) B = R.Next();
    // The cuts at 0 and at the end leave one part empty; 65521 is Adler-32's modulus, so a length
    // equal to it counts as 0 in the arithmetic.
    for (const std::size_t Cut : {std::size_t(0), std::size_t(1), std::size_t(65521), std::size_t(69999), D.size()})
        EXPECT_EQ(Adler32Combine(Adler(D.data(), Cut), Adler(D.data() + Cut, D.size() - Cut), D.size() - Cut),
                  Adler(D.data(), D.size()))
            << Cut;
}

// A picture large enough to be shared among threads: the file is the same on one thread or several,
// it decodes to the pixels, and it stays near the best compression's size.
TEST(PngExport, FastWriterIsTheSameOnAnyNumberOfThreads) {
    const int W = 1100, H = 700;
    std::vector<std::uint8_t> Picture(std::size_t(W) * H * 4);
    TRandom R{21};
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            std::uint8_t* P = &Picture[(std::size_t(Y) * W + X) * 4];
            const int Dx = X - W / 2, Dy = Y - H / 2;
            if (Dx * Dx + Dy * Dy > 300 * 300) {
                // Colour under zero alpha is compared too at the end, so the writer must keep
                // these 255s.
                P[0] = P[1] = P[2] = 255, P[3] = 0;
            } else if (std::abs(Dx) < 40 || std::abs(Dy) < 40) {
                P[0] = std::uint8_t(120 + (R.Next() & 31)), P[1] = std::uint8_t(40 + (R.Next() & 31)), P[2] = 20,
                P[3] = 255;
            } else {
                P[0] = std::uint8_t(Y / 3), P[1] = std::uint8_t(X / 5), P[2] = 200, P[3] = 255;
            }
        }
    // It only reads Picture and keeps no state, so a row is the same whenever and on whichever
    // thread it is asked for.
    const auto Rows = [&](int Y, std::uint8_t* Rgba) {
        std::copy_n(&Picture[std::size_t(Y) * W * 4], std::size_t(W) * 4, Rgba);
    };
    std::string Files[3];
    const int Threads[3] = {1, 3, 0};
    for (int I = 0; I < 3; ++I) {
        SetPngWriterThreads(Threads[I]);
        Files[I] = EncodePng(W, H, Rows);
    }
    // The thread count holds until it is set again, so it is put to 0 here whatever the list above
    // ends with.
    SetPngWriterThreads(0);
    EXPECT_EQ(Files[0], Files[1]);
    EXPECT_EQ(Files[0], Files[2]);
    const std::string Best = EncodePng(W, H, Rows, TPngCompression::pcBest);
    EXPECT_LT(double(Files[0].size()), 1.25 * double(Best.size()));

    const std::filesystem::path File = std::filesystem::temp_directory_path() / "glyphora-fast-png-threads.png";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // ReadPng opens it.
    std::ofstream(File, std::ios::binary) << Files[0];
    const TReadPng P = ReadPng(File.string());
    // Removed ahead of the assertions, which would leave the test early and the file behind.
    std::filesystem::remove(File);
    ASSERT_TRUE(P.Ok);
    ASSERT_EQ(P.Width, W);
    ASSERT_EQ(P.Height, H);
    EXPECT_TRUE(P.Rgba == Picture);
}
