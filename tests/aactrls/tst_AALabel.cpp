// The effect label: when it renders, how it sizes and places the text, and what it paints.
#include "LabelTestUtil.h"
#include "platform/TextRasterizer.h"

#include <QDir>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Pins down when the label renders into its buffer, how border, alignment and auto-size place the
// text, and which pixels come out. A label loads on its first paint or by a direct call to Loaded;
// a visible change made after that renders at once. The counting tests therefore load a label
// first, note RenderCount or DrawCount, make a change and compare the difference. Expected text
// pictures and sizes come from a separate renderer through DrawnAt and MeasuredExtent, so the
// label is not measured against itself.
std::unique_ptr<TAALabel> LoadedLabel(std::u16string Caption = u"Ab") {
    auto L = std::make_unique<TAALabel>();
    L->SetFont(TestFont());
    L->SetColor(clWhite);
    L->SetCaption(std::move(Caption));
    L->Paint();
    return L;
}

// Each pixel encodes its own position, so a test can tell which picture pixel landed where. The
// bytes wrap from coordinate 26 on (26 * 10 = 260), so pictures must stay smaller than that to
// keep positions distinct.
std::shared_ptr<const TGraphic> ColumnPicture(int W, int H) {
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // Byte 0 ends up in bits 16 to 23 of a bitmap's Pixel value and byte 2 in the low
            // bits: picture pixel (1, 2) reads back as 77 | 20 << 8 | 10 << 16. Alpha 255 makes
            // the picture cover what is under it.
            std::uint8_t* P = G->Image.ScanLine(Y) + 4 * X;
            P[0] = std::uint8_t(X * 10), P[1] = std::uint8_t(Y * 10), P[2] = 77, P[3] = 255;
        }
    return G;
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the test of the same name, which then runs once per row. Every test builds its own labels,
// so no state passes from one to the next.
class TestAALabel : public QObject {
    Q_OBJECT
private slots:
    void NothingRendersBeforeFirstPaint() {
        TAALabel L;
        L.SetFont(TestFont());
        L.SetCaption(u"Ab");
        L.SetBorder(3);
        // Three setters have run by now, yet nothing may have been rendered or allocated before
        // the label is loaded.
        QCOMPARE(L.RenderCount(), 0);
        QVERIFY(L.GetBitmap().Empty());
        L.Paint(); // hidden and never shown: loads and renders once all the same
        QVERIFY(L.IsLoaded());
        QCOMPARE(L.RenderCount() > 0, true);
        // A pixel that differs from the background colour shows that the render put ink into the
        // buffer, not just a fill.
        QVERIFY(CountPixelsNot(L.GetBitmap(), ColorToRGB(L.Color())) > 0);
        const int After = L.RenderCount();
        L.Paint(); // a second paint copies, it does not render
        QCOMPARE(L.RenderCount(), After);
    }

