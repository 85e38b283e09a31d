// The label's typography: its settings leave today's pictures alone at their defaults, and every
// consumer of the placement (the buffer, auto-size, TextPosition, the cutting outlines) follows one
// layout of lines, columns and warp.
#include "LabelTestUtil.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/DesignState.h"
#include "render/AACtrls/LabelProperties.h"

#include <QTest>
#include <algorithm>
#include <cmath>

namespace {
std::unique_ptr<TAALabel> MingLabel(std::u16string Caption, int Height = -48) {
    auto L = std::make_unique<TAALabel>();
    TFont F = TestFont(Height);
    F.Name = "AR PL UMing CN";
    F.Charset = GB2312_CHARSET;
    L->SetFont(F);
    L->SetColor(clWhite);
    L->Effect().SetQuality(aqHigh);
    L->SetCaption(std::move(Caption));
    L->Paint();
    return L;
}

void Set(TAALabel& L, const char* Path, const char* Value) {
    SetLabelPropertyFromText(L, Path, Value);
}

// Bounding box of the pixels darker than half, in R of the picture.
TRect InkBox(const TBitmap24& B, TRect R) {
    TRect Box{R.Right, R.Bottom, R.Left, R.Top};
    for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, B.Height()); ++Y)
        for (int X = std::max(R.Left, 0); X < std::min(R.Right, B.Width()); ++X) {
            const std::uint32_t P = B.Pixel(X, Y);
            if (((P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF)) / 3 >= 128) continue;
            Box.Left = std::min(Box.Left, X), Box.Top = std::min(Box.Top, Y);
            Box.Right = std::max(Box.Right, X + 1), Box.Bottom = std::max(Box.Bottom, Y + 1);
        }
    return Box;
}

TRect InkBox(const TBitmap24& B) {
    return InkBox(B, {0, 0, B.Width(), B.Height()});
}

QString Show(TRect R) {
    return QString("(%1, %2)-(%3, %4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
}
} // namespace

class TestLabelLayout : public QObject {
    Q_OBJECT
private slots:
    // Every design of the table, once untouched and once with each typography setting written at a
    // value that means "as before": the same pixels, size, position and outlines.
    void NeutralTypographyKeepsThePicture_data() {
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<QStringList>("Design");
        QTest::newRow("plain") << "福寿" << QStringList{};
        QTest::newRow("centred with shadow") << "春回大地"
                                             << QStringList{"Effect.Alignment=taCenter",
                                                            "Effect.FontEffect.Shadow.Enabled=1"};
        QTest::newRow("turned italic underlined") << "福A。" << QStringList{"Effect.FontEffect.Angle=30",
                                                                            "Font.Style=fsItalic,fsUnderline"};
        QTest::newRow("mirrored outline right") << "寿" << QStringList{"Effect.FontEffect.HorzMirror=1",
                                                                        "Effect.FontEffect.Outline=1",
                                                                        "Effect.Alignment=taRightJustify"};
        QTest::newRow("gradient low quality") << "龍鳳" << QStringList{"Effect.FontEffect.Gradual.Enabled=1",
                                                                       "Effect.Quality=aqLow"};
    }
    void NeutralTypographyKeepsThePicture() {
        QFETCH(QString, Caption);
        QFETCH(QStringList, Design);
        const char* Neutral[][2] = {{"Effect.LetterSpacing", "0"}, {"Effect.LineSpacing", "100"},
                                    {"Effect.Vertical", "0"},      {"Effect.Warp.Style", "wsArc"},
                                    {"Effect.Warp.Amount", "0"},   {"Effect.Warp.Style", "wsWave"}};
        auto Before = MingLabel(Caption.toStdU16String());
        for (const QString& S : Design)
            Set(*Before, S.section('=', 0, 0).toUtf8().constData(), S.section('=', 1).toUtf8().constData());
        for (const auto& [Path, Value] : Neutral) {
            auto After = MingLabel(Caption.toStdU16String());
            for (const QString& S : Design)
                Set(*After, S.section('=', 0, 0).toUtf8().constData(), S.section('=', 1).toUtf8().constData());
            Set(*After, Path, Value);
            const std::string Diff = FirstDifference(After->GetBitmap(), Before->GetBitmap());
            QVERIFY2(Diff.empty(), (std::string(Path) + ": " + Diff).c_str());
            QCOMPARE(After->TextPosition().x, Before->TextPosition().x);
            QCOMPARE(After->TextPosition().y, Before->TextPosition().y);
            QVERIFY(After->CaptionOutlines(0.05) == Before->CaptionOutlines(0.05));
        }
    }

