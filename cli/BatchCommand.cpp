// glyphora batch: the render job of every line of a manifest, in one process over several worker
// threads. Each thread draws with label engines and a text rasteriser of its own (FreeType faces,
// buffers, the noise stream restarted per job), so a picture is the same byte for byte as the one
// `render` writes for the same options. Every output is written whole or not at all; SIGINT and
// SIGTERM stop the taking of new jobs, let the ones in flight finish, and say how far the run got.
// Lines with a document ("doc" or a .sym output) need the scripts: they run on the calling thread
// through the runner the caller gives (the documents module), while the workers draw the rest.
#include "cli/BatchManifest.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "export/PngExport.h"

#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct TBatchOptions {
    std::string Manifest;
    int Jobs = 0; // 0: the cores
    TShard Shard;
    bool SkipExisting = false;
    std::optional<std::uint64_t> MemoryLimit;
};

TBatchOptions ParseBatch(const std::vector<std::string>& Args) {
    TBatchOptions O;
    TArgReader R(Args, "batch");
    while (R.Next()) {
        const std::string& Name = R.Name();
        if (R.Positional()) {
            if (!O.Manifest.empty()) throw EUsage("unexpected argument '" + Name + "' (the manifest is '" + O.Manifest + "')");
            O.Manifest = Name;
        } else if (Name == "--jobs" || Name == "-j")
            O.Jobs = ParseIntOption(R.Take(), "--jobs", 1, 256);
        else if (Name == "--shard")
            O.Shard = ParseShard(R.Take());
        else if (Name == "--skip-existing")
            O.SkipExisting = true;
        else if (Name == "--memory-limit")
            O.MemoryLimit = ParseMemoryLimit(R.Take());
        else
            R.Unknown();
    }
    if (O.Manifest.empty()) throw EUsage("batch needs a manifest: glyphora batch JOBS.jsonl (one JSON object a line)");
    return O;
}

struct TJob {
    std::size_t Line = 0;
    TRenderOptions Options;
};

std::atomic<int> GStopSignal{0};

extern "C" void StopBatch(int Signal) {
    GStopSignal.store(Signal, std::memory_order_relaxed);
}

// Reports from several threads, one whole line at a time; on a terminal the progress bar is
// redrawn in place below them.
class TReporter {
public:
    explicit TReporter(std::size_t Total) : FTotal(Total), FTerminal(::isatty(2) == 1) {}

    void Line(const std::string& Text) {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FTerminal) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "glyphora: %s\n", Text.c_str());
        if (FTerminal) Bar();
        std::fflush(stderr);
    }
    enum TOutcome { oWritten, oSkipped, oFailed };
    void Done(const TJob& Job, TOutcome Outcome) {
        std::lock_guard<std::mutex> Guard(FLock);
        ++(Outcome == oWritten ? FWritten : Outcome == oSkipped ? FSkipped : FFailed);
        if (FTerminal) {
            const auto Now = std::chrono::steady_clock::now();
            if (Now - FLastBar > std::chrono::milliseconds(100) || Finished() == FTotal) {
                FLastBar = Now;
                Bar();
            }
        } else if (Outcome != oFailed) {
            std::fprintf(stderr, "[%zu/%zu] line %zu: %s %s\n", Finished(), FTotal, Job.Line,
                         Outcome == oWritten ? "wrote" : "skipped", Job.Options.Output.c_str());
        }
        std::fflush(stderr);
    }
    void EndBar() {
        if (FTerminal && FTotal > 0) std::fputs("\n", stderr);
    }
    std::size_t Written() const { return FWritten; }
    std::size_t Skipped() const { return FSkipped; }
    std::size_t Failed() const { return FFailed; }
    std::size_t Finished() const { return FWritten + FSkipped + FFailed; }

private:
    void Bar() {
        const std::size_t Width = 30, Filled = FTotal ? Finished() * Width / FTotal : Width;
        std::fprintf(stderr, "\r[%s%s] %zu/%zu  written %zu, skipped %zu, failed %zu", std::string(Filled, '#').c_str(),
                     std::string(Width - Filled, '.').c_str(), Finished(), FTotal, FWritten, FSkipped, FFailed);
    }
    std::mutex FLock;
    std::size_t FTotal, FWritten = 0, FSkipped = 0, FFailed = 0;
    bool FTerminal;
    std::chrono::steady_clock::time_point FLastBar{};
};

bool Exists(const std::string& Path) {
    struct stat St {};
    return ::stat(Path.c_str(), &St) == 0;
}

void RunOne(const TJob& Job, const TDocumentJobRunner* Document, TReporter& Report, bool SkipExisting) {
    if (SkipExisting && Exists(Job.Options.Output)) {
        Report.Done(Job, TReporter::oSkipped);
        return;
    }
    TRenderHooks Hooks;
    Hooks.Warn = [&](const std::string& Text) { Report.Line("line " + std::to_string(Job.Line) + ": warning: " + Text); };
    try {
        if (Document)
            (*Document)(Job.Options);
        else
            RunRenderJob(Job.Options, Hooks);
        Report.Done(Job, TReporter::oWritten);
    } catch (const std::exception& E) {
        Report.Line("line " + std::to_string(Job.Line) + ": " + E.what());
        Report.Done(Job, TReporter::oFailed);
    }
}

} // namespace

