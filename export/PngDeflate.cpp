#include "export/PngDeflate.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t MinMatch = 3, MaxMatch = 258, Window = 32768;
// Symbols a block gathers before its codes are built: enough for the codes to fit the data, few
// enough for them to follow a picture that changes from strokes to noise.
constexpr std::size_t BlockSymbols = 1 << 15;
constexpr int HashBits = 14;
constexpr int LitLenCodes = 286, DistCodes = 30, MaxBits = 15, MaxCodeLengthBits = 7;

// A block's symbols: a literal byte, or a match as 0x80000000 | distance << 9 | length.
using TSymbol = std::uint32_t;
constexpr TSymbol MatchFlag = 0x80000000u;

struct TLengthCode {
    std::uint16_t Code, Base;
    std::uint8_t Extra;
};

TLengthCode LengthCode(unsigned Length) {
    const unsigned L = Length - 3;
    if (Length == 258) return {285, 258, 0};
    if (L < 8) return {std::uint16_t(257 + L), std::uint16_t(Length), 0};
    const int B = 31 - __builtin_clz(L); // 3..7
    const unsigned Low = (L >> (B - 2)) & 3;
    return {std::uint16_t(257 + 4 * (B - 1) + Low), std::uint16_t(((4 | Low) << (B - 2)) + 3), std::uint8_t(B - 2)};
}

struct TDistCode {
    std::uint16_t Code, Base;
    std::uint8_t Extra;
};

TDistCode DistCode(unsigned Distance) {
    const unsigned D = Distance - 1;
    if (D < 4) return {std::uint16_t(D), std::uint16_t(Distance), 0};
    const int B = 31 - __builtin_clz(D); // 2..14
    const unsigned Low = (D >> (B - 1)) & 1;
    return {std::uint16_t(2 * B + Low), std::uint16_t(((2 | Low) << (B - 1)) + 1), std::uint8_t(B - 1)};
}

// Bits go out least significant first, as deflate packs them, into room the caller reserves per
// block; Finish trims the buffer to what was written.
class TBitWriter {
public:
    explicit TBitWriter(std::vector<std::uint8_t>& Out) : FOut(Out), FAt(Out.size()) {}
    void Reserve(std::size_t Bytes) {
        if (FOut.size() < FAt + Bytes) FOut.resize(std::max(FAt + Bytes, FOut.size() + FOut.size() / 2));
    }
    void Put(std::uint32_t Bits, int Count) {
        FAcc |= std::uint64_t(Bits) << FCount;
        FCount += Count;
        if (FCount >= 32) {
            std::uint8_t* P = FOut.data() + FAt;
            P[0] = std::uint8_t(FAcc), P[1] = std::uint8_t(FAcc >> 8), P[2] = std::uint8_t(FAcc >> 16),
            P[3] = std::uint8_t(FAcc >> 24);
            FAt += 4;
            FAcc >>= 32;
            FCount -= 32;
        }
    }
    // Pads to a byte boundary with zero bits and writes out what is held.
    void Align() {
        Reserve(8);
        while (FCount > 0) {
            FOut[FAt++] = std::uint8_t(FAcc);
            FAcc >>= 8;
            FCount = std::max(FCount - 8, 0);
        }
        FAcc = 0;
    }
    void Finish() { FOut.resize(FAt); }

private:
    std::vector<std::uint8_t>& FOut;
    std::size_t FAt;
    std::uint64_t FAcc = 0;
    int FCount = 0;
};

std::uint32_t Reverse(std::uint32_t Code, int Length) {
    std::uint32_t R = 0;
    for (int I = 0; I < Length; ++I, Code >>= 1)
        R = (R << 1) | (Code & 1);
    return R;
}

} // namespace

