// The window on a small or dense screen: it never opens larger than the screen's free area, its frame
// included, and it draws at the screen's pixel ratio. Run with a 1600 x 1000 screen at a scale
// factor of 2 (800 x 500 logical pixels, smaller than the designed 791 x 590 window).
#include "ScriptFolder.h"
#include "app/DataModule.h"
#include "app/Glyphora.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/ScaledPicture.h"

#include <QScreen>
#include <QTest>
#include <cstdint>
#include <memory>

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void FitToScreenKeepsTheWantedSizeWhereItFits_data() {
        QTest::addColumn<QRect>("Available");
        QTest::addColumn<QSize>("Wanted");
        QTest::addColumn<QRect>("Expected");
        QTest::newRow("roomy screen: designed size, centred")
            << QRect(0, 0, 1920, 1050) << QSize(791, 590) << QRect(564, 230, 791, 590);
        QTest::newRow("panel at the top") << QRect(0, 30, 1024, 738) << QSize(791, 590) << QRect(116, 104, 791, 590);
        QTest::newRow("too low") << QRect(0, 0, 800, 500) << QSize(791, 590) << QRect(4, 0, 791, 500);
        QTest::newRow("too small both ways") << QRect(100, 50, 640, 480) << QSize(791, 590)
                                             << QRect(100, 50, 640, 480);
        QTest::newRow("exact") << QRect(0, 0, 791, 590) << QSize(791, 590) << QRect(0, 0, 791, 590);
    }
    void FitToScreenKeepsTheWantedSizeWhereItFits() {
        QFETCH(QRect, Available);
        QFETCH(QSize, Wanted);
        QTEST(FitToScreen(Available, Wanted), "Expected");
    }

    void WindowOpensInsideTheFreeAreaAtScaleTwo() {
        QScreen* Screen = QGuiApplication::primaryScreen();
        QVERIFY(Screen);
        QCOMPARE(Screen->devicePixelRatio(), 2.0);
        const QRect Free = Screen->availableGeometry();
        QVERIFY2(Free.height() < 590, "the test wants a screen lower than the designed window");
        QTemporaryDir Folder;
        TDataModule1 Data;
        Data.ApplySkin(TDataModule1::TTheme::Light);
        TfrmGlyphora Window(Data, TDesignerOptions{Folder.path().toStdString(), false});
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        QCoreApplication::processEvents();
        QVERIFY2(Free.contains(Window.frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4 outside %5x%6")
                                .arg(Window.frameGeometry().x())
                                .arg(Window.frameGeometry().y())
                                .arg(Window.frameGeometry().width())
                                .arg(Window.frameGeometry().height())
                                .arg(Free.width())
                                .arg(Free.height())));
        QCOMPARE(Window.width(), 791); // wide enough for the design's width
        QCOMPARE(Window.devicePixelRatio(), 2.0);
        const QImage Shot = Window.grab().toImage();
        QCOMPARE(Shot.devicePixelRatio(), 2.0);
        QCOMPARE(Shot.size(), Window.size() * 2);
        if (const QString Dir = qEnvironmentVariable("GLYPHORA_TEST_GRAB_DIR"); !Dir.isEmpty())
            Shot.save(Dir + "/scale-2.png");
    }

    // The preview at a pixel ratio of 2 is the engine's own drawing at twice the size, not the
    // 1x buffer's pixels doubled; the buffer itself (what exports take) keeps the 1x size.
    void PreviewIsDrawnAtTheScreensPixels() {
        TAALabel Label;
        Label.SetCaption(u"\u798F");
        Label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Label));
        QCoreApplication::processEvents();
        QCOMPARE(Label.GetBitmap().Width(), Label.width());
        const QImage Shot = Label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Shot.size(), Label.size() * 2);
        const std::unique_ptr<TAALabel> Twice = ScaledLabel(Label, 2);
        Twice->Paint();
        const TBitmap24& Expected = Twice->GetBitmap();
        QCOMPARE(QSize(Expected.Width(), Expected.Height()), Shot.size());
        int Different = 0, Split = 0;
        for (int Y = 0; Y < Shot.height(); ++Y) {
            const std::uint8_t* Row = Expected.ScanLine(Y);
            for (int X = 0; X < Shot.width(); ++X) {
                const QRgb P = Shot.pixel(X, Y);
                Different += qBlue(P) != Row[3 * X] || qGreen(P) != Row[3 * X + 1] || qRed(P) != Row[3 * X + 2];
            }
        }
        // A doubled picture has every 2 x 2 block of one colour; the drawn one has edges within blocks.
        for (int Y = 0; Y + 1 < Shot.height(); Y += 2)
            for (int X = 0; X + 1 < Shot.width(); X += 2)
                Split += Shot.pixel(X, Y) != Shot.pixel(X + 1, Y + 1);
        QCOMPARE(Different, 0);
        QVERIFY2(Split > 50, qPrintable(QString::number(Split)));
    }
};

QTEST_MAIN(TestScreenFit)
#include "TestScreenFit.moc"
