// The manifest's grammar: the JSON reader, each key of a line, and --shard, as tables of good and
// bad input with the message a user sees.
#include "cli/BatchManifest.h"
#include "cli/CliSupport.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs tables of input through ParseJson, ParseManifestLine and ParseShard and compares each
// outcome with its row. In the JSON and manifest tables a null Error means the input must parse
// without an exception; otherwise the parser must throw EJsonError or EUsage with a message
// containing that text. The manifest tests share a fixture that makes a folder with a writable and
// a read-only subfolder, and they pass that folder to the parser as the base for relative paths.
// The shard test also counts takers, to show that a set of shards splits the lines without gap or
// overlap.
struct TJsonCase {
    const char* Name;
    std::string Text;
    const char* Error; // nullptr: valid
};

// Columns count from 1. In {"a": 1,} the closing brace is the ninth character, hence column 9 for
// the trailing comma. In {"a": 01} the 0 at column 7 is already a complete number, so the
// complaint falls on the 1 at column 8.
TEST(ManifestJson, StrictGrammar) {
    const TJsonCase Cases[] = {
        {"empty object", "{}", nullptr},
        {"nested", R"({"a": [1, -2.5e3, true, false, null, {"b": "c"}]})", nullptr},
        {"spaces around", " \t{\"a\":1} ", nullptr},
        {"trailing comma", R"({"a": 1,})", "column 9: a member name in double quotes is expected"},
        {"single quotes", "{'a': 1}", "column 2: a member name in double quotes is expected"},
        {"comment", R"({"a": 1} // x)", "column 10: unexpected text after the value"},
        {"bare word", R"({"a": yes})", "column 7: a value is expected"},
        {"leading zero", R"({"a": 01})", "column 8: ',' or '}' is expected"},
        {"lone minus", R"({"a": -})", "a digit is expected"},
        {"dot without digits", R"({"a": 1.})", "a digit is expected after '.'"},
        {"open string", R"({"a": "b)", "the string is not closed"},
        {"raw tab in string", "{\"a\": \"b\tc\"}", "a control character must be escaped"},
        {"bad escape", R"({"a": "\q"})", "unknown escape"},
        {"lone low surrogate", R"({"a": "\udc00"})", "a lone surrogate escape"},
        {"high surrogate alone", R"({"a": "\ud800x"})", "a lone surrogate escape"},
        {"invalid UTF-8", "{\"a\": \"\xC0\xAF\"}", "not valid UTF-8"},
        {"duplicate key", R"({"a": 1, "a": 2})", "the member \"a\" appears twice"},
        {"two values", "{} {}", "unexpected text after the value"},
        {"nothing", "", "a value is expected"},
        {"too deep", std::string(70, '[') + std::string(70, ']'), "nested too deeply"},
    };
    for (const auto& C : Cases) {
        if (!C.Error) {
            EXPECT_NO_THROW(ParseJson(C.Text)) << C.Name;
            continue;
        }
        try {
            ParseJson(C.Text);
            // Reached when ParseJson returns although the row expects an error. ADD_FAILURE
            // records that without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << C.Name << ": accepted";
        } catch (const EJsonError& E) {
            // The table holds a fragment of the message, so a row may leave out the column or
            // other surrounding words.
            EXPECT_NE(std::string(E.what()).find(C.Error), std::string::npos) << C.Name << ": " << E.what();
        }
    }
}

TEST(ManifestJson, StringsDecodeEscapesAndKeepNumbersAsWritten) {
    // The raw string leaves the escapes for ParseJson to decode. The surrogate pair d83d, de00
    // stands for one character: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is the four UTF-8
    // bytes F0 9F 98 80 expected below.
    const TJsonValue V = ParseJson(R"({"t": "\u798f\ud83d\ude00\n\"/", "n": -12.50e+1})");
    // The indexes below need both members, so a wrong count ends the test here.
    ASSERT_EQ(V.Members().size(), 2u);
    EXPECT_EQ(V.Members()[0].second.String(), "福\xF0\x9F\x98\x80\n\"/");
    EXPECT_EQ(V.Members()[1].second.Kind(), TJsonValue::TKind::jkNumber);
    // The number keeps its source spelling: neither the trailing zero nor the plus sign of the
    // exponent is normalised away.
    EXPECT_EQ(V.Members()[1].second.NumberText(), "-12.50e+1");
}

