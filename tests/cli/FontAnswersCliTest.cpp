// The faces fontconfig matched, kept between runs: a second run draws the same picture from the kept
// answer (without asking fontconfig: a planted answer is what it draws with), and a user
// configuration that maps the face elsewhere takes effect at once.
#include "ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

TEST(FontAnswers, KeptBetweenRunsAndDroppedWhenTheConfigurationChanges) {
    const fs::path Dir = FreshTestFolder("glyphora-fontanswers");
    fs::create_directories(Dir / "config");
    const std::vector<std::pair<std::string, std::string>> Env = {
        {"XDG_CACHE_HOME", (Dir / "cache").string()},
        {"XDG_CONFIG_HOME", (Dir / "config").string()},
    };
    // One file per installation, named by where its alias files are.
    auto AnswersFile = [&] {
        fs::path Found;
        if (fs::is_directory(Dir / "cache" / "glyphora"))
            for (const auto& E : fs::directory_iterator(Dir / "cache" / "glyphora"))
                if (E.path().filename().string().rfind("fontconfig-answers-", 0) == 0) Found = E.path();
        return Found;
    };
    auto Render = [&](const std::string& Name, const std::vector<std::string>& More = {}) {
        std::vector<std::string> Args = {"render", "福", "--size", "60", "-o", (Dir / Name).string()};
        Args.insert(Args.end(), More.begin(), More.end());
        const TRun R = RunProgram(Args, Env, Dir / "run");
        EXPECT_EQ(R.Status, 0) << Name << ": " << R.Err;
        EXPECT_EQ(R.Err, "") << Name;
        return Slurp(Dir / Name);
    };

    const std::string First = Render("first.bmp");
    const fs::path Answers = AnswersFile();
    ASSERT_FALSE(Answers.empty());
    EXPECT_NE(Slurp(Answers).find("uming"), std::string::npos);
    EXPECT_EQ(Render("second.bmp"), First);
    const std::string Kai = Render("kai.bmp", {"--font", "AR PL UKai CN"});
    ASSERT_NE(Kai, First);

    // The user maps the face to another one: the kept answer no longer holds.
    const fs::path UserConf = Dir / "config" / "fontconfig" / "fonts.conf";
    fs::create_directories(UserConf.parent_path());
    std::ofstream(UserConf) << R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <test qual="any" name="family"><string>AR PL UMing CN</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>AR PL UKai CN</string></edit>
  </match>
</fontconfig>
)";
    EXPECT_EQ(Render("mapped.bmp"), Kai);
    fs::remove_all(UserConf.parent_path());
    EXPECT_EQ(Render("unmapped.bmp"), First);

    // A kept answer is drawn with as it stands: plant UKai's file in the answers for UMing (the
    // answer lines, after the lines of what they depend on).
    std::string Kept = Slurp(Answers);
    std::size_t At = Kept.find("\nface\t");
    ASSERT_NE(At, std::string::npos);
    int Planted = 0;
    while ((At = Kept.find("uming.ttc\t", At)) != std::string::npos)
        Kept.replace(At, 9, "ukai.ttc"), ++Planted;
    ASSERT_GT(Planted, 0);
    std::ofstream(Answers, std::ios::trunc) << Kept;
    EXPECT_EQ(Render("planted.bmp"), Kai);
    fs::remove_all(Dir);
}
