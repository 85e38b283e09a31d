// glyphora batch as a user runs it: pictures equal to single renders, shards that share a manifest,
// a rerun that finishes an interrupted one, a signal that leaves only whole files, bad arguments,
// and the libraries the headless picture jobs load.
#include "../export/PngReader.h"
#include "ProgramRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder with an out folder in it. The manifest lies beside out, and the
// relative paths in its lines lead into this folder, so Written shows what a run has produced.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-batch");
        fs::create_directories(Dir / "out");
    }
    void TearDown() override { fs::remove_all(Dir); }

    TRun Run(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, std::string>>& Env = {}) {
        return RunProgram(Args, Env, Dir / "run");
    }
    // Writes one job per line, always to the same file name, so a second call within a test
    // replaces the first manifest. The stream is closed on return, before a program reads the
    // file.
    fs::path Manifest(const std::vector<std::string>& Lines) {
        const fs::path P = Dir / "jobs.jsonl";
        std::ofstream Out(P);
        for (const std::string& L : Lines)
            Out << L << "\n";
        return P;
    }
    // N lines of distinct characters into out/N.png.
    std::vector<std::string> Lines(int N, int Size = 40) {
        std::vector<std::string> R;
        for (int I = 0; I < N; ++I)
            R.push_back("{\"text\": \"" + std::string(1, char('A' + I % 26)) + std::to_string(I) +
                        "\", \"output\": \"out/" + std::to_string(I) + ".png\", \"size\": " + std::to_string(Size) + "}");
        return R;
    }
    // Lists every name in out, temporary files included, so comparing the whole set also notices
    // leftovers.
    std::set<std::string> Written() const {
        std::set<std::string> R;
        for (const auto& E : fs::directory_iterator(Dir / "out"))
            R.insert(E.path().filename().string());
        return R;
    }
    fs::path Dir;
};

TEST_F(Batch, PicturesEqualSingleRendersByteForByte) {
    // Each case states one job twice, as manifest keys and as render options. The two must be kept
    // in step when a case is changed.
    struct {
        std::string Json;
        std::vector<std::string> Render;
        std::string File;
    } const Cases[] = {
        {R"("text": "福", "output": "out/a.bmp")", {"福"}, "a.bmp"},
        {R"("text": "禄寿", "output": "out/b.png", "size": 60, "color": "steelblue", "background": "#ffe")",
         {"禄寿", "--size", "60", "--color", "steelblue", "--background", "#ffe"}, "b.png"},
        {R"("text": "喜", "output": "out/c.png", "alpha": true, "set": {"Effect.FontEffect.Noise": 50, "Effect.FontEffect.Spray": 4})",
         {"喜", "--alpha", "--set", "Effect.FontEffect.Noise=50", "--set", "Effect.FontEffect.Spray=4"}, "c.png"},
        {R"("text": "Ag", "output": "out/d.svg", "font": "DejaVu Sans", "set": {"Effect.FontEffect.Blur": 20})",
         {"Ag", "--font", "DejaVu Sans", "--set", "Effect.FontEffect.Blur=20"}, "d.svg"},
        {R"("text": "春", "output": "out/e.bmp", "set": {"Effect.FontEffect.Noise": 80, "Effect.Quality": "aqLow"})",
         {"春", "--set", "Effect.FontEffect.Noise=80", "--set", "Effect.Quality=aqLow"}, "e.bmp"},
    };
    std::vector<std::string> Json;
    for (const auto& C : Cases)
        Json.push_back("{" + C.Json + "}");
    // Three jobs at once, so the pictures must not depend on the order or the thread in which they
    // are drawn. Noise and Spray have to give the same bytes in separate processes too.
    const TRun B = Run({"batch", Manifest(Json).string(), "--jobs", "3"});
    ASSERT_EQ(B.Status, 0) << B.Err;
    EXPECT_EQ(B.Out, "batch: 5 written, 0 skipped, 0 failed\n");
    for (const auto& C : Cases) {
        std::vector<std::string> Args{"render"};
        Args.insert(Args.end(), C.Render.begin(), C.Render.end());
        // Keeps the file ending of the case, so the single render writes the same format.
        const fs::path Single = Dir / ("single-" + C.File);
        Args.insert(Args.end(), {"-o", Single.string()});
        ASSERT_EQ(Run(Args).Status, 0) << C.File;
        const std::string A = Slurp(Dir / "out" / C.File), S = Slurp(Single);
        EXPECT_FALSE(A.empty()) << C.File;
        // Compared inside EXPECT_TRUE, which keeps the binary contents out of a failure message.
        EXPECT_TRUE(A == S) << C.File << " differs from the single render";
    }
}