    // Nothing here calls Paint or Loaded: showing the parent window has to be enough to load the
    // label and get its caption drawn.
    void LoadedRendersOnceAndFirstPaintShowsCaption() {
        QWidget Parent;
        Parent.resize(300, 200);
        auto* L = new TAALabel(&Parent);
        L->SetFont(TestFont());
        L->SetColor(clWhite);
        L->SetCaption(u"Ab");
        Parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Parent));
        const QImage Shot = L->grab().toImage().convertToFormat(QImage::Format_RGB888);
        QVERIFY(L->RenderCount() > 0);
        int Dark = 0;
        // Black text on white: a grey value under 128 counts as ink, which leaves out the faint
        // antialiased edges.
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                Dark += qGray(Shot.pixel(X, Y)) < 128;
        QVERIFY2(Dark > 20, "the first paint shows the caption's ink");
        // The paint is an exact copy of the buffer.
        const TBitmap24& B = L->GetBitmap();
        // Also relies on a device pixel ratio of 1, since the grabbed image is measured in device
        // pixels.
        QCOMPARE(Shot.size(), QSize(B.Width(), B.Height()));
        // The buffer keeps red in the low byte while QImage::pixel returns 0xAARRGGBB, so red and
        // blue are swapped before comparing: 0x123456 in the buffer must show as 0xFF563412.
        for (int Y = 0; Y < B.Height(); ++Y)
            for (int X = 0; X < B.Width(); ++X)
                if (Shot.pixel(X, Y) != (0xFF000000u | B.Pixel(X, Y) >> 16 | (B.Pixel(X, Y) & 0xFF00) |
                                         (B.Pixel(X, Y) & 0xFF) << 16))
                    QFAIL(qPrintable(QString("pixel (%1, %2) differs from the buffer").arg(X).arg(Y)));
    }

    void CaptionRewriteRendersOnce() {
        auto L = LoadedLabel();
        const int Before = L->RenderCount();
        // The text is the one LoadedLabel already set. A caption write renders even when nothing
        // changes, unlike SetBorder and SetColor, whose repeated values render nothing in the
        // table below.
        L->SetCaption(u"Ab");
        QCOMPARE(L->RenderCount(), Before + 1);
    }

    // Step selects the case in the test's switch and Renders is the expected rise in RenderCount.
    // A new row needs a case with the same number.
    void ChangesRenderOncePerWrite_data() {
        QTest::addColumn<int>("Step");
        QTest::addColumn<int>("Renders");
        QTest::newRow("border") << 0 << 1;
        QTest::newRow("same border again") << 1 << 0;
        QTest::newRow("blur of a switched-off shadow") << 2 << 0;
        QTest::newRow("shadow switched on") << 3 << 1;
        // Step 4 checks both of its writes inside the case and returns early, so the figure in
        // this row is not compared.
        QTest::newRow("shadow switched off") << 4 << 1;
        QTest::newRow("colour") << 5 << 1;
        QTest::newRow("same colour again") << 6 << 0;
        QTest::newRow("font colour") << 7 << 1;
        QTest::newRow("quality") << 8 << 1;
        QTest::newRow("transparent: no buffer render") << 9 << 0;
        QTest::newRow("back from transparent renders at once") << 10 << 1;
        QTest::newRow("whole effect copied in") << 11 << 1;
        // Two renders: one for the effect itself and one for the texture's picture.
        QTest::newRow("effect with a textured fill copied in") << 12 << 2;
    }
    void ChangesRenderOncePerWrite() {
        QFETCH(int, Step);
        QFETCH(int, Renders);
        auto L = LoadedLabel();
        L->SetAutoSize(false); // size changes would add their own nested render
        L->SetBorder(2);
        // Only step 10 starts out transparent, so that switching back can be seen as a change. The
        // baseline below is read afterwards, which keeps this preparation out of the count.
        L->Effect().SetTransparent(Step == 10);
        const int Before = L->RenderCount();
        // A reference into the label's own effect, so writes through E reach the label.
        TAAEffect& E = L->Effect().FontEffect();
        switch (Step) {
        case 0:
            L->SetBorder(4);
            break;
        case 1:
            L->SetBorder(2);
            break;
        case 2:
            // The shadow is still off, so its blur cannot alter the picture and must not cost a
            // render.
            E.Shadow().SetBlur(10);
            break;
        case 3:
            E.Shadow().SetEnabled(true);
            break;
        case 4:
            E.Shadow().SetEnabled(true);
            QCOMPARE(L->RenderCount(), Before + 1);
            E.Shadow().SetEnabled(false);
            QCOMPARE(L->RenderCount(), Before + 2);
            return;
        case 5:
            L->SetColor(0x123456);
            break;
        case 6:
            L->SetColor(clWhite);
            break;
        case 7: {
            TFont F = L->Font();
            F.Color = TColor(0x0000FF);
            L->SetFont(F);
            break;
        }
        case 8:
            L->Effect().SetQuality(aqLow);
            break;
        case 9:
            L->Effect().SetTransparent(true);
            break;
        case 10:
            L->Effect().SetTransparent(false);
            break;
        case 11:
        case 12: {
            // Other belongs to no label, so its setters leave RenderCount alone; only the
            // SetFontEffect call below is counted.
            TAAEffect Other;
            Other.SetAlpha(40);
            Other.Shadow().SetEnabled(true);
            Other.Shadow().SetOffsetX(5);
            if (Step == 12) {
                // Copying an enabled texture's picture is a change of its own.
                Other.Texture().SetEnabled(true);
                Other.Texture().Picture().SetGraphic(ColumnPicture(4, 4));
            }
            L->Effect().SetFontEffect(Other);
            // The count alone would not show that the values arrived, so the renderer's effect is
            // read back too.
            QCOMPARE(int(L->Renderer().Effect().Shadow().OffsetX()), 5);
            QCOMPARE(int(L->Renderer().Effect().Alpha()), 40);
            break;
        }
        }
        QCOMPARE(L->RenderCount(), Before + Renders);
    }

    // An auto-sized label whose size follows the change: the size change made by the render's own
    // text placement must not start a second render, shown in a window or not, and the paint that
    // follows copies the buffer without drawing again.
    void SizeChangingWriteRendersAndDrawsOnce_data() {
        QTest::addColumn<bool>("Shown");
        QTest::addColumn<int>("Step");
        // Crosses five changes with two situations, ten rows in all, because a hidden label gets
        // no paint or resize events from a window and takes another path.
        for (const bool Shown : {false, true}) {
            const char* Where = Shown ? "shown" : "hidden";
            QTest::addRow("%s: longer caption", Where) << Shown << 0;
            QTest::addRow("%s: larger font", Where) << Shown << 1;
            QTest::addRow("%s: shadow with an offset switched on", Where) << Shown << 2;
            QTest::addRow("%s: wider border", Where) << Shown << 3;
            QTest::addRow("%s: angle", Where) << Shown << 4;
        }
    }
    void SizeChangingWriteRendersAndDrawsOnce() {
        QFETCH(bool, Shown);
        QFETCH(int, Step);
        QWidget Parent;
        Parent.resize(400, 300);
        auto* L = new TAALabel(&Parent);
        L->SetFont(TestFont());
        L->SetColor(clWhite);
        L->SetCaption(u"Ab");
        // The offsets are set while the shadow is still off, so in step 2 switching it on is the
        // single write that changes the size.
        L->Effect().FontEffect().Shadow().SetOffsetX(8);
        L->Effect().FontEffect().Shadow().SetOffsetY(3);
        if (Shown) {
            Parent.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Parent));
        } else {
            // A hidden label receives no paint event, so loading has to be started by hand.
            L->Paint();
        }
        QVERIFY(L->IsLoaded());
        // Delivers resize and paint events still queued from the setup; handled later, they could
        // be counted against the change under test.
        QCoreApplication::processEvents();
        const QSize SizeBefore = L->size();
        const int Renders = L->RenderCount();
        // DrawCount is a static counter of the renderer class, not of this label, so no helper
        // that draws, such as DrawnAt, may run between this line and the checks.
        const long Draws = TAAFontEx::DrawCount();
        switch (Step) {
        case 0:
            L->SetCaption(u"Abcdef");
            break;
        case 1:
            L->SetFont(TestFont(-60));
            break;
        case 2:
            L->Effect().FontEffect().Shadow().SetEnabled(true);
            break;
        case 3:
            L->SetBorder(9);
            break;
        case 4:
            L->Effect().FontEffect().SetAngle(90);
            break;
        }
        // Without a size change the row would pass without exercising the nested resize it is
        // there for.
        QVERIFY2(L->size() != SizeBefore, "the case must change the label's size");
        QCOMPARE(L->RenderCount(), Renders + 1);
        QCOMPARE(TAAFontEx::DrawCount(), Draws + 1);
        // The buffer is the size the label took, drawn at that size.
        QCOMPARE(L->GetBitmap().Width(), L->width());
        QCOMPARE(L->GetBitmap().Height(), L->height());
        if (Shown) {
            // repaint paints at once instead of queueing, so the counts below already include the
            // paint.
            L->repaint();
            QCoreApplication::processEvents();
        } else {
            L->Paint();
        }
        QCOMPARE(L->RenderCount(), Renders + 1);
        QCOMPARE(TAAFontEx::DrawCount(), Draws + 1);
    }

    // The PNG export's PaintTo draws the picture once and leaves the label's buffer alone.
    void PaintToDrawsOnceAndRendersNothing() {
        auto L = LoadedLabel();
        L->Effect().FontEffect().Shadow().SetEnabled(true);
        // Read after the shadow is switched on, so the render caused by that write is not part of
        // the comparison.
        const int Renders = L->RenderCount();
        const long Draws = TAAFontEx::DrawCount();
        TBitmap24 B(L->width(), L->height());
        TCanvas C(&B);
        // Runs inside the counted stretch: with the size already right, it must add neither a
        // render nor a draw.
        L->AdjustSize();
        L->PaintTo(C);
        QCOMPARE(L->RenderCount(), Renders);
        QCOMPARE(TAAFontEx::DrawCount(), Draws + 1);
    }

    void AutoSizeWithBorderPlacesTextAtBorder() {
        auto L = LoadedLabel();
        L->SetBorder(5);
        const TSize Text = MeasuredExtent(*L);
        // The extent leaves out the border, which is added on both sides: 2 * 5 = 10.
        QCOMPARE(L->width(), Text.cx + 10);
        QCOMPARE(L->height(), Text.cy + 10);
        // The fill has to equal the label's white, because the comparison covers the background
        // pixels as well as the text.
        const TBitmap24 Want = DrawnAt(*L, Text.cx + 10, Text.cy + 10, 0xFFFFFF, 5, 5);
        const std::string Diff = FirstDifference(L->GetBitmap(), Want);
        QVERIFY2(Diff.empty(), Diff.c_str());
    }

    // Alignment takes over the dimension along the docked edge and auto-size keeps the other: top
    // and bottom leave only the height to the text, left and right only the width, alClient
    // neither.
    void AutoSizeFollowsAlign_data() {
        QTest::addColumn<int>("Align");
        QTest::addColumn<bool>("WidthFollows");
        QTest::addColumn<bool>("HeightFollows");
        QTest::newRow("alNone") << int(alNone) << true << true;
        QTest::newRow("alTop") << int(alTop) << false << true;
        QTest::newRow("alBottom") << int(alBottom) << false << true;
        QTest::newRow("alLeft") << int(alLeft) << true << false;
        QTest::newRow("alRight") << int(alRight) << true << false;
        QTest::newRow("alClient") << int(alClient) << false << false;
    }
    void AutoSizeFollowsAlign() {
        QFETCH(int, Align);
        QFETCH(bool, WidthFollows);
        QFETCH(bool, HeightFollows);
        TAALabel L;
        L.SetFont(TestFont());
        L.SetCaption(u"Ab");
        L.SetAlign(TAlign(Align));
        // Gives both dimensions a known start, so one that auto-size must not touch can be
        // recognised by its 300 or 200.
        L.SetBounds(0, 0, 300, 200);
        L.SetBorder(1);
        L.Paint();
        const TSize Text = MeasuredExtent(L);
        QCOMPARE(L.width(), WidthFollows ? Text.cx + 2 : 300);
        QCOMPARE(L.height(), HeightFollows ? Text.cy + 2 : 200);
        QCOMPARE(L.GetBitmap().Width(), L.width());
        QCOMPARE(L.GetBitmap().Height(), L.height());
    }

    void AlignedLabelFollowsItsParent() {
        QWidget Parent;
        Parent.resize(320, 240);
        auto* L = new TAALabel(&Parent);
        L->SetFont(TestFont());
        L->SetCaption(u"Ab");
        L->SetAlign(alBottom);
        // Loads the label without painting it; the sizes checked below come from alignment, not
        // from a first paint.
        L->Loaded();
        Parent.show(); // a hidden parent only queues its resize events
        QVERIFY(QTest::qWaitForWindowExposed(&Parent));
        QCOMPARE(L->width(), 320);
        // The label's bottom edge must meet the parent's, whatever height the font gives.
        QCOMPARE(L->y() + L->height(), 240);
        Parent.resize(400, 300);
        QCOMPARE(L->width(), 400);
        QCOMPARE(L->y() + L->height(), 300);
        // The buffer has followed the new width although no paint was asked for.
        QCOMPARE(L->GetBitmap().Width(), 400);
        L->SetAlign(alClient);
        QCOMPARE(L->geometry(), QRect(0, 0, 400, 300));
    }

    // Three rows use each alignment and each layout once; horizontal and vertical placement are
    // worked out separately, so the pairing is free.
    void PlacementByAlignmentAndLayout_data() {
        QTest::addColumn<int>("Alignment");
        QTest::addColumn<int>("Layout");
        QTest::newRow("taCenter tlTop") << int(taCenter) << int(tlTop);
        QTest::newRow("taRightJustify tlBottom") << int(taRightJustify) << int(tlBottom);
        QTest::newRow("taLeftJustify tlCenter") << int(taLeftJustify) << int(tlCenter);
    }
    void PlacementByAlignmentAndLayout() {
        QFETCH(int, Alignment);
        QFETCH(int, Layout);
        auto L = LoadedLabel();
        // With auto-size on, the bounds set below would shrink back to the text and leave no free
        // space to align in.
        L->SetAutoSize(false);
        L->SetBorder(3);
        const TSize Text = MeasuredExtent(*L);
        // Client 61 wider and 21 higher than the text: centring gives 30 and 10, whatever the font.
        L->SetBounds(0, 0, Text.cx + 61, Text.cy + 21);
        L->Effect().SetAlignment(TAlignment(Alignment));
        L->Effect().SetLayout(TTextLayout(Layout));
        // Left and right keep the border of 3 clear, so right-justified text starts at 61 - 3 =
        // 58. Centring halves the free space without regard to the border.
        const int X = Alignment == taCenter ? 30 : Alignment == taRightJustify ? 61 - 3 : 3;
        const int Y = Layout == tlCenter ? 10 : Layout == tlBottom ? 21 - 3 : 3;
        const TBitmap24 Want = DrawnAt(*L, Text.cx + 61, Text.cy + 21, 0xFFFFFF, X, Y);
        const std::string Diff = FirstDifference(L->GetBitmap(), Want);
        QVERIFY2(Diff.empty(), Diff.c_str());
    }

    void ShadowGrowsAutoSizedLabel() {
        auto L = LoadedLabel(u"福");
        const QSize Plain = L->size();
        TAAShadow& S = L->Effect().FontEffect().Shadow();
        S.SetOffsetX(8);
        S.SetOffsetY(1);
        S.SetEnabled(true);
        // The size must follow the last write at once: the buffer grows with it, by 8 across and 1
        // down.
        QCOMPARE(L->size(), Plain + QSize(8, 1));
        QCOMPARE(L->GetBitmap().Width(), Plain.width() + 8);
        S.SetOffsetX(-3); // a negative offset moves the text instead, the extent grows by |offset|
        QCOMPARE(L->size(), Plain + QSize(3, 1));
    }

    void BackgroundCentredPictureIsCutEqually() {
        TAALabel L;
        // Auto-size would replace the 10 x 6 bounds. No caption is set, so the buffer shows the
        // background alone.
        L.SetAutoSize(false);
        L.SetBounds(0, 0, 10, 6);
        L.SetColor(TColor(0x0000FF));
        TPicture P;
        P.SetGraphic(ColumnPicture(20, 16));
        L.Effect().SetBackGround(P);
        L.Effect().SetBackGroundMode(bmCenter);
        L.Paint();
        const TBitmap24& B = L.GetBitmap();
        // (10 - 20) / 2 = -5 and (6 - 16) / 2 = -5: pixel (x, y) shows picture pixel (x + 5, y + 5).
        for (int Y = 0; Y < 6; ++Y)
            for (int X = 0; X < 10; ++X) {
                // Rebuilds the value ColumnPicture stored, in Pixel order. For (0, 0) that is
                // picture pixel (5, 5): 77 | 50 << 8 | 50 << 16.
                const std::uint32_t Want =
                    77 | (std::uint32_t((Y + 5) * 10) << 8) | (std::uint32_t((X + 5) * 10) << 16);
                QCOMPARE(B.Pixel(X, Y), Want);
            }
    }

    void BackgroundModesOverTheColour_data() {
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("X");
        QTest::addColumn<int>("Y");
        QTest::addColumn<uint>("Want");
        // A 4 x 3 picture in a 10 x 8 label filled red (0x0000FF).
        QTest::newRow("bmNormal at the corner") << int(bmNormal) << 0 << 0 << uint(77);
        QTest::newRow("bmNormal leaves the rest red") << int(bmNormal) << 5 << 5 << uint(0x0000FF);
        // (10 - 4) / 2 = 3 and (8 - 3) / 2 = 2 after truncation, so the picture's first pixel,
        // plain 77, lies at (3, 2).
        QTest::newRow("bmCenter starts at (3, 2)") << int(bmCenter) << 3 << 2 << uint(77);
        QTest::newRow("bmCenter leaves the corner red") << int(bmCenter) << 0 << 0 << uint(0x0000FF);
        QTest::newRow("bmTiled repeats at (4, 3)") << int(bmTiled) << 4 << 3 << uint(77);
        // Tiling wraps the coordinates: (9 % 4, 7 % 3) is picture pixel (1, 1), which holds 10 in
        // both position bytes.
        QTest::newRow("bmTiled covers the far corner")
            << int(bmTiled) << 9 << 7 << uint(77 | (10 << 8) | (10 << 16));
    }
    void BackgroundModesOverTheColour() {
        QFETCH(int, Mode);
        QFETCH(int, X);
        QFETCH(int, Y);
        QFETCH(uint, Want);
        TAALabel L;
        L.SetAutoSize(false);
        L.SetBounds(0, 0, 10, 8);
        L.SetColor(TColor(0x0000FF));
        TPicture P;
        P.SetGraphic(ColumnPicture(4, 3));
        L.Effect().SetBackGround(P);
        L.Effect().SetBackGroundMode(TBackGroundMode(Mode));
        L.Paint();
        QCOMPARE(uint(L.GetBitmap().Pixel(X, Y)), Want);
    }

    void TransparentDrawsOverTheParent() {
        QWidget Parent;
        QPalette Pal = Parent.palette();
        // A pure green parent makes three sources easy to tell apart: green is the parent, dark is
        // the text, blue would be the label's own colour.
        Pal.setColor(QPalette::Window, QColor(0, 200, 0));
        Parent.setPalette(Pal);
        Parent.setAutoFillBackground(true);
        Parent.resize(300, 200);
        auto* L = new TAALabel(&Parent);
        L->SetFont(TestFont());
        L->SetColor(TColor(0xFF0000)); // must not show
        L->SetCaption(u"Ab");
        L->Effect().SetTransparent(true);
        Parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Parent));
        // A transparent label draws straight onto the widget during the paint, so the buffer is
        // not rendered even after the window is exposed.
        QCOMPARE(L->RenderCount(), 0);
        QVERIFY(L->width() > 10);
        // Grabbing the parent rather than the label brings in the parent's background beneath the
        // text.
        const QImage Shot = Parent.grab(L->geometry()).toImage().convertToFormat(QImage::Format_RGB888);
        int Green = 0, Ink = 0, Blue = 0;
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X) {
                const QColor C = Shot.pixelColor(X, Y);
                Green += C == QColor(0, 200, 0);
                Ink += C.green() < 100;
                // Neither the green parent, the black text nor a blend of them has blue in it, so
                // a single hit means the label filled its background.
                Blue += C.blue() > 100;
            }
        QVERIFY2(Green > Shot.width() * Shot.height() / 2, "the parent shows through");
        QVERIFY2(Ink > 20, "the text is drawn");
        QCOMPARE(Blue, 0);
    }

    void PaintToDrawsOnlyTheText() {
        auto L = LoadedLabel();
        L->SetBorder(4);
        L->SetColor(TColor(0xFF0000)); // PaintTo paints no background
        // Read after SetBorder, because the auto-sized label has grown by 8 in each direction.
        const int W = L->width(), H = L->height();
        TBitmap24 B(W, H);
        B.Fill(0x00FF00);
        TCanvas C(&B);
        L->PaintTo(C);
        const TBitmap24 Want = DrawnAt(*L, W, H, 0x00FF00, 4, 4);
        const std::string Diff = FirstDifference(B, Want);
        QVERIFY2(Diff.empty(), Diff.c_str());
        // Both corners lie inside the 4 pixel border, where no text reaches, so they must keep the
        // fill the canvas had before.
        QCOMPARE(B.Pixel(0, 0), 0x00FF00u);
        QCOMPARE(B.Pixel(W - 1, H - 1), 0x00FF00u);
        QVERIFY(CountPixelsNot(B, 0x00FF00) > 20);
    }

    void SaveToFileWritesTheBufferAsBmp() {
        auto L = LoadedLabel();
        L->SetColor(0x336699);
        TPicture P;
        P.SetGraphic(ColumnPicture(8, 8));
        // A picture over part of the background makes rows and colour channels differ, so a
        // flipped or swapped file would not compare equal.
        L->Effect().SetBackGround(P);
        const std::string Name = QDir::tempPath().toStdString() + "/glyphora-label-save.bmp";
        L->SaveToFile(Name);
        std::ifstream In(Name, std::ios::binary);
        const std::vector<unsigned char> F((std::istreambuf_iterator<char>(In)), {});
        // Removed before the checks, since a failing check returns from the test and would leave
        // the file behind.
        std::remove(Name.c_str());
        // BMP header fields are little-endian, so they are put together byte by byte, independent
        // of the host. The size check below must come before the first call, as F is indexed
        // without a bounds test.
        auto U32 = [&](int At) {
            return F[At] | F[At + 1] << 8 | F[At + 2] << 16 | unsigned(F[At + 3]) << 24;
        };
        const TBitmap24& B = L->GetBitmap();
        // 54 bytes are the 14 byte file header plus the 40 byte info header.
        QVERIFY(F.size() > 54);
        QCOMPARE(F[0], 'B');
        QCOMPARE(F[1], 'M');
        QCOMPARE(int(U32(18)), B.Width());
        QCOMPARE(int(U32(22)), B.Height()); // positive: rows bottom-up
        QCOMPARE(F[28] | F[29] << 8, 24);
        // Compression 0 means plain, uncompressed pixels.
        QCOMPARE(U32(30), 0u);
        // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is
        // stored as 16.
        const int Stride = (B.Width() * 3 + 3) & ~3;
        const unsigned Bits = U32(10);
        QCOMPARE(F.size(), std::size_t(Bits + Stride * B.Height()));
        for (int Y = 0; Y < B.Height(); ++Y) {
            // Row 0 of the buffer is the last one in the file. Only Width * 3 bytes are compared,
            // so the value of the padding is left open.
            const unsigned char* Row = F.data() + Bits + std::size_t(B.Height() - 1 - Y) * Stride;
            QVERIFY2(std::equal(Row, Row + B.Width() * 3, B.ScanLine(Y)),
                     qPrintable(QString("row %1").arg(Y)));
        }
    }

    void SaveToFileFailureNamesTheFile() {
        auto L = LoadedLabel();
        bool Threw = false;
        try {
            L->SaveToFile("/nonexistent-dir/x.bmp");
        } catch (const EFileError& E) {
            // Stays false both when nothing is thrown and when the message lacks the path, so the
            // one check below covers both.
            Threw = std::string(E.what()).find("/nonexistent-dir/x.bmp") != std::string::npos;
        }
        QVERIFY(Threw);
    }

    void ColourAndFontNoticesFollowTheParent() {
        QWidget Parent;
        QPalette Pal = Parent.palette();
        Pal.setColor(QPalette::Window, QColor(10, 20, 30));
        Parent.setPalette(Pal);
        auto* L = new TAALabel(&Parent);
        QVERIFY(L->ParentColor());
        // TColor keeps red in the low byte, so the palette's (10, 20, 30) is packed in that order.
        QCOMPARE(L->Color(), TColor(10 | 20 << 8 | 30 << 16));
        // Loading first matters: the palette change below must then lead to a render, not only to
        // a new Color.
        L->Loaded();
        const int Before = L->RenderCount();
        Pal.setColor(QPalette::Window, QColor(40, 50, 60));
        Parent.setPalette(Pal);
        QCOMPARE(L->Color(), TColor(40 | 50 << 8 | 60 << 16));
        QVERIFY(L->RenderCount() > Before);
        L->SetColor(clWhite); // an own colour ends ParentColor
        QVERIFY(!L->ParentColor());
        Pal.setColor(QPalette::Window, QColor(1, 2, 3));
        Parent.setPalette(Pal);
        // The third palette is ignored because ParentColor ended with the label's own colour.
        QCOMPARE(L->Color(), clWhite);
    }

    void EmptyCaptionRendersAnEmptyPicture() {
        QWidget Parent;
        auto* L = new TAALabel(&Parent);
        L->SetFont(TestFont());
        L->SetBorder(2);
        Parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Parent));
        QCOMPARE(L->width(), 4); // nothing but the border
        QCOMPARE(L->GetBitmap().Width(), 4);
        // With no text and no border the auto-sized width drops to zero, the edge case the two
        // paints below go through.
        L->SetBorder(0);
        QCOMPARE(L->width(), 0);
        L->repaint(); // painting a zero-wide buffer draws nothing and must not fail
        TBitmap24 B(5, 5);
        B.Fill(0x123456);
        TCanvas C(&B);
        L->PaintTo(C);
        // PaintTo with an empty caption must leave the canvas exactly as it was filled.
        QCOMPARE(CountPixelsNot(B, 0x123456), 0);
    }

    void MouseEnterAndLeaveReachTheHandlers() {
        TAALabel L;
        int Enter = 0, Leave = 0;
        // Counts only calls that pass this very label as the sender, so a wrong sender fails the
        // test like a missing call.
        L.OnMouseEnter = [&](TAAGraphicControl* S) { Enter += S == &L; };
        L.OnMouseLeave = [&](TAAGraphicControl* S) { Leave += S == &L; };
        QEnterEvent E(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent delivers before it returns, so the counters can be read without an event loop
        // or a shown window.
        QApplication::sendEvent(&L, &E);
        QEvent Out(QEvent::Leave);
        QApplication::sendEvent(&L, &Out);
        QCOMPARE(Enter, 1);
        QCOMPARE(Leave, 1);
    }
};

// Provides main. The moc output included below is needed because the Q_OBJECT class is defined in
// a .cpp file; without it the class's meta-object would be missing at link time.
GLYPHORA_QTEST_MAIN(TestAALabel)
#include "tst_AALabel.moc"
