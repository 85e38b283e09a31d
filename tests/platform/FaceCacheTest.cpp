// fontconfig's kept answers: given back while nothing they depend on has changed, and dropped
// whole when anything has (a user configuration appears, the locale or a font file changes), or
// when the file is not one this program wrote.
#include "platform/FaceCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder, a fontconfig configuration loaded with the user's folders
// pointed into it, and a text file in place of a font. Fill writes the answers file, and the tests
// then open new TFaceCache objects on the same path to see what was kept.
class FaceCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart; tests in one process share the path,
        // so leftovers are removed first.
        Dir = fs::temp_directory_path() / ("glyphora-facecache-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "config");
        fs::create_directories(Dir / "fonts");
        // The user's fontconfig places under the test's control.
        for (const char* Name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* Old = std::getenv(Name);
            // An unset variable is saved as nullopt, apart from an empty one, so that TearDown can
            // unset it again.
            Saved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        // Must come after the variables are set, since fontconfig looks up the user's folders
        // through them while loading.
        Config = FcInitLoadConfigAndFonts();
        ASSERT_NE(Config, nullptr);
        Font = (Dir / "fonts" / "face.ttf").string();
        std::ofstream(Font) << "not really a face, but a file with a stamp";
        // The cache and glyphora folders do not exist yet; storing an answer has to create them.
        Answers = (Dir / "cache" / "glyphora" / "answers").string();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and Config is null then.
        if (Config) FcConfigDestroy(Config);
        for (const auto& [Name, Old] : Saved) {
            if (Old)
                ::setenv(Name.c_str(), Old->c_str(), 1);
            else
                ::unsetenv(Name.c_str());
        }
        fs::remove_all(Dir);
    }
    void Fill() {
        TFaceCache Cache(Answers);
        // Fill expects no answers file yet, so a test that calls it again must remove the cache
        // folder first.
        EXPECT_FALSE(Cache.Usable());
        // aliases.conf does not exist at this point; its absence is part of what the answer
        // depends on, so creating it later counts as a change.
        Cache.StoreFace(Key, Answer(), Config, {(Dir / "aliases.conf").string()});
        Cache.StoreKnown("AR PL UMing CN", true, Config, {});
        Cache.StoreKnown("No Such Face", false, Config, {});
    }
    // The 2 and 80 appear in the file as neighbouring fields, and AFileItDidNotWriteIsIgnored
    // searches for that text, so change both together.
    TFaceAnswer Answer() const { return {Font, 2, 80, 100}; }

    fs::path Dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
    FcConfig* Config = nullptr;
    std::string Font, Answers;
    const std::string Key = TFaceCache::KeyOf("AR PL UMing CN", "zh-cn", 80, false);
};

} // namespace

TEST_F(FaceCache, AnswersComeBackWhileNothingChanged) {
    Fill();
    TFaceCache Again(Answers);
    ASSERT_TRUE(Again.Usable());
    EXPECT_EQ(Again.Face(Key), Answer());
    EXPECT_EQ(Again.Known("AR PL UMing CN"), true);
    EXPECT_EQ(Again.Known("No Such Face"), false);
    // Known has three results: true, false for a name known to be missing, and nullopt for a name
    // never stored.
    EXPECT_EQ(Again.Known("Never Asked"), std::nullopt);
    EXPECT_EQ(Again.Face(TFaceCache::KeyOf("AR PL UMing CN", "zh-cn", 200, false)), std::nullopt);
    // A name no line can hold is answered by fontconfig every time, never kept.
    Again.StoreKnown("Two\nLines", true, Config, {});
    // A new object reads the file itself, so this shows the name was not written either.
    EXPECT_EQ(TFaceCache(Answers).Known("Two\nLines"), std::nullopt);
    // No file name: nothing kept, nothing written.
    TFaceCache Nowhere("");
    Nowhere.StoreFace(Key, Answer(), Config, {});
    EXPECT_FALSE(Nowhere.Usable());
}

