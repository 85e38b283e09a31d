// How written console text becomes lines, and the pane's cap.
#include "scripting/ConsoleSink.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds text to a console sink and collects the finished lines, then checks the capped list of
// lines that a pane keeps. The sink holds unfinished text between writes and calls its handler
// once a line ends, by a line feed or by reaching full length. The handler captures the address of
// this struct, so an instance must stay where it was built.
struct TCollected {
    std::vector<std::string> Lines;
    TConsoleSink Sink{[this](const std::string& Line) { Lines.push_back(Line); }};
};

} // namespace

TEST(ConsoleSink, LineFeedEndsALineAndIsNotShown) {
    TCollected C;
    C.Sink.Write("one\ntwo\n\nthree");
    EXPECT_EQ(C.Lines, (std::vector<std::string>{"one", "two", ""}));
    EXPECT_EQ(C.Sink.Pending(), "three");
}

TEST(ConsoleSink, TextWithoutLineFeedWaits) {
    TCollected C;
    C.Sink.Write("partial ");
    C.Sink.Write("text");
    EXPECT_TRUE(C.Lines.empty());
    C.Sink.Write("\n");
    EXPECT_EQ(C.Lines, (std::vector<std::string>{"partial text"}));
}

TEST(ConsoleSink, ControlCharactersAreDroppedButTabIsKept) {
    TCollected C;
    // The carriage return, 0x01 and the escape byte vanish, but "[0m" after the escape is ordinary
    // text and stays, as does 0x7f.
    C.Sink.Write("a\tb\rc\x01\x1b[0md\x7f\n");
    EXPECT_EQ(C.Lines, (std::vector<std::string>{"a\tbc[0md\x7f"}));
}

TEST(ConsoleSink, LongLineIsEndedAt257Characters) {
    TCollected C;
    // 300 characters split into 257 and 43; the line feed then ends the second part.
    C.Sink.Write(std::string(300, 'x') + "\n");
    ASSERT_EQ(C.Lines.size(), 2u);
    EXPECT_EQ(C.Lines[0].size(), 257u);
    EXPECT_EQ(C.Lines[1].size(), 43u);
}

TEST(ConsoleSink, FullLineEndsAtOnceEvenBeforeItsLineFeed) {
    TCollected C;
    C.Sink.Write(std::string(257, 'y'));
    ASSERT_EQ(C.Lines.size(), 1u);
    C.Sink.Write(std::string(600, 'z'));
    ASSERT_EQ(C.Lines.size(), 3u);
    // 600 characters fill two more lines of 257 and leave 86 waiting.
    EXPECT_EQ(C.Sink.Pending().size(), 600u - 2 * 257u);
}

TEST(ConsoleSink, CountsCharactersNotBytesAndNeverSplitsOne) {
    TCollected C;
    std::string Han; // 300 × U+6C49, three bytes each
    for (int I = 0; I < 300; ++I)
        Han += "\xE6\xB1\x89";
    // Written byte by byte, as a stream may deliver it.
    for (const char Byte : Han + "\n")
        C.Sink.Write(std::string(1, Byte));
    ASSERT_EQ(C.Lines.size(), 2u);
    EXPECT_EQ(C.Lines[0].size(), 257u * 3);
    EXPECT_EQ(C.Lines[1].size(), 43u * 3);
}

TEST(ConsoleLines, KeepsTheLast1000Lines) {
    TConsoleLines Pane;
    TCollected C;
    C.Sink.SetLineHandler([&](const std::string& Line) { Pane.Append(Line); });
    for (int I = 1; I <= 1005; ++I)
        C.Sink.Write("line " + std::to_string(I) + "\n");
    ASSERT_EQ(Pane.Count(), 1000u);
    EXPECT_EQ(Pane[0], "line 6");
    EXPECT_EQ(Pane[999], "line 1005");
}

TEST(ConsoleLines, AppendReportsWhenTheFirstLineGoes) {
    TConsoleLines Pane;
    for (int I = 0; I < 1000; ++I)
        EXPECT_FALSE(Pane.Append("x"));
    // The 1001st line pushes out the first one, and the result turns true.
    EXPECT_TRUE(Pane.Append("y"));
    Pane.Clear();
    EXPECT_EQ(Pane.Count(), 0u);
}
