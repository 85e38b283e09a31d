// render --list-presets and --preset, run as the real program: the names, the order of a preset
// against --set, a name that is not there, and the user's own presets beside the built-in ones.
#include "ProgramRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the real program's render command and checks what comes back: exit status, the text on both
// streams, and the colour of a picture's corner pixel. Each test starts from a fresh folder that
// also serves as the program's user data folder, so presets exist there only if the test writes
// them before its run. Pictures are written as BMP where a colour matters, since its pixels can be
// read by plain arithmetic on the file's bytes.
class CliPresets : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-presets");
        fs::create_directories(Dir / "data");
    }
    void TearDown() override { fs::remove_all(Dir); }

    // The user's presets live under Dir/data; none unless a test writes some.
    TRun Run(const std::vector<std::string>& Args) {
        // Without this variable the presets of whoever runs the tests could be listed too,
        // upsetting the checks on the last name and on the number of warnings.
        return RunProgram(Args, {{"XDG_DATA_HOME", (Dir / "data").string()}}, Dir / "run");
    }

    void WriteUserPreset(const std::string& File, const std::string& Text) {
        fs::create_directories(Dir / "data/glyphora/presets");
        std::ofstream(Dir / "data/glyphora/presets" / File) << Text;
    }

    static std::vector<std::string> LinesOf(const std::string& S) {
        std::vector<std::string> L;
        std::istringstream In(S);
        // A newline at the end of the text adds no empty entry, so back() is the last printed
        // line; empty text gives an empty vector.
        for (std::string Line; std::getline(In, Line);)
            L.push_back(Line);
        return L;
    }

    // The pixel at (X, Y) from the top of a 24-bit bottom-up BMP, as 0xRRGGBB.
    static std::uint32_t BmpPixel(const fs::path& P, int X, int Y) {
        const std::string F = Slurp(P);
        // Little-endian. Each byte goes through uint8_t first, because a signed char of 0x80 or
        // more would sign-extend and overwrite the higher bytes.
        auto I32 = [&](std::size_t At) {
            return int(std::uint8_t(F[At]) | std::uint8_t(F[At + 1]) << 8 | std::uint8_t(F[At + 2]) << 16 |
                       std::uint32_t(std::uint8_t(F[At + 3])) << 24);
        };
        const int Offset = I32(10), Width = I32(18), Height = I32(22);
        // Rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3
        // gives 16.
        const std::size_t Stride = std::size_t((Width * 3 + 3) & ~3);
        // The top row is last in the file, so Y = 0 picks row Height - 1. X and Y must lie inside
        // the picture.
        const std::size_t At = std::size_t(Offset) + std::size_t(Height - 1 - Y) * Stride + std::size_t(X) * 3;
        // The bytes are stored blue, green, red: 0x1E88E5 lies in the file as E5 88 1E.
        return std::uint32_t(std::uint8_t(F[At + 2])) << 16 | std::uint32_t(std::uint8_t(F[At + 1])) << 8 |
               std::uint8_t(F[At]);
    }

    fs::path Dir;
};

} // namespace

TEST_F(CliPresets, ListPresetsPrintsTheBuiltInNamesOneALine) {
    const TRun R = Run({"render", "--list-presets"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const std::vector<std::string> Names = LinesOf(R.Out);
    // A lower bound, so that adding a preset doesn't break the test.
    EXPECT_GE(Names.size(), 12u) << R.Out;
    for (const char* Name : {"Soft shadow", "Gold gradient", "Double outline", "Neon glow", "Chrome", "Emboss", "Hollow",
                             "Ink on rice paper", "Festive red and gold", "Ice", "3D extrusion", "Stamp seal"})
        EXPECT_NE(std::find(Names.begin(), Names.end(), Name), Names.end()) << Name;
}

TEST_F(CliPresets, PresetComesBeforeEverySetWhereverItIsWritten) {
    // "Comic pop" paints a blue background; a --set of the background wins whether it is written
    // before or after --preset, and without one the preset's blue shows.
    const struct {
        const char* Case;
        std::vector<std::string> Args;
        std::uint32_t Corner;
    } Rows[] = {
        {"preset alone", {"--preset", "Comic pop"}, 0x1E88E5},
        {"set after preset", {"--preset", "Comic pop", "--set", "Effect.BackColor=#00FF00"}, 0x00FF00},
        {"set before preset", {"--set", "Effect.BackColor=#00FF00", "--preset", "comic POP"}, 0x00FF00},
        {"no preset", {}, 0xFFFFFF},
    };
    for (const auto& Row : Rows) {
        std::vector<std::string> Args{"render", "A", "-o", (Dir / "a.bmp").string(), "--size", "40"};
        Args.insert(Args.end(), Row.Args.begin(), Row.Args.end());
        const TRun R = Run(Args);
        // Must stop the test: every row writes the same a.bmp, so after a failed run the pixel
        // check could read the previous row's picture.
        ASSERT_EQ(R.Status, 0) << Row.Case << ": " << R.Err;
        EXPECT_EQ(BmpPixel(Dir / "a.bmp", 0, 0), Row.Corner) << Row.Case;
    }
}

TEST_F(CliPresets, UnknownPresetExitsWithTwoSayingHowToListThem) {
    const TRun R = Run({"render", "A", "-o", (Dir / "a.png").string(), "--preset", "No such look"});
    EXPECT_EQ(R.Status, 2);
    EXPECT_NE(R.Err.find("No such look"), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("--list-presets"), std::string::npos) << R.Err;
    EXPECT_FALSE(fs::exists(Dir / "a.png"));
}

TEST_F(CliPresets, UserPresetsFollowTheBuiltInsAndDamagedOnesAreNamedOnce) {
    WriteUserPreset("mine.json", R"({"format": "glyphora-preset", "version": 1, "name": "Mine",
                                     "properties": {"Effect.BackColor": "#102030"}})");
    // The text ends after a comma, so it is not complete JSON.
    WriteUserPreset("broken.json", R"({"format": "glyphora-preset", "version": 1, "name": "Broken",)");
    const TRun List = Run({"render", "--list-presets"});
    ASSERT_EQ(List.Status, 0) << List.Err;
    const std::vector<std::string> Names = LinesOf(List.Out);
    ASSERT_FALSE(Names.empty());
    EXPECT_EQ(Names.back(), "Mine");
    const std::vector<std::string> Warnings = LinesOf(List.Err);
    // Asserted, since Warnings[0] is read next.
    ASSERT_EQ(Warnings.size(), 1u) << List.Err;
    EXPECT_NE(Warnings[0].find("broken.json"), std::string::npos) << Warnings[0];

    // The broken file is still in the folder, and must not keep its sound neighbour from being
    // applied.
    const TRun R = Run({"render", "A", "-o", (Dir / "a.bmp").string(), "--size", "40", "--preset", "Mine"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(BmpPixel(Dir / "a.bmp", 0, 0), 0x102030u);
}
