// The outline window: the design layout the writer depends on, the export through the window (the
// same document as the headless writer), and the viewer's controls, timer and drawing.
#include "export/EpsOutlineForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace {
std::string ReadAll(const QString& Path) {
    std::ifstream In(Path.toStdString(), std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}
} // namespace

class TestEpsOutlineForm : public QObject {
    Q_OBJECT
private slots:
    void ExportUsesTheDesignLayoutAndWritesWhatTheHeadlessWriterWrites() {
        QTemporaryDir Dir;
        TfrmEpsOutline Form;
        QCOMPARE(Form.PaintBox->BoundsRect(), (TRect{1, 1, 374, 340}));
        QCOMPARE(Form.PrecisionBar->value(), 10);
        const std::u16string Text = u"\u6D4B\u8BD5";
        Form.ExportEps(Text, (Dir.path() + "/form.eps").toStdString());
        QCOMPARE(Form.windowTitle(), QString("2")); // the number of converted characters
        QVERIFY(!Form.isVisible());
        ExportOutlineEps(Text, DefaultOutlineFont(), 10, (Dir.path() + "/headless.eps").toStdString());
        const std::string Written = ReadAll(Dir.path() + "/form.eps");
        QVERIFY(Written.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 1 1 374 340\r\n", 0) == 0);
        QCOMPARE(Written, ReadAll(Dir.path() + "/headless.eps"));

        // Shown at its own size, the layout is the design layout still.
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        QCOMPARE(Form.PaintBox->BoundsRect(), (TRect{1, 1, 374, 340}));
    }

    void ViewerControlsStepTheCharacterAndRepaint() {
        TfrmEpsOutline Form;
        QCOMPARE(Form.CharCode(), 65);
        QCOMPARE(Form.TheChar->text(), QString("A"));
        QCOMPARE(Form.PrecisionValue->text(), QString("8")); // until the bar first moves
        Form.PrevCharBtn->click();
        QCOMPARE(Form.CharCode(), 64);
        QCOMPARE(Form.TheChar->text(), QString("@"));
        Form.TheChar->click(); // "z", without changing the caption
        QCOMPARE(Form.CharCode(), 122);
        QCOMPARE(Form.TheChar->text(), QString("@"));
        for (int i = 122; i < 255; ++i)
            Form.NextCharBtn->click();
        QCOMPARE(Form.CharCode(), 255);
        Form.NextCharBtn->click();
        QCOMPARE(Form.CharCode(), 32); // 255 wraps to the space
        Form.PrevCharBtn->click();
        QCOMPARE(Form.CharCode(), 255); // and back
        Form.PrecisionBar->setValue(37);
        QCOMPARE(Form.PrecisionValue->text(), QString("37"));

        // AUTO latches: a second press does not release it; each tick of the timer acts as NEXT.
        Form.AutoBtn->click();
        Form.AutoBtn->click();
        QVERIFY(Form.AutoBtn->isChecked());
        QVERIFY(Form.Timer->isActive());
        QCOMPARE(Form.Timer->interval(), 400);
        QTRY_COMPARE(Form.CharCode(), 32);
        QTRY_COMPARE(Form.CharCode(), 33);

        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.QuitBtn->click();
        QVERIFY(!Form.isVisible());
    }

    void RepaintDrawsTheTestTextAcrossThePaintArea() {
        TfrmEpsOutline Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const QImage Area = Form.PaintBox->grab().toImage();
        if (const QString Shot = qEnvironmentVariable("GLYPHORA_OUTLINE_SHOT"); !Shot.isEmpty())
            Form.grab().save(Shot);
        QRect Ink;
        for (int y = 0; y < Area.height(); ++y)
            for (int x = 0; x < Area.width(); ++x)
                if (qGray(Area.pixel(x, y)) < 128) Ink |= QRect(x, y, 1, 1);
        QVERIFY(Ink.isValid());
        // The row spans x = 5 to about 5 + 363; the lowest points sit on y = H - 40 - 1.
        QVERIFY2(std::abs(Ink.left() - 5) <= 1 && std::abs(Ink.right() - 368) <= 1,
                 qPrintable(QString("ink %1..%2").arg(Ink.left()).arg(Ink.right())));
        QCOMPARE(Ink.bottom(), 339 - 40 - 1);
    }
};

QTEST_MAIN(TestEpsOutlineForm)
#include "TestEpsOutlineForm.moc"