void DeflateCodeLengths(const std::uint32_t* FreqIn, int N, int Limit, std::uint8_t* Lengths) {
    std::array<std::uint32_t, LitLenCodes> Freq{};
    std::copy_n(FreqIn, N, Freq.begin());
    int Used = 0;
    for (int I = 0; I < N; ++I)
        Used += Freq[I] != 0;
    for (int I = 0; I < N && Used < 2; ++I)
        if (Freq[I] == 0) Freq[I] = 1, ++Used;

    // Symbols by rising frequency; the tree is built with two queues (leaves, then inner nodes),
    // keeping each node's parent, from which a leaf's depth follows.
    std::array<int, LitLenCodes> Order{};
    int Count = 0;
    for (int I = 0; I < N; ++I)
        if (Freq[I]) Order[Count++] = I;
    std::stable_sort(Order.begin(), Order.begin() + Count, [&](int A, int B) { return Freq[A] < Freq[B]; });
    std::array<std::uint64_t, 2 * LitLenCodes> Weight{};
    std::array<int, 2 * LitLenCodes> Parent{};
    for (int I = 0; I < Count; ++I)
        Weight[I] = Freq[Order[I]];
    int Leaf = 0, Inner = Count, Next = Count;
    auto Take = [&] {
        if (Leaf < Count && (Inner >= Next || Weight[Leaf] <= Weight[Inner])) return Leaf++;
        return Inner++;
    };
    while (Next < 2 * Count - 1) {
        const int A = Take(), B = Take();
        Weight[Next] = Weight[A] + Weight[B];
        Parent[A] = Parent[B] = Next;
        ++Next;
    }
    // Depths: the root (the last node) has depth 0, and a node lies one below its parent.
    std::array<int, 2 * LitLenCodes> Depth{};
    Depth[Next - 1] = 0;
    for (int I = Next - 2; I >= 0; --I)
        Depth[I] = Depth[Parent[I]] + 1;
    std::array<int, MaxBits + 2> PerLength{};
    std::array<int, LitLenCodes + 1> CountAt{};
    for (int I = 0; I < Count; ++I)
        ++CountAt[std::min(Depth[I], LitLenCodes)];
    // Too deep: fold every length past the limit into the limit, then restore Kraft's equality by
    // lengthening the deepest codes above the limit one at a time.
    for (int L = 1; L <= LitLenCodes; ++L)
        PerLength[std::min(L, Limit)] += CountAt[L];
    std::uint64_t Kraft = 0;
    for (int L = 1; L <= Limit; ++L)
        Kraft += std::uint64_t(PerLength[L]) << (Limit - L);
    while (Kraft > (std::uint64_t(1) << Limit)) {
        --PerLength[Limit];
        for (int L = Limit - 1; L > 0; --L)
            if (PerLength[L]) {
                --PerLength[L];
                PerLength[L + 1] += 2;
                break;
            }
        --Kraft;
    }
    // The rarest symbols take the longest codes.
    std::fill_n(Lengths, N, std::uint8_t(0));
    int Symbol = 0;
    for (int L = Limit; L >= 1; --L)
        for (int K = 0; K < PerLength[L]; ++K)
            Lengths[Order[Symbol++]] = std::uint8_t(L);
}

