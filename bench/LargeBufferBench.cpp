// The cost of a large pixel buffer written whole once, as a picture's buffers are: fresh 4 KiB pages
// (what malloc's mapping gives a new process, a fault a page), a fresh huge-page block (a fault each
// 2 MiB), and a block kept from the previous picture (no fault).
#include "platform/LargeBuffer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/mman.h>

namespace {
void ReportBytes(benchmark::State& State, std::size_t Bytes) {
    State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Bytes));
}

// A fresh anonymous mapping of small pages, touched whole and unmapped.
void BM_LargeBuffer_SmallPagesFresh(benchmark::State& State) {
    const std::size_t Bytes = std::size_t(State.range(0)) << 20;
    for (auto _ : State) {
        void* P = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (P == MAP_FAILED) State.SkipWithError("mmap failed");
        ::madvise(P, Bytes, MADV_NOHUGEPAGE);
        std::memset(P, 1, Bytes);
        benchmark::DoNotOptimize(P);
        ::munmap(P, Bytes);
    }
    ReportBytes(State, Bytes);
}
BENCHMARK(BM_LargeBuffer_SmallPagesFresh)->ArgName("MiB")->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A fresh huge-page block each time (nothing kept).
void BM_LargeBuffer_HugePagesFresh(benchmark::State& State) {
    const std::size_t Bytes = std::size_t(State.range(0)) << 20;
    for (auto _ : State) {
        void* P = AllocateLarge(Bytes);
        std::memset(P, 1, Bytes);
        benchmark::DoNotOptimize(P);
        ReleaseLarge(P, Bytes);
        TrimLargeBuffers();
    }
    ReportBytes(State, Bytes);
}
BENCHMARK(BM_LargeBuffer_HugePagesFresh)->ArgName("MiB")->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// The next picture of a batch: the block comes back from the thread's keep, already faulted in.
void BM_LargeBuffer_HugePagesKept(benchmark::State& State) {
    const std::size_t Bytes = std::size_t(State.range(0)) << 20;
    ReleaseLarge(AllocateLarge(Bytes), Bytes);
    for (auto _ : State) {
        void* P = AllocateLarge(Bytes);
        std::memset(P, 1, Bytes);
        benchmark::DoNotOptimize(P);
        ReleaseLarge(P, Bytes);
    }
    TrimLargeBuffers();
    ReportBytes(State, Bytes);
}
BENCHMARK(BM_LargeBuffer_HugePagesKept)->ArgName("MiB")->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
