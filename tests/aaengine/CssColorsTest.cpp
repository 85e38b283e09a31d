// The engine's colour keywords are the toolkit's, which the label parsed colours with before.
#include "render/AAEngine/CssColors.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(CssColors, KeywordsMatchTheToolkitTable) {
    const QStringList Names = QColor::colorNames();
    ASSERT_GT(Names.size(), 140);
    int Checked = 0;
    for (const QString& N : Names) {
        // Qt lists this word as a colour name, but CssColorRgb has no value for it, as the next
        // test checks.
        if (N == "transparent") continue;
        const QColor C = QColor::fromString(N);
        const auto Rgb = CssColorRgb(N.toStdString());
        ASSERT_TRUE(Rgb.has_value()) << N.toStdString();
        // Red is in the top byte here, so pure red is 0xFF0000, the reverse of the bitmap's
        // 0x0000FF.
        EXPECT_EQ(*Rgb, std::uint32_t(C.red() << 16 | C.green() << 8 | C.blue())) << N.toStdString();
        ++Checked;
    }
    // The exact count shows that the loop skipped nothing else.
    EXPECT_EQ(Checked, 147);
}

TEST(CssColors, UnknownWordsAndCaseAreNoColour) {
    for (const char* Word : {"", "redd", "Red", "transparent", "rebeccapurplex", "zzz"})
        EXPECT_FALSE(CssColorRgb(Word).has_value()) << Word;
}