int RunBatchCommand(const std::vector<std::string>& Args, const TDocumentJobRunner& RunDocumentJob) {
    const TBatchOptions B = ParseBatch(Args);
    struct stat St {};
    if (::stat(B.Manifest.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
        throw EUsage("cannot read the manifest \"" + B.Manifest + "\" (not a file)");
    std::ifstream In(B.Manifest, std::ios::binary);
    if (!In) throw EUsage("cannot read the manifest \"" + B.Manifest + "\"");
    if (B.MemoryLimit) ImageLimits().MaxJobBytes = *B.MemoryLimit;
    std::jthread WarmFonts([] {
        try {
            TTextRasterizer::WarmUp();
        } catch (...) {
        }
    });

    // Every line of this shard is read and checked before anything renders.
    const std::string Folder = FolderOf(B.Manifest);
    std::vector<TJob> Jobs;
    std::vector<std::pair<std::size_t, std::string>> Bad;
    std::map<std::string, std::size_t> Outputs;
    std::string Text;
    std::size_t LineNumber = 0, FirstObjectLine = 0;
    while (std::getline(In, Text)) {
        ++LineNumber;
        if (!Text.empty() && Text.back() == '\r') Text.pop_back();
        if (Text.find_first_not_of(" \t") == std::string::npos) continue;
        const bool First = FirstObjectLine == 0;
        if (First) FirstObjectLine = LineNumber;
        // A file that does not even start as JSON Lines is the wrong file, not a run with bad lines.
        if (First && Text.find_first_not_of(" \t") != std::string::npos && Text[Text.find_first_not_of(" \t")] != '{')
            throw EUsage("\"" + B.Manifest + "\" is not JSON Lines (line " + std::to_string(LineNumber) +
                         " is no JSON object): one object a line, such as {\"text\": \"福\", \"output\": \"fu.png\"}");
        if (!B.Shard.Takes(LineNumber)) continue;
        try {
            TJob Job{LineNumber, ParseManifestLine(Text, Folder)};
            // A document job may run in another module, which keeps its own limit.
            Job.Options.MemoryLimit = B.MemoryLimit;
            const auto [It, New] = Outputs.emplace(Job.Options.Output, LineNumber);
            if (!New) throw EUsage("line " + std::to_string(It->second) + " writes \"" + Job.Options.Output + "\" already");
            Jobs.push_back(std::move(Job));
        } catch (const std::exception& E) {
            Bad.emplace_back(LineNumber, E.what());
        }
    }
    WarmFonts.join();

    TReporter Report(Jobs.size() + Bad.size());
    for (const auto& [Line, Why] : Bad) {
        Report.Line("line " + std::to_string(Line) + ": " + Why);
        Report.Done(TJob{Line, {}}, TReporter::oFailed);
    }

    // From here on a signal lets the jobs in flight finish, so that only whole files are left.
    struct sigaction Stop {}, OldInt {}, OldTerm {};
    Stop.sa_handler = StopBatch;
    sigemptyset(&Stop.sa_mask);
    ::sigaction(SIGINT, &Stop, &OldInt);
    ::sigaction(SIGTERM, &Stop, &OldTerm);

    std::vector<const TJob*> Pictures, Documents;
    for (const TJob& J : Jobs)
        (IsDocumentJob(J.Options) ? Documents : Pictures).push_back(&J);
    std::atomic<std::size_t> Next{0};
    const int Threads = std::max(1, std::min<int>(B.Jobs ? B.Jobs : int(std::max(1u, std::thread::hardware_concurrency())),
                                                  int(std::max<std::size_t>(Pictures.size(), 1))));
    // With a worker on every core, a large picture's PNG bands stay on the worker that draws it.
    if (Threads > 1) SetPngWriterThreads(1);
    {
        std::vector<std::jthread> Workers;
        for (int T = 0; T < Threads && !Pictures.empty(); ++T)
            Workers.emplace_back([&] {
                for (;;) {
                    if (GStopSignal.load(std::memory_order_relaxed)) return;
                    const std::size_t I = Next.fetch_add(1);
                    if (I >= Pictures.size()) return;
                    RunOne(*Pictures[I], nullptr, Report, B.SkipExisting);
                }
            });
        // The documents on this thread: the scripts and the label they hold stay on one thread.
        for (const TJob* J : Documents) {
            if (GStopSignal.load(std::memory_order_relaxed)) break;
            if (!RunDocumentJob) {
                Report.Line("line " + std::to_string(J->Line) +
                            ": a design document needs the application scripts, which this build lacks");
                Report.Done(*J, TReporter::oFailed);
                continue;
            }
            RunOne(*J, &RunDocumentJob, Report, B.SkipExisting);
        }
    }
    Report.EndBar();
    ::sigaction(SIGINT, &OldInt, nullptr);
    ::sigaction(SIGTERM, &OldTerm, nullptr);

    const std::size_t Total = Jobs.size() + Bad.size();
    if (const int Signal = GStopSignal.load()) {
        std::fprintf(stderr,
                     "glyphora: stopped by %s after %zu of %zu jobs (%zu written, %zu skipped, %zu failed); every "
                     "written file is whole: run again with --skip-existing to finish\n",
                     Signal == SIGINT ? "SIGINT" : "SIGTERM", Report.Finished(), Total, Report.Written(),
                     Report.Skipped(), Report.Failed());
        return 1;
    }
    std::printf("batch: %zu written, %zu skipped, %zu failed\n", Report.Written(), Report.Skipped(), Report.Failed());
    return Report.Failed() ? 1 : 0;
}