namespace {

// Canonical codes for the lengths, bit-reversed for the writer.
void CanonicalCodes(const std::uint8_t* Lengths, int N, std::uint16_t* Codes) {
    std::array<std::uint32_t, MaxBits + 1> Count{}, NextCode{};
    for (int I = 0; I < N; ++I)
        ++Count[Lengths[I]];
    Count[0] = 0;
    std::uint32_t Code = 0;
    for (int L = 1; L <= MaxBits; ++L) {
        Code = (Code + Count[L - 1]) << 1;
        NextCode[L] = Code;
    }
    for (int I = 0; I < N; ++I)
        Codes[I] = Lengths[I] ? std::uint16_t(Reverse(NextCode[Lengths[I]]++, Lengths[I])) : 0;
}

// One dynamic-Huffman block of Symbols.
void WriteBlock(TBitWriter& Bits, const std::vector<TSymbol>& Symbols, bool Final) {
    std::array<std::uint32_t, LitLenCodes> LitFreq{};
    std::array<std::uint32_t, DistCodes> DistFreq{};
    for (const TSymbol S : Symbols) {
        if (S & MatchFlag) {
            ++LitFreq[LengthCode(S & 0x1FF).Code];
            ++DistFreq[DistCode((S >> 9) & 0xFFFF).Code];
        } else {
            ++LitFreq[S];
        }
    }
    LitFreq[256] = 1;
    std::array<std::uint8_t, LitLenCodes + DistCodes> Lengths{};
    DeflateCodeLengths(LitFreq.data(), LitLenCodes, MaxBits, Lengths.data());
    DeflateCodeLengths(DistFreq.data(), DistCodes, MaxBits, Lengths.data() + LitLenCodes);
    int HLit = LitLenCodes, HDist = DistCodes;
    while (HLit > 257 && Lengths[HLit - 1] == 0) --HLit;
    while (HDist > 1 && Lengths[LitLenCodes + HDist - 1] == 0) --HDist;

    // The two length lists as one sequence, run-length coded with 16 (repeat the last 3..6 times),
    // 17 (3..10 zeros) and 18 (11..138 zeros).
    std::array<std::uint8_t, LitLenCodes + DistCodes> All{};
    std::copy_n(Lengths.begin(), HLit, All.begin());
    std::copy_n(Lengths.begin() + LitLenCodes, HDist, All.begin() + HLit);
    const int Total = HLit + HDist;
    struct TRun {
        std::uint8_t Symbol, Extra;
    };
    std::array<TRun, LitLenCodes + DistCodes> Runs{};
    int RunCount = 0;
    for (int I = 0; I < Total;) {
        const std::uint8_t L = All[I];
        int J = I + 1;
        while (J < Total && All[J] == L) ++J;
        int Left = J - I;
        if (L == 0) {
            while (Left >= 11) {
                const int Take = std::min(Left, 138);
                Runs[RunCount++] = {18, std::uint8_t(Take - 11)};
                Left -= Take;
            }
            if (Left >= 3) Runs[RunCount++] = {17, std::uint8_t(Left - 3)}, Left = 0;
        } else {
            Runs[RunCount++] = {L, 0};
            --Left;
            while (Left >= 3) {
                const int Take = std::min(Left, 6);
                Runs[RunCount++] = {16, std::uint8_t(Take - 3)};
                Left -= Take;
            }
        }
        for (; Left > 0; --Left)
            Runs[RunCount++] = {L, 0};
        I = J;
    }
    std::array<std::uint32_t, 19> ClFreq{};
    for (int I = 0; I < RunCount; ++I)
        ++ClFreq[Runs[I].Symbol];
    std::array<std::uint8_t, 19> ClLengths{};
    DeflateCodeLengths(ClFreq.data(), 19, MaxCodeLengthBits, ClLengths.data());
    std::array<std::uint16_t, 19> ClCodes{};
    CanonicalCodes(ClLengths.data(), 19, ClCodes.data());
    static constexpr std::uint8_t ClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int HClen = 19;
    while (HClen > 4 && ClLengths[ClOrder[HClen - 1]] == 0) --HClen;

    // A symbol takes at most 48 bits (a length code with its extra bits, a distance code with its
    // own); the header at most 14 + 19 * 3 + 316 * 14 bits.
    Bits.Reserve(Symbols.size() * 6 + 1024);
    Bits.Put(Final ? 1 : 0, 1);
    Bits.Put(2, 2); // dynamic Huffman codes
    Bits.Put(std::uint32_t(HLit - 257), 5);
    Bits.Put(std::uint32_t(HDist - 1), 5);
    Bits.Put(std::uint32_t(HClen - 4), 4);
    for (int I = 0; I < HClen; ++I)
        Bits.Put(ClLengths[ClOrder[I]], 3);
    static constexpr std::uint8_t RunExtraBits[3] = {2, 3, 7};
    for (int I = 0; I < RunCount; ++I) {
        const TRun R = Runs[I];
        Bits.Put(ClCodes[R.Symbol], ClLengths[R.Symbol]);
        if (R.Symbol >= 16) Bits.Put(R.Extra, RunExtraBits[R.Symbol - 16]);
    }

    std::array<std::uint16_t, LitLenCodes> LitCodes{};
    std::array<std::uint16_t, DistCodes> DistCodesOf{};
    CanonicalCodes(Lengths.data(), LitLenCodes, LitCodes.data());
    CanonicalCodes(Lengths.data() + LitLenCodes, DistCodes, DistCodesOf.data());
    const std::uint8_t* DistLengths = Lengths.data() + LitLenCodes;
    for (const TSymbol S : Symbols) {
        if (!(S & MatchFlag)) {
            Bits.Put(LitCodes[S], Lengths[S]);
            continue;
        }
        const unsigned Length = S & 0x1FF, Distance = (S >> 9) & 0xFFFF;
        const TLengthCode LC = LengthCode(Length);
        Bits.Put(LitCodes[LC.Code], Lengths[LC.Code]);
        if (LC.Extra) Bits.Put(Length - LC.Base, LC.Extra);
        const TDistCode DC = DistCode(Distance);
        Bits.Put(DistCodesOf[DC.Code], DistLengths[DC.Code]);
        if (DC.Extra) Bits.Put(Distance - DC.Base, DC.Extra);
    }
    Bits.Put(LitCodes[256], Lengths[256]);
}

// How many bytes from P equal those Distance before, up to Max.
inline std::size_t MatchLength(const std::uint8_t* P, std::size_t Distance, std::size_t Max) {
    const std::uint8_t* Q = P - Distance;
    std::size_t N = 0;
    while (N + 8 <= Max) {
        std::uint64_t A, B;
        std::memcpy(&A, P + N, 8);
        std::memcpy(&B, Q + N, 8);
        if (const std::uint64_t X = A ^ B) return N + std::size_t(__builtin_ctzll(X) >> 3);
        N += 8;
    }
    while (N < Max && P[N] == Q[N]) ++N;
    return N;
}

} // namespace