TEST_F(FaceCache, AnyChangeDropsTheAnswers) {
    // Make applies one change after the answers are stored; Undo takes it back so that the next
    // case starts from the same state.
    struct TChange {
        const char* Name;
        std::function<void()> Make, Undo;
    };
    const fs::path UserConf = Dir / "config" / "fontconfig" / "fonts.conf";
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset and
    // an empty LANG both become "", and Undo unsets the variable for either.
    const std::string OldLang = std::getenv("LANG") ? std::getenv("LANG") : "";
    const TChange Changes[] = {
        {"a user configuration appears",
         [&] {
             fs::create_directories(UserConf.parent_path());
             std::ofstream(UserConf) << "<fontconfig/>\n";
         },
         [&] { fs::remove_all(UserConf.parent_path()); }},
        {"the locale changes", [&] { ::setenv("LANG", "ja_JP.UTF-8", 1); },
         [&] { OldLang.empty() ? ::unsetenv("LANG") : ::setenv("LANG", OldLang.c_str(), 1); }},
        {"the matched font file changes", [&] { std::ofstream(Font, std::ios::app) << "more"; }, [] {}},
        {"the program's alias file appears", [&] { std::ofstream(Dir / "aliases.conf") << "<fontconfig/>\n"; },
         [&] { fs::remove(Dir / "aliases.conf"); }},
        {"a user font folder appears", [&] { fs::create_directories(Dir / "data" / "fonts"); },
         [&] { fs::remove_all(Dir / "data"); }},
    };
    for (const TChange& C : Changes) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Dir / "cache");
        Fill();
        // Proves the answers were good before the change, so that the failure below can only come
        // from Make.
        ASSERT_TRUE(TFaceCache(Answers).Usable());
        C.Make();
        TFaceCache Changed(Answers);
        EXPECT_FALSE(Changed.Usable());
        EXPECT_EQ(Changed.Face(Key), std::nullopt);
        EXPECT_EQ(Changed.Known("AR PL UMing CN"), std::nullopt);
        // The font file case undoes nothing: the longer file stays, and the next Fill records it
        // as it now is.
        C.Undo();
    }
}

TEST_F(FaceCache, AFileItDidNotWriteIsIgnored) {
    Fill();
    std::string Good;
    {
        std::ifstream In(Answers);
        Good.assign(std::istreambuf_iterator<char>(In), {});
    }
    // The damaged texts are cut out of this one at a face line, so the test stops here if there is
    // none.
    ASSERT_NE(Good.find("\nface\t"), std::string::npos);
    // For the bad index, 6 is the length of the text searched for, tabs included. The noise gives
    // its length because it holds zero bytes, at which a plain C string would end.
    const std::pair<const char*, std::string> Damaged[] = {
        {"empty", ""},
        {"cut in the middle", Good.substr(0, Good.size() / 2)},
        {"another version", "glyphora-fontconfig-answers 0" + Good.substr(Good.find('\n'))},
        {"a face index that is no number", Good.substr(0, Good.find("\t2\t80\t")) + "\tx\t80\t" +
                                               Good.substr(Good.find("\t2\t80\t") + 6)},
        {"an unknown line", Good + "something\telse\n"},
        {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12)},
    };
    for (const auto& [Name, Text] : Damaged) {
        SCOPED_TRACE(Name);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the cache reads it.
        std::ofstream(Answers, std::ios::trunc) << Text;
        TFaceCache Cache(Answers);
        EXPECT_FALSE(Cache.Usable());
        EXPECT_EQ(Cache.Face(Key), std::nullopt);
    }
    // A folder where the file should be: ignored, and nothing is written over it.
    fs::remove(Answers);
    fs::create_directories(Answers);
    TFaceCache Folder(Answers);
    EXPECT_FALSE(Folder.Usable());
    Folder.StoreFace(Key, Answer(), Config, {});
    EXPECT_TRUE(fs::is_directory(Answers));
}