TEST_F(Batch, ShardsTogetherWriteTheWholeSetOnce) {
    const fs::path M = Manifest(Lines(11, 24));
    // A multiset keeps a name that two shards both wrote, which the folder alone can't show
    // because the second file would replace the first.
    std::multiset<std::string> Wrote;
    // 11 lines don't divide evenly by 3, so the shards differ in size and a line lost or doubled
    // at a boundary would show.
    for (int K = 1; K <= 3; ++K) {
        const TRun R = Run({"batch", M.string(), "--shard", std::to_string(K) + "/3", "--jobs", "2"});
        ASSERT_EQ(R.Status, 0) << R.Err;
        // Plain progress lines (stderr is no terminal here): "[i/n] line L: wrote FILE".
        for (std::size_t At = 0; (At = R.Err.find(": wrote ", At)) != std::string::npos; At += 8)
            Wrote.insert(R.Err.substr(At + 8, R.Err.find('\n', At) - At - 8));
    }
    // The search text is 8 characters long, so each name was cut from At + 8 up to the end of its
    // line. 11 names in all and 11 different ones mean that no line was left out or done twice.
    EXPECT_EQ(Wrote.size(), 11u);
    EXPECT_EQ(std::set<std::string>(Wrote.begin(), Wrote.end()).size(), 11u) << "a picture was written twice";
    EXPECT_EQ(Written().size(), 11u);
}

TEST_F(Batch, SkipExistingFinishesTheRest) {
    const fs::path M = Manifest(Lines(6, 24));
    ASSERT_EQ(Run({"batch", M.string()}).Status, 0);
    const auto Kept = fs::last_write_time(Dir / "out/0.png");
    fs::remove(Dir / "out/3.png");
    fs::remove(Dir / "out/5.png");
    // Puts some time between the two runs, so that a rewritten 0.png would get a different time
    // from the one kept above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const TRun R = Run({"batch", M.string(), "--skip-existing"});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out, "batch: 2 written, 4 skipped, 0 failed\n");
    EXPECT_EQ(Written().size(), 6u);
    EXPECT_EQ(fs::last_write_time(Dir / "out/0.png"), Kept);
}

TEST_F(Batch, BadLinesAndFailingJobsAreReportedAndTheRunGoesOn) {
    const TRun R = Run({"batch",
                        Manifest({R"({"text": "A", "output": "out/a.png"})", R"({"text": "B", "output": "out/b.png", "sise": 9})",
                                  "", R"({"text": "C", "output": "out/c.png", "set": {"Effect.BackGround": "missing.png"}})",
                                  R"({"text": "D", "output": "out/a.png"})", R"({"text": "E", "output": "out/e.bmp"})"})
                            .string()});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, "batch: 2 written, 0 skipped, 3 failed\n");
    EXPECT_NE(R.Err.find("glyphora: line 2: unknown key \"sise\""), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("glyphora: line 4: "), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("missing.png"), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("glyphora: line 5: line 1 writes"), std::string::npos) << R.Err;
    EXPECT_EQ(Written(), (std::set<std::string>{"a.png", "e.bmp"}));
}