    // Lines: the label grows by a line distance per line, and each line sits by the alignment.
    void LinesAutoSizeAndAlignOneByOne_data() {
        QTest::addColumn<int>("Alignment");
        QTest::newRow("left") << int(taLeftJustify);
        QTest::newRow("centre") << int(taCenter);
        QTest::newRow("right") << int(taRightJustify);
    }
    void LinesAutoSizeAndAlignOneByOne() {
        QFETCH(int, Alignment);
        auto One = MingLabel(u"福福福");
        auto L = MingLabel(u"福福福\n福");
        L->Effect().SetAlignment(TAlignment(Alignment));
        const TTextMetrics M = TTextRasterizer::Instance().Metrics(L->Font());
        QCOMPARE(L->width(), One->width());
        QVERIFY(std::abs(L->height() - (One->height() + M.Height)) <= 1);
        const TBitmap24& B = L->GetBitmap();
        const int Split = L->height() / 2;
        const TRect Top = InkBox(B, {0, 0, B.Width(), Split}), Low = InkBox(B, {0, Split, B.Width(), B.Height()});
        const int Char = (Top.Right - Top.Left) / 3; // about one character's ink
        const int Want = Alignment == taLeftJustify ? Top.Left
                         : Alignment == taCenter    ? (Top.Left + Top.Right) / 2 - (Low.Right - Low.Left) / 2
                                                    : Top.Right - (Low.Right - Low.Left);
        QVERIFY2(std::abs(Low.Left - Want) <= 2, qPrintable(Show(Top) + " " + Show(Low)));
        QVERIFY(Low.Right - Low.Left < Char + 4);
        // Line spacing: 150 % puts the second line half a cell lower and the label grows with it.
        const int Height = L->height();
        L->Effect().SetLineSpacing(150);
        QVERIFY(std::abs(L->height() - (Height + M.Height / 2)) <= 1);
    }

    // A couplet stood up: two columns, the first on the right, characters top to bottom; the label
    // takes the columns' size.
    void VerticalCoupletFillsTwoColumns() {
        auto L = MingLabel(u"春回大地\n福满人间");
        const TSize Flat{L->width(), L->height()};
        L->Effect().SetVertical(true);
        const TTextMetrics M = TTextRasterizer::Instance().Metrics(L->Font());
        // Measured at the supersampled size and divided back: within a pixel of two cells.
        QVERIFY(std::abs(L->width() - 2 * M.Height) <= 1);
        QVERIFY(std::abs(L->height() - 4 * M.EmHeight) <= 2);
        const int Stood = L->width();
        QVERIFY(L->height() > Flat.cy);
        const TBitmap24& B = L->GetBitmap();
        const TRect Right = InkBox(B, {L->width() / 2, 0, L->width(), L->height()});
        const TRect Left = InkBox(B, {0, 0, L->width() / 2, L->height()});
        // Both columns hold four characters' height of ink.
        QVERIFY2(Right.Bottom - Right.Top > 3 * M.EmHeight, qPrintable(Show(Right)));
        QVERIFY2(Left.Bottom - Left.Top > 3 * M.EmHeight, qPrintable(Show(Left)));
        // The first character is at the top right: 春 is the right column's first ink.
        auto Spring = MingLabel(u"春");
        const TRect SpringInk = InkBox(Spring->GetBitmap());
        const TRect TopRight = InkBox(B, {L->width() / 2, 0, L->width(), M.EmHeight});
        QVERIFY(std::abs((TopRight.Right - TopRight.Left) - (SpringInk.Right - SpringInk.Left)) <= 2);
        // Undo puts the design back: the design state carries the setting.
        const TDesignState Design = TDesignState::Capture(*L);
        L->Effect().SetVertical(false);
        QCOMPARE(L->width(), Flat.cx);
        Design.ApplyTo(*L);
        QCOMPARE(L->width(), Stood);
    }