// The process id in the folder name keeps test processes running at the same time apart. Tests
// within one process reuse the name, which works because TearDown removes the folder after each.
class Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("glyphora-manifest-" + std::to_string(getpid()));
        fs::create_directories(Dir / "out");
        // Mode 0555 lets the folder be found and listed but not written to, so an output there
        // fails for want of permission and not because the folder is missing.
        fs::create_directories(Dir / "locked");
        ::chmod((Dir / "locked").c_str(), 0555);
    }
    // Files inside a folder without write permission cannot be deleted by an ordinary user, so the
    // mode is put back before the whole tree is removed.
    void TearDown() override {
        ::chmod((Dir / "locked").c_str(), 0755);
        fs::remove_all(Dir);
    }
    fs::path Dir;
};

struct TLineCase {
    const char* Name;
    const char* Line;
    const char* Error; // nullptr: a job
};

// Parsing a line goes beyond its grammar: the output's folder must exist and be writable. The
// "doc" row passes although the fixture makes no a.sym, so a missing document is not refused at
// this stage.
TEST_F(Manifest, LinesGoodAndBad) {
    const TLineCase Cases[] = {
        {"text and output", R"({"text": "福", "output": "out/a.png"})", nullptr},
        {"every key", R"({"text": "A", "output": "out/a.png", "font": "DejaVu Sans", "size": 80, "color": "#c00",
           "background": "white", "alpha": true, "set": {"Effect.FontEffect.Noise": 20, "Effect.FontEffect.Outline": true,
           "Effect.Quality": "aqLow"}})",
         nullptr},
        {"colour as a number", R"({"text": "A", "output": "out/a.bmp", "color": 255})", nullptr},
        {"document", R"({"doc": "a.sym", "output": "out/a.png"})", nullptr},
        {"vector outputs", R"({"text": "A", "output": "out/a.pdf"})", nullptr},
        {"not JSON", R"({"text": "A", "output": "out/a.png")", "not JSON: column"},
        {"not an object", R"(["A", "out/a.png"])", "one JSON object, not an array"},
        {"unknown key", R"({"text": "A", "output": "out/a.png", "colour": "red"})",
         "unknown key \"colour\" (the keys: text, doc, output, font, size, color, background, preset, alpha, set)"},
        {"a preset by name", R"({"text": "A", "output": "out/a.png", "preset": "gold gradient"})", nullptr},
        {"no such preset", R"({"text": "A", "output": "out/a.png", "preset": "Plaid"})",
         "no preset is called 'Plaid' (glyphora render --list-presets lists them)"},
        {"no output", R"({"text": "A"})", "no \"output\""},
        {"no text", R"({"output": "out/a.png"})", "no \"text\" (or \"doc\")"},
        {"text and doc", R"({"text": "A", "doc": "a.sym", "output": "out/a.png"})", "give \"text\" or \"doc\""},
        {"empty text", R"({"text": "", "output": "out/a.png"})", "TEXT is empty"},
        {"text not a string", R"({"text": 5, "output": "out/a.png"})", "\"text\" needs a string, not a number"},
        {"size zero", R"({"text": "A", "output": "out/a.png", "size": 0})", "\"size\" needs a whole number from 1 to 32767"},
        {"size fraction", R"({"text": "A", "output": "out/a.png", "size": 12.5})", "not 12.5"},
        {"size as text", R"({"text": "A", "output": "out/a.png", "size": "80"})", "not a string"},
        {"bad colour", R"({"text": "A", "output": "out/a.png", "color": "reddish"})", "'reddish' is not a colour"},
        {"alpha not boolean", R"({"text": "A", "output": "out/a.png", "alpha": 1})", "\"alpha\" needs true or false"},
        {"alpha on a BMP", R"({"text": "A", "output": "out/a.bmp", "alpha": true})", "--alpha is for a PNG"},
        {"unknown format", R"({"text": "A", "output": "out/a.gif"})", "unknown picture format '.gif'"},
        {"set not an object", R"({"text": "A", "output": "out/a.png", "set": ["x"]})", "\"set\" needs an object"},
        {"set unknown path", R"({"text": "A", "output": "out/a.png", "set": {"Effect.Nope": 1}})", "no property \"Effect.Nope\""},
        {"set bad value", R"({"text": "A", "output": "out/a.png", "set": {"Effect.Quality": "aqSuper"}})", "Effect.Quality"},
        {"set value an object", R"({"text": "A", "output": "out/a.png", "set": {"Effect.Quality": {}}})",
         "needs a string, number or boolean"},
        {"missing folder", R"({"text": "A", "output": "nowhere/a.png"})", "does not exist"},
        {"folder not writable", R"({"text": "A", "output": "locked/a.png"})", "is not writable"},
    };
    // The effective user id is the one that counts for file permissions, and mode 0555 does not
    // stop root.
    const bool Root = ::geteuid() == 0;
    for (const auto& C : Cases) {
        if (Root && std::string(C.Name) == "folder not writable") continue; // root writes anywhere
        if (!C.Error) {
            EXPECT_NO_THROW(ParseManifestLine(C.Line, Dir.string())) << C.Name;
            continue;
        }
        try {
            ParseManifestLine(C.Line, Dir.string());
            ADD_FAILURE() << C.Name << ": accepted";
        } catch (const EUsage& E) {
            EXPECT_NE(std::string(E.what()).find(C.Error), std::string::npos) << C.Name << ": " << E.what();
        }
    }
}

