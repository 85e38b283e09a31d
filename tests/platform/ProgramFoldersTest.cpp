// The program's files found from where the program lies: the build folder, an installed tree, and an
// installed tree moved elsewhere.
#include "platform/ProgramFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct TLayout {
    const char* Name;
    std::vector<const char*> Folders; // made below the scratch root
    const char* Program;              // the program's folder
    const char* Data;                 // expected: the scripts' folder
    const char* Modules;              // expected: the modules' folder
};

class ProgramFolders : public ::testing::TestWithParam<TLayout> {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("glyphora-folders-" + std::to_string(getpid()));
        fs::remove_all(Root);
    }
    void TearDown() override { fs::remove_all(Root); }
    fs::path Root;
};
} // namespace

TEST_P(ProgramFolders, AreFoundBesideTheProgram) {
    const TLayout& L = GetParam();
    for (const char* F : L.Folders)
        fs::create_directories(Root / F);
    const std::string Program = (Root / L.Program).string();
    EXPECT_EQ(DataFolderBeside(Program), (Root / L.Data).string());
    EXPECT_EQ(ModuleFolderBeside(Program), (Root / L.Modules).string());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramFolders,
    ::testing::Values(
        TLayout{"BuildFolder", {"build/bin/Libs", "build/bin/modules"}, "build/bin", "build/bin", "build/bin/modules"},
        TLayout{"Installed",
                {"usr/bin", "usr/lib/glyphora/modules", "usr/share/glyphora/Libs"},
                "usr/bin",
                "usr/share/glyphora",
                "usr/lib/glyphora/modules"},
        TLayout{"InstalledAndMoved",
                {"moved here/x/bin", "moved here/x/lib/glyphora/modules", "moved here/x/share/glyphora/Libs"},
                "moved here/x/bin",
                "moved here/x/share/glyphora",
                "moved here/x/lib/glyphora/modules"},
        // A build folder beside an installed tree is still the build folder.
        TLayout{"BuildFolderWinsOverAShareBesideIt",
                {"p/bin/Libs", "p/bin/modules", "p/share/glyphora", "p/lib/glyphora/modules"},
                "p/bin",
                "p/bin",
                "p/bin/modules"},
        TLayout{"NeitherKeepsTheProgramsFolder", {"lonely/bin"}, "lonely/bin", "lonely/bin", "lonely/bin/modules"}),
    [](const ::testing::TestParamInfo<TLayout>& Info) { return std::string(Info.param.Name); });

TEST(ProgramFileFolder, IsTheFolderOfTheRunningProgram) {
    const fs::path Folder = ProgramFileFolder();
    EXPECT_TRUE(fs::equivalent(Folder / fs::read_symlink("/proc/self/exe").filename(), "/proc/self/exe"));
}