    // The cutting outlines (and through them the exports' placement) follow the same layout as the
    // picture: their boxes and the ink agree within a pixel, for columns, spacing and warp alike.
    void OutlinesFollowTheLayout_data() {
        QTest::addColumn<QStringList>("Design");
        QTest::newRow("vertical couplet") << QStringList{"Effect.Vertical=1"};
        QTest::newRow("vertical spaced") << QStringList{"Effect.Vertical=1", "Effect.LetterSpacing=12",
                                                        "Effect.LineSpacing=140"};
        QTest::newRow("arc") << QStringList{"Effect.Warp.Style=wsArc", "Effect.Warp.Amount=60"};
        QTest::newRow("wave centred") << QStringList{"Effect.Warp.Style=wsWave", "Effect.Warp.Amount=25",
                                                     "Effect.Alignment=taCenter"};
        QTest::newRow("vertical turned") << QStringList{"Effect.Vertical=1", "Effect.FontEffect.Angle=90"};
    }
    void OutlinesFollowTheLayout() {
        QFETCH(QStringList, Design);
        auto L = MingLabel(u"春回大地\n福满人间");
        for (const QString& S : Design)
            Set(*L, S.section('=', 0, 0).toUtf8().constData(), S.section('=', 1).toUtf8().constData());
        const TRect Ink = InkBox(L->GetBitmap());
        double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
        const auto Glyphs = L->CaptionOutlines(0.05);
        QCOMPARE(int(Glyphs.size()), 8);
        for (const auto& Glyph : Glyphs)
            for (const auto& Polygon : Glyph)
                for (const auto& P : Polygon) {
                    X0 = std::min(X0, P[0]), X1 = std::max(X1, P[0]);
                    Y0 = std::min(Y0, P[1]), Y1 = std::max(Y1, P[1]);
                }
        const QString Both = Show(Ink) + QString(" outlines (%1, %2)-(%3, %4)").arg(X0).arg(Y0).arg(X1).arg(Y1);
        QVERIFY2(std::abs(X0 - Ink.Left) <= 1.5 && std::abs(X1 - Ink.Right) <= 1.5, qPrintable(Both));
        QVERIFY2(std::abs(Y0 - Ink.Top) <= 1.5 && std::abs(Y1 - Ink.Bottom) <= 1.5, qPrintable(Both));
    }

    // The settings travel with the label: Assign copies them and a copy for print scales the spacing.
    void SettingsCopyAndScaleWithThePicture() {
        auto L = MingLabel(u"福福");
        L->Effect().SetLetterSpacing(10);
        L->Effect().SetWarpStyle(wsWave);
        L->Effect().SetWarpAmount(20);
        L->Effect().SetVertical(true);
        L->Effect().SetLineSpacing(130);
        TAAFontEffect Copy(nullptr);
        Copy.Assign(L->Effect());
        QCOMPARE(Copy.LetterSpacing(), 10);
        QCOMPARE(int(Copy.WarpStyle()), int(wsWave));
        QCOMPARE(Copy.WarpAmount(), 20);
        QVERIFY(Copy.Vertical());
        QCOMPARE(Copy.LineSpacing(), 130);
        QCOMPARE(L->Effect().TextLayout(3).LetterSpacing, 30);
        QCOMPARE(int(L->Effect().TextLayout().Align), int(TLineAlign::laStart));
    }
};

GLYPHORA_QTEST_MAIN(TestLabelLayout)
#include "tst_LabelLayout.moc"