TEST_F(Manifest, PathsAreTakenFromTheManifestsFolder) {
    const TRenderOptions O = ParseManifestLine(
        R"({"text": "A", "output": "out/a.png", "set": {"Effect.BackGround": "bg.png", "Effect.FontEffect.Noise": 5}})",
        Dir.string());
    EXPECT_EQ(O.Output, (Dir / "out/a.png").string());
    // Settings keep the order of the "set" object, which the two indexes below rely on.
    ASSERT_EQ(O.Settings.size(), 2u);
    // The value of Effect.BackGround names a file and is joined to the manifest's folder. The
    // Noise value is no path: the JSON number 5 just becomes the text "5".
    EXPECT_EQ(O.Settings[0].Value, (Dir / "bg.png").string());
    EXPECT_EQ(O.Settings[1].Value, "5");
    // An absolute output path is left as it stands.
    EXPECT_EQ(ParseManifestLine(R"({"text": "A", "output": "/tmp/a.png"})", Dir.string()).Output, "/tmp/a.png");
}

// The text is K/N with K from 1 to N. Hence 3/3 is valid, while 0/2, 3/2 and 1/0 are refused, as
// is anything with a missing, extra or non-numeric part.
TEST(Shard, TakesEveryNthLine) {
    struct {
        const char* Text;
        bool Valid;
    } const Cases[] = {{"1/1", true}, {"2/3", true}, {"3/3", true}, {"0/2", false}, {"3/2", false}, {"x/y", false},
                       {"1/0", false}, {"-1/2", false}, {"1/", false},  {"/2", false},  {"12", false}, {"1/2/3", false}};
    for (const auto& C : Cases) {
        if (C.Valid)
            EXPECT_NO_THROW(ParseShard(C.Text)) << C.Text;
        else
            EXPECT_THROW(ParseShard(C.Text), EUsage) << C.Text;
    }
    // Shards 1..3 of 3 take each line exactly once.
    for (std::size_t Line = 1; Line <= 30; ++Line) {
        // Each shard that takes the line adds 1. A sum of 0 would mean a line no shard processes,
        // a sum of 2 a line processed twice.
        int Takers = 0;
        for (int K = 1; K <= 3; ++K)
            Takers += ParseShard(std::to_string(K) + "/3").Takes(Line);
        EXPECT_EQ(Takers, 1) << Line;
    }
    EXPECT_TRUE(ParseShard("2/3").Takes(2));
    EXPECT_TRUE(ParseShard("2/3").Takes(5));
    EXPECT_FALSE(ParseShard("2/3").Takes(3));
}

} // namespace