TEST_F(Batch, BadArgumentsExitWithTwoAndWriteNothing) {
    const fs::path Good = Manifest(Lines(2));
    const fs::path Array = Dir / "array.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it. It holds valid JSON, but as an array and not as one object per line.
    std::ofstream(Array) << "[{\"text\": \"A\", \"output\": \"out/a.png\"}]\n";
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } Cases[] = {
        {{"batch"}, "batch needs a manifest"},
        {{"batch", (Dir / "none.jsonl").string()}, "cannot read the manifest"},
        {{"batch", Dir.string()}, "not a file"},
        {{"batch", Array.string()}, "is not JSON Lines (line 1"},
        {{"batch", Good.string(), "--shard", "0/2"}, "--shard needs K/N with 1 <= K <= N"},
        {{"batch", Good.string(), "--shard", "3/2"}, "not '3/2'"},
        {{"batch", Good.string(), "--shard", "x/y"}, "not 'x/y'"},
        {{"batch", Good.string(), "--jobs", "0"}, "--jobs"},
        {{"batch", Good.string(), "--memory-limit", "lots"}, "--memory-limit"},
        {{"batch", Good.string(), "--frobnicate"}, "unknown option"},
    };
    for (const auto& C : Cases) {
        const TRun R = Run(C.Args);
        // Status 2 means the arguments or the manifest were refused before any job ran; failed
        // jobs give 1.
        EXPECT_EQ(R.Status, 2) << C.Message << "\n" << R.Err;
        EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
        // rfind with position 0 tests whether the message starts with the program's name.
        EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << R.Err;
    }
    EXPECT_TRUE(Written().empty());
}