void DeflateBand(const std::uint8_t* Data, std::size_t Size, std::size_t History, std::size_t Stride, bool Final,
                 std::vector<std::uint8_t>& Out) {
    TBitWriter Bits(Out);
    std::vector<TSymbol> Symbols;
    Symbols.reserve(std::min(BlockSymbols, Size + 1));
    // Candidate distances, nearest first: the byte before (runs of one value, which the SUB filter
    // makes of a run of one colour), the pixel before and the row above.
    std::size_t Distances[3] = {1, 4, Stride};
    const int Candidates = Stride >= 1 && Stride <= Window ? 3 : 2;
    // And where the next four bytes last began, by a hash of them: the short patterns that recur
    // anywhere in the window (the same noise steps, the same edge of a stroke).
    std::vector<std::uint32_t> Recent(std::size_t(1) << HashBits, 0);
    bool Wrote = false;
    for (std::size_t I = 0; I < Size;) {
        const std::size_t Reach = History + I, Max = std::min(MaxMatch, Size - I);
        std::size_t Best = 0, BestDistance = 0;
        if (Max >= 4) {
            // A candidate is looked at only when its first three bytes match, compared at once: on
            // noise, where most bytes are literals, a byte-wise test would mostly mislead the branch
            // predictor.
            std::uint32_t Four;
            std::memcpy(&Four, Data + I, 4);
            for (int C = 0; C < Candidates; ++C) {
                const std::size_t D = Distances[C];
                if (D > Reach) continue;
                std::uint32_t Then;
                std::memcpy(&Then, Data + I - D, 4);
                if ((Four ^ Then) & 0xFFFFFFu) continue;
                const std::size_t L = MatchLength(Data + I, D, Max);
                if (L > Best) Best = L, BestDistance = D;
                if (Best == Max) break;
            }
            if (Best < Max) {
                std::uint32_t& Slot = Recent[(Four * 2654435761u) >> (32 - HashBits)];
                const std::size_t Seen = Slot;
                Slot = std::uint32_t(Reach + 1);
                if (Seen && Reach + 1 - Seen <= Window) {
                    const std::size_t D = Reach + 1 - Seen;
                    std::uint32_t Then;
                    std::memcpy(&Then, Data + I - D, 4);
                    if (D != BestDistance && Then == Four) {
                        const std::size_t L = MatchLength(Data + I, D, Max);
                        if (L > Best) Best = L, BestDistance = D;
                    }
                }
            }
        } else if (Max == MinMatch) {
            for (int C = 0; C < Candidates && !Best; ++C) {
                const std::size_t D = Distances[C];
                if (D <= Reach && std::memcmp(Data + I - D, Data + I, MinMatch) == 0) Best = MinMatch, BestDistance = D;
            }
        }
        if (Best >= MinMatch) {
            Symbols.push_back(MatchFlag | TSymbol(BestDistance) << 9 | TSymbol(Best));
            I += Best;
        } else {
            Symbols.push_back(Data[I]);
            ++I;
        }
        if (Symbols.size() == BlockSymbols) {
            WriteBlock(Bits, Symbols, Final && I == Size);
            Symbols.clear();
            Wrote = true;
        }
    }
    if (!Symbols.empty() || !Wrote) WriteBlock(Bits, Symbols, Final);
    if (Final) {
        Bits.Align();
        Bits.Finish();
        return;
    }
    // Sync flush: an empty stored block, which ends on a byte boundary.
    Bits.Reserve(8);
    Bits.Put(0, 3);
    Bits.Align();
    Bits.Finish();
    for (const std::uint8_t B : {0x00, 0x00, 0xFF, 0xFF})
        Out.push_back(B);
}

std::uint32_t Adler32Combine(std::uint32_t A, std::uint32_t B, std::uint64_t LengthB) {
    constexpr std::uint64_t Base = 65521;
    const std::uint64_t Rem = LengthB % Base;
    const std::uint64_t A1 = A & 0xFFFF, A2 = A >> 16, B1 = B & 0xFFFF, B2 = B >> 16;
    const std::uint64_t Sum1 = (A1 + B1 + Base - 1) % Base;
    const std::uint64_t Sum2 = (A2 + B2 + Rem * A1 + Base - Rem) % Base;
    return std::uint32_t(Sum1 | Sum2 << 16);
}
