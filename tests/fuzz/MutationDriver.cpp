// A seeded mutation loop for the fuzz targets where libFuzzer is not at hand: every corpus file as
// it is, then Iterations inputs made from them by the usual mutations (bit flips, interesting byte
// and word values, inserted, deleted and repeated runs, splices of two files). The seed makes a
// failing run repeatable; the sanitizers of the build turn any fault into an abort.
//
// usage: fuzz_X CORPUS_DIR [ITERATIONS [SEED]]
#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {
using TBytes = std::vector<std::uint8_t>;

void Mutate(TBytes& B, const std::vector<TBytes>& Corpus, std::mt19937_64& R) {
    auto Pick = [&](std::size_t N) { return N ? std::size_t(R() % N) : 0; };
    const int Steps = 1 + int(R() % 4);
    for (int s = 0; s < Steps; ++s) {
        switch (R() % 7) {
        case 0: // flip a bit
            if (!B.empty()) B[Pick(B.size())] ^= std::uint8_t(1u << (R() % 8));
            break;
        case 1: { // an interesting byte
            static const std::uint8_t Bytes[] = {0, 1, 0x7F, 0x80, 0xFF, '0', '9', '=', '-', '#', '\n'};
            if (!B.empty()) B[Pick(B.size())] = Bytes[R() % sizeof Bytes];
            break;
        }
        case 2: { // an interesting 32-bit word, either byte order
            static const std::uint32_t Words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 0x3FFF, 65535};
            if (B.size() >= 4) {
                const std::uint32_t W = Words[R() % std::size(Words)];
                const std::size_t At = Pick(B.size() - 3);
                const bool Big = R() & 1;
                for (int i = 0; i < 4; ++i)
                    B[At + i] = std::uint8_t(W >> (8 * (Big ? 3 - i : i)));
            }
            break;
        }
        case 3: // delete a run
            if (!B.empty()) {
                const std::size_t At = Pick(B.size()), Len = 1 + Pick(std::min<std::size_t>(64, B.size() - At));
                B.erase(B.begin() + long(At), B.begin() + long(std::min(B.size(), At + Len)));
            }
            break;
        case 4: { // insert random bytes
            const std::size_t At = Pick(B.size() + 1), Len = 1 + R() % 16;
            TBytes Ins(Len);
            for (auto& c : Ins)
                c = std::uint8_t(R());
            B.insert(B.begin() + long(At), Ins.begin(), Ins.end());
            break;
        }
        case 5: // repeat a run
            if (!B.empty() && B.size() < 1 << 16) {
                const std::size_t At = Pick(B.size()), Len = 1 + Pick(std::min<std::size_t>(32, B.size() - At));
                const TBytes Run(B.begin() + long(At), B.begin() + long(At + Len));
                B.insert(B.begin() + long(At), Run.begin(), Run.end());
            }
            break;
        default: // splice with another corpus file
            if (!Corpus.empty()) {
                const TBytes& O = Corpus[Pick(Corpus.size())];
                const std::size_t Cut = Pick(B.size() + 1), From = Pick(O.size() + 1);
                B.resize(Cut);
                B.insert(B.end(), O.begin() + long(From), O.end());
            }
            break;
        }
    }
    if (B.size() > (1u << 20)) B.resize(1u << 20);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [ITERATIONS [SEED]]\n", argv[0]);
        return 2;
    }
    const long Iterations = argc > 2 ? std::atol(argv[2]) : 1000;
    const std::uint64_t Seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261216;
    std::vector<TBytes> Corpus;
    std::vector<std::filesystem::path> Files;
    for (const auto& E : std::filesystem::directory_iterator(argv[1]))
        if (E.is_regular_file()) Files.push_back(E.path());
    std::sort(Files.begin(), Files.end());
    for (const auto& F : Files) {
        std::ifstream In(F, std::ios::binary);
        Corpus.emplace_back(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    if (Corpus.empty()) {
        std::fprintf(stderr, "%s: no corpus in %s\n", argv[0], argv[1]);
        return 2;
    }
    for (const TBytes& B : Corpus)
        LLVMFuzzerTestOneInput(B.data(), B.size());
    std::mt19937_64 R(Seed);
    for (long i = 0; i < Iterations; ++i) {
        TBytes B = Corpus[R() % Corpus.size()];
        Mutate(B, Corpus, R);
        LLVMFuzzerTestOneInput(B.data(), B.size());
    }
    std::printf("%s: %zu corpus files and %ld mutations (seed %llu) ran clean\n", argv[0], Corpus.size(),
                Iterations, static_cast<unsigned long long>(Seed));
    return 0;
}