// SIGTERM in the middle: the jobs in flight finish, nothing half-written is left, and the rerun with
// --skip-existing completes the set.
TEST_F(Batch, SignalLeavesOnlyWholeFilesAndSaysHowFar) {
    // Enough work that the signal, sent after about three pictures, comes well before the end.
    const int N = 120;
    const fs::path M = Manifest(Lines(N, 160));
    const fs::path Out = Dir / "run.stdout", Err = Dir / "run.stderr";
    // Forked here and not started through Run, because the test needs the process id while the
    // program is still at work.
    const pid_t Pid = fork();
    if (Pid == 0) {
        const int O = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Output goes to files that the parent can read during the run.
        dup2(O, 1);
        dup2(E, 2);
        execl(GLYPHORA_EXE, GLYPHORA_EXE, "batch", M.c_str(), "--jobs", "2", nullptr);
        // Reached only if execl fails. _exit leaves without running the exit handlers copied from
        // the test process.
        _exit(127);
    }
    // Wait for some pictures, then stop the run.
    for (int I = 0; I < 400 && Slurp(Err).find("[3/") == std::string::npos; ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(Pid, SIGTERM);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    // The program must catch the signal and exit by itself; being killed by it would show here as
    // not exited.
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    const std::string Said = Slurp(Err);
    EXPECT_NE(Said.find("glyphora: stopped by SIGTERM after "), std::string::npos) << Said;
    EXPECT_NE(Said.find("--skip-existing"), std::string::npos) << Said;
    const std::set<std::string> Files = Written();
    // The wait above saw "[3/", so at least three pictures were done.
    EXPECT_GE(Files.size(), 3u);
    EXPECT_LT(Files.size(), std::size_t(N)) << "the run was not stopped early";
    for (const std::string& F : Files) {
        EXPECT_TRUE(ReadPng((Dir / "out" / F).string()).Ok) << F << " is not a whole PNG";
        EXPECT_NE(F[0], '.') << "a temporary file is left: " << F;
    }
    const TRun Rest = Run({"batch", M.string(), "--skip-existing"});
    EXPECT_EQ(Rest.Status, 0) << Rest.Err;
    // The two counts must add up to N: with 7 files left by the first run, it expects 113 written
    // and 7 skipped.
    EXPECT_EQ(Rest.Out, "batch: " + std::to_string(N - Files.size()) + " written, " + std::to_string(Files.size()) +
                            " skipped, 0 failed\n");
    EXPECT_EQ(Written().size(), std::size_t(N));
}

// Lines with a design document run through the scripts (the documents module, loaded by the batch)
// and give what render --doc gives; a missing document fails its line only.
TEST_F(Batch, DocumentLinesGiveWhatRenderDocGives) {
    ASSERT_EQ(Run({"render", "福", "--size", "40", "--set", "Effect.FontEffect.Noise=30", "-o", (Dir / "d.sym").string()}).Status, 0);
    const TRun R = Run({"batch", Manifest({R"({"doc": "d.sym", "output": "out/doc.png"})",
                                           R"({"text": "禄", "size": 30, "output": "out/lu.sym"})",
                                           R"({"text": "寿", "size": 30, "output": "out/shou.png"})",
                                           R"({"doc": "missing.sym", "output": "out/none.png"})"})
                                     .string()});
    // One failed line is enough for status 1, although the other three were written.
    EXPECT_EQ(R.Status, 1) << R.Err;
    EXPECT_EQ(R.Out, "batch: 3 written, 0 skipped, 1 failed\n");
    EXPECT_NE(R.Err.find("glyphora: line 4: "), std::string::npos) << R.Err;
    ASSERT_EQ(Run({"render", "--doc", (Dir / "d.sym").string(), "-o", (Dir / "single.png").string()}).Status, 0);
    EXPECT_TRUE(Slurp(Dir / "out/doc.png") == Slurp(Dir / "single.png"));
    EXPECT_EQ(Written(), (std::set<std::string>{"doc.png", "lu.sym", "shou.png"}));
}

// The documents module that the batch loads for a document line is checked as the launcher checks
// its own: a damaged one fails those lines in words, and the pictures are still drawn.
TEST_F(Batch, DamagedDocumentsModuleFailsItsLinesOnly) {
    // Works on a copy of the program, so the built modules stay as they are for the other tests.
    const fs::path Built = fs::path(GLYPHORA_EXE).parent_path(), Copy = Dir / "program";
    fs::create_directories(Copy / "modules");
    fs::copy_file(Built / "glyphora", Copy / "glyphora");
    for (const char* Name : {"glyphora-batch.so", "glyphora-batch.so.check", "glyphora-docs.so.check"})
        fs::copy_file(Built / "modules" / Name, Copy / "modules" / Name);
    std::string Docs = Slurp(Built / "modules" / "glyphora-docs.so");
    // XOR with a non-zero value is certain to change the byte, and the file keeps its length. The
    // check file was copied unchanged, so it no longer matches the module.
    Docs[Docs.size() / 2] ^= 0x5A;
    std::ofstream(Copy / "modules" / "glyphora-docs.so", std::ios::binary) << Docs;
    // Drawn with the undamaged program; the document itself is in order, and just the module that
    // would load it is not.
    ASSERT_EQ(Run({"render", "福", "--size", "30", "-o", (Dir / "d.sym").string()}).Status, 0);
    // The second line needs no documents module and must still be drawn, which gives one written
    // and one failed.
    const TRun R = RunProgramAt((Copy / "glyphora").string(),
                                {"batch", Manifest({R"({"doc": "d.sym", "output": "out/doc.png"})",
                                                    R"({"text": "寿", "size": 30, "output": "out/shou.png"})"})
                                              .string()},
                                {}, Dir / "run");
    EXPECT_EQ(R.Status, 1) << R.Err;
    EXPECT_NE(R.Err.find("damaged"), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out, "batch: 1 written, 0 skipped, 1 failed\n");
    EXPECT_EQ(Written(), (std::set<std::string>{"shou.png"}));
}

// The picture jobs run on the label's engine: neither the render nor the batch module loads the
// toolkit (the dynamic loader's own record, LD_DEBUG=libs).
TEST_F(Batch, PictureJobsLoadNoToolkit) {
    const std::vector<std::vector<std::string>> Cases = {
        {"render", "福", "--size", "30", "-o", (Dir / "r.png").string()},
        {"render", "福", "--size", "30", "-o", (Dir / "r.svg").string()},
        {"batch", Manifest(Lines(3, 20)).string()},
    };
    for (const auto& Args : Cases) {
        // The loader adds a dot and the process id to this name, so the records are found by the
        // prefix "ld.".
        const fs::path Log = Dir / "ld";
        const TRun R = Run(Args, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", Log.string()}});
        EXPECT_EQ(R.Status, 0) << Args[0] << R.Err;
        std::string Loaded;
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().rfind("ld.", 0) == 0) {
                Loaded += Slurp(E.path());
                // Removed after reading, so the next case doesn't find the libraries of this one.
                fs::remove(E.path());
            }
        // Without this check an empty record would pass all the searches below, since nothing can
        // be found in it.
        EXPECT_NE(Loaded.find("calling init"), std::string::npos) << "the loader's record is empty";
        for (const char* Lib : {"libQt6Widgets", "libQt6Gui", "libQt6Core", "libpython", "libGL"})
            EXPECT_EQ(Loaded.find(Lib), std::string::npos) << Args[0] << " " << Args.back() << " loads " << Lib;
    }
}

} // namespace
