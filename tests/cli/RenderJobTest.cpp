// The render job in-process: however many settings a job writes, it draws its picture once, and the
// PNG job's picture is the one PaintTo draws over white.
#include "../export/PngReader.h"
#include "cli/Commands.h"
#include "render/AAFont/AAFont.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TJob {
    const char* Name;
    const char* Output;
    std::vector<std::string> Settings;
};

class RenderJob : public ::testing::TestWithParam<TJob> {};

TEST_P(RenderJob, DrawsThePictureOnce) {
    const fs::path Dir = fs::temp_directory_path() / ("glyphora-job-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const fs::path Out = Dir / GetParam().Output;
    std::vector<std::string> Args{"福禄", "-o", Out.string(), "--size", "60"};
    for (const std::string& S : GetParam().Settings) {
        Args.push_back("--set");
        Args.push_back(S);
    }
    const long Before = TAAFontEx::DrawCount();
    EXPECT_EQ(RunRenderCommand(Args), 0);
    EXPECT_EQ(TAAFontEx::DrawCount(), Before + 1);
    EXPECT_TRUE(fs::exists(Out));
    if (Out.extension() == ".png") {
        const TReadPng P = ReadPng(Out.string());
        ASSERT_TRUE(P.Ok);
        int Ink = 0;
        for (int Y = 0; Y < P.Height; ++Y)
            for (int X = 0; X < P.Width; ++X)
                Ink += P.At(X, Y)[3] == 255 && P.At(X, Y)[1] < 128; // dark or the start-up red
        EXPECT_GT(Ink, 50);
    }
    fs::remove_all(Dir);
}

// Every effect that changes the label's size (angle, shadow offset, border) and the ones that draw
// from the shared generator (noise, spray).
const std::vector<std::string> Busy{"Effect.Quality=aqHigh",
                                    "Effect.FontEffect.Angle=30",
                                    "Effect.FontEffect.Gradual.Enabled=1",
                                    "Effect.FontEffect.Shadow.Enabled=1",
                                    "Effect.FontEffect.Noise=40",
                                    "Effect.FontEffect.Spray=3",
                                    "Border=7"};

INSTANTIATE_TEST_SUITE_P(Jobs, RenderJob,
                         ::testing::Values(TJob{"PlainPng", "a.png", {}}, TJob{"PlainBmp", "a.bmp", {}},
                                           TJob{"BusyPng", "b.png", Busy}, TJob{"BusyBmp", "b.bmp", Busy},
                                           TJob{"TransparentPng", "t.png", {"Effect.Transparent=1"}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
