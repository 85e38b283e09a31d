// The label's property table: every path reads back what was written, through the same setters the
// label's own code uses, and bad paths or values fail with a message naming the path.
#include "LabelTestUtil.h"
#include "render/AACtrls/LabelProperties.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// A readable form of a read value, for comparing against the table.
QString Show(const TPropValue& V) {
    // One overload stands for each kind of value a property can hold, because std::visit needs a
    // match for every alternative of the variant. Booleans become words and numbers decimal text,
    // so a table row that writes "1" to a switch has to expect "true".
    struct {
        QString operator()(std::monostate) const { return "<none>"; }
        QString operator()(std::int64_t I) const { return QString::number(I); }
        QString operator()(bool B) const { return B ? "true" : "false"; }
        // QString::number keeps six significant digits here, so expected texts for doubles have to
        // be written in that short form, 2.5 as "2.5".
        QString operator()(double D) const { return QString::number(D); }
        QString operator()(const std::string& S) const { return QString::fromStdString(S); }
        // Lists are joined with a bare comma inside brackets, without a space. "fsBold,
        // fsUnderline" written with a space is therefore expected back as "[fsBold,fsUnderline]",
        // and an empty list gives "[]".
        QString operator()(const std::vector<std::string>& L) const {
            QStringList R;
            for (const auto& S : L)
                R << QString::fromStdString(S);
            return "[" + R.join(",") + "]";
        }
    } Visitor;
    return std::visit(Visitor, V);
}

// Writes a picture of one flat colour into the temporary directory and returns its path for a
// property write. The name is used as given, so two callers with the same name share one file, and
// it stays on disk until the caller removes it.
std::string WritePng(const QString& Name, int W, int H) {
    QImage I(W, H, QImage::Format_RGB888);
    I.fill(QColor(200, 10, 10));
    const QString Path = QDir::tempPath() + "/" + Name;
    I.save(Path, "PNG");
    return Path.toStdString();
}

} // namespace

// Qt Test runs the private slots one by one and, where a slot has a partner ending in _data, runs
// it once per row of that table. The tests that need a label build their own, so no setting leaks
// from one row or test into the next. Values go in through SetLabelPropertyFromText or
// SetLabelProperty, come back through GetLabelProperty and are compared as text made by Show.
class TestLabelProperties : public QObject {
    Q_OBJECT
private slots:
    // A path names either a value, found by FindLabelProperty, or an object that groups values,
    // recognised by IsLabelPropertyPrefix. The test checks that the two stay apart and that the
    // listing by LabelPropertyNames agrees with them.
    void EveryPathOfTheScriptVocabularyExists() {
        const char* Paths[] = {"Effect.Quality",
                               "Effect.Transparent",
                               "Effect.Layout",
                               "Effect.Alignment",
                               "Effect.BackColor",
                               "Effect.BackGround",
                               "Effect.BackGroundMode",
                               "Effect.FontEffect.Alpha",
                               "Effect.FontEffect.Blur",
                               "Effect.FontEffect.Angle",
                               "Effect.FontEffect.Noise",
                               "Effect.FontEffect.Spray",
                               "Effect.FontEffect.Outline",
                               "Effect.FontEffect.HorzMirror",
                               "Effect.FontEffect.VertMirror",
                               "Effect.FontEffect.Shadow.Enabled",
                               "Effect.FontEffect.Shadow.Blur",
                               "Effect.FontEffect.Shadow.Alpha",
                               "Effect.FontEffect.Shadow.Color",
                               "Effect.FontEffect.Shadow.OffsetX",
                               "Effect.FontEffect.Shadow.OffsetY",
                               "Effect.FontEffect.Gradual.Enabled",
                               "Effect.FontEffect.Gradual.Style",
                               "Effect.FontEffect.Gradual.StartColor",
                               "Effect.FontEffect.Gradual.EndColor",
                               "Effect.FontEffect.Texture.Enabled",
                               "Effect.FontEffect.Texture.Mode",
                               "Effect.FontEffect.Texture.Picture",
                               "Caption",
                               "Font.Name",
                               "Font.Height",
                               "Font.Size",
                               "Font.Color",
                               "Font.Style",
                               "Font.Charset",
                               "AutoSize",
                               "Border",
                               "Width",
                               "Height",
                               "Left",
                               "Top",
                               "Visible",
                               "Hint",
                               "Align",
                               "ParentEffect.ParentColor",
                               "ParentEffect.ParentFont"};
        for (const char* P : Paths)
            QVERIFY2(FindLabelProperty(P), P);
        // "Effect" only groups other paths, so the lookup gives null for it while the prefix test
        // accepts it. "Effect.Quality" below is the opposite case.
        QVERIFY(!FindLabelProperty("Effect"));
        QVERIFY(IsLabelPropertyPrefix("Effect"));
        QVERIFY(IsLabelPropertyPrefix("Effect.FontEffect.Shadow"));
        QVERIFY(!IsLabelPropertyPrefix("Effect.Quality"));
        // Prefixes match whole names between dots, not leading characters, so "Eff" is refused
        // although "Effect" starts with it.
        QVERIFY(!IsLabelPropertyPrefix("Eff"));
        const auto Shadow = LabelPropertyNames("Effect.FontEffect.Shadow");
        // The vectors are compared element by element, so the order of the names counts as well as
        // their presence. Reordering the shadow's entries in the property table breaks this check.
        QCOMPARE(Shadow,
                 (std::vector<std::string>{"Enabled", "Blur", "Alpha", "Color", "OffsetX", "OffsetY"}));
        // The empty prefix stands for the top level, which lists groups such as "Effect" beside
        // plain values such as "Caption".
        const auto Top = LabelPropertyNames("");
        QVERIFY(std::find(Top.begin(), Top.end(), "Effect") != Top.end());
        QVERIFY(std::find(Top.begin(), Top.end(), "Caption") != Top.end());
        // Only direct children are counted, and a group counts once whatever it holds: eight plain
        // values from Alpha to VertMirror, then Shadow, Gradual, Texture, Stroke, Stroke2, Glow,
        // InnerShadow and Bevel, which makes 16. A new entry directly under FontEffect has to
        // raise this number.
        QCOMPARE(LabelPropertyNames("Effect.FontEffect").size(), std::size_t(16));
    }

    void TextWritesReadBack_data() {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Text");
        // The expected text is what Show makes of the stored value, which often differs from the
        // text written.
        QTest::addColumn<QString>("Read");
        // Rows worth tracing: alpha 300 keeps its low byte, 300 - 256 = 44; the signed shadow
        // offset 200 becomes 200 - 256 = -56; #102030 swaps red and blue into 0x302010, which Show
        // prints in decimal; style mask 9 is 1 + 8, the first and fourth styles, fsBold and
        // fsStrikeOut. The unsigned system colour 2147483653 lies above the signed 32-bit range
        // and is expected back as the negative number with the same bits.
        const struct {
            const char* Name;
            QString Path, Text, Read;
        } Rows[] = {
            {"enum by name", "Effect.Quality", "aqHigh", "aqHigh"},
            {"enum by number", "Effect.Quality", "2", "aqLow"},
            {"enum name ignores case", "Effect.FontEffect.Gradual.Style", "GSCENTERTOLR", "gsCenterToLR"},
            {"layout", "Effect.Layout", "tlBottom", "tlBottom"},
            {"alignment", "Effect.Alignment", "taCenter", "taCenter"},
            {"background mode", "Effect.BackGroundMode", "bmTiled", "bmTiled"},
            {"texture mode", "Effect.FontEffect.Texture.Mode", "3", "tmNormal"},
            {"boolean 1", "Effect.FontEffect.Outline", "1", "true"},
            {"boolean true", "Effect.FontEffect.HorzMirror", "True", "true"},
            {"boolean false", "AutoSize", "false", "false"},
            {"alpha", "Effect.FontEffect.Alpha", "55", "55"},
            {"byte keeps its low 8 bits", "Effect.FontEffect.Alpha", "300", "44"},
            {"noise over the full byte", "Effect.FontEffect.Noise", "255", "255"},
            {"angle is 16-bit signed", "Effect.FontEffect.Angle", "-90", "-90"},
            {"offset is signed 8-bit", "Effect.FontEffect.Shadow.OffsetX", "-3", "-3"},
            {"offset wraps like a signed byte", "Effect.FontEffect.Shadow.OffsetY", "200", "-56"},
            {"disabled shadow stores its blur", "Effect.FontEffect.Shadow.Blur", "12", "12"},
            {"colour #RRGGBB is stored red-lowest", "Effect.FontEffect.Shadow.Color", "#102030",
             QString::number(0x302010)},
            {"colour as integer", "Effect.FontEffect.Gradual.StartColor", "255", "255"},
            {"colour as hex", "Effect.FontEffect.Gradual.EndColor", "0x00FF00", "65280"},
            {"colour by name", "Font.Color", "clRed", "255"},
            {"system colour by name", "Effect.BackColor", "clBtnFace",
             QString::number(std::int32_t(clBtnFace))},
            {"system colour as unsigned integer", "Effect.BackColor", "2147483653",
             QString::number(std::int32_t(clWindow))},
            {"caption is UTF-8 in and out", "Caption", "福字", "福字"},
            {"font name", "Font.Name", "AR PL UKai CN", "AR PL UKai CN"},
            {"font height", "Font.Height", "-133", "-133"},
            {"font size in points sets the pixel height", "Font.Size", "72", "72"},
            {"font style names", "Font.Style", "fsBold, fsUnderline", "[fsBold,fsUnderline]"},
            {"font style in brackets", "Font.Style", "[fsItalic]", "[fsItalic]"},
            {"font style as bit mask", "Font.Style", "9", "[fsBold,fsStrikeOut]"},
            {"font style empty", "Font.Style", "", "[]"},
            {"charset", "Font.Charset", "134", "134"},
            {"border", "Border", "7", "7"},
            {"width", "Width", "120", "120"},
            {"left", "Left", "-4", "-4"},
            {"align", "Align", "alClient", "alClient"},
            {"hint", "Hint", "a symbol", "a symbol"},
            {"visible", "Visible", "0", "false"},
            {"enabled", "Enabled", "false", "false"},
            {"parent colour", "ParentEffect.ParentColor", "0", "false"},
            {"parent font", "ParentEffect.ParentFont", "false", "false"},
            {"no background picture", "Effect.BackGround", "", "false"},
        };
        // The fields are QStrings because the type streamed into a row must be exactly the type
        // its column was declared with. The name goes in as a plain C string, the form newRow
        // takes, and identifies the row when it fails.
        for (const auto& R : Rows)
            QTest::newRow(R.Name) << R.Path << R.Text << R.Read;
    }
    void TextWritesReadBack() {
        QFETCH(QString, Path);
        QFETCH(QString, Text);
        QFETCH(QString, Read);
        TAALabel L;
        // The write takes only text, so the kind of the property decides how it is parsed: "1" is
        // a switch for Outline but a number for Border.
        SetLabelPropertyFromText(L, Path.toStdString(), Text.toStdString());
        QCOMPARE(Show(GetLabelProperty(L, Path.toStdString())), Read);
    }

    // The layer styles: every path reads back what was written, kept as written outside its range
    // (the renderer clamps where it draws), with the range the table documents.
    void LayerStylesReadBackWithTheirRanges_data() {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Read");
        // The range columns are qlonglong so that one type holds every limit. Colours are given
        // the whole signed 32-bit range, since system colours have the top bit set and are
        // negative as signed numbers.
        QTest::addColumn<qlonglong>("Min");
        QTest::addColumn<qlonglong>("Max");
        // These settings neither wrap nor clamp when written. Stroke.Width keeps 300 although its
        // range ends at 100, and InnerShadow.OffsetY keeps 200 where the plain shadow's OffsetY
        // would read -56. The colour rows again expect red in the lowest byte, so #FFD700 becomes
        // 0x00D7FF.
        const struct {
            const char* Name;
            QString Path, Text, Read;
            qlonglong Min, Max;
        } Rows[] = {
            {"stroke on", "Effect.FontEffect.Stroke.Enabled", "1", "true", 0, 1},
            {"stroke width", "Effect.FontEffect.Stroke.Width", "12", "12", 1, 100},
            {"stroke width beyond the range is kept", "Effect.FontEffect.Stroke.Width", "300", "300", 1, 100},
            {"stroke colour", "Effect.FontEffect.Stroke.Color", "#FFD700", QString::number(0x00D7FF), INT32_MIN, INT32_MAX},
            {"stroke alpha", "Effect.FontEffect.Stroke.Alpha", "35", "35", 0, 100},
            {"second stroke on", "Effect.FontEffect.Stroke2.Enabled", "true", "true", 0, 1},
            {"second stroke width", "Effect.FontEffect.Stroke2.Width", "8", "8", 1, 100},
            {"second stroke colour", "Effect.FontEffect.Stroke2.Color", "clNavy", QString::number(0x800000), INT32_MIN, INT32_MAX},
            {"second stroke alpha", "Effect.FontEffect.Stroke2.Alpha", "0", "0", 0, 100},
            {"glow on", "Effect.FontEffect.Glow.Enabled", "1", "true", 0, 1},
            {"glow size", "Effect.FontEffect.Glow.Size", "30", "30", 1, 100},
            {"glow colour", "Effect.FontEffect.Glow.Color", "cyan", QString::number(0xFFFF00), INT32_MIN, INT32_MAX},
            {"glow alpha", "Effect.FontEffect.Glow.Alpha", "90", "90", 0, 100},
            {"inner shadow on", "Effect.FontEffect.InnerShadow.Enabled", "1", "true", 0, 1},
            {"inner shadow x", "Effect.FontEffect.InnerShadow.OffsetX", "-6", "-6", -20, 20},
            {"inner shadow y does not wrap", "Effect.FontEffect.InnerShadow.OffsetY", "200", "200", -20, 20},
            {"inner shadow blur", "Effect.FontEffect.InnerShadow.Blur", "9", "9", 0, 50},
            {"inner shadow colour", "Effect.FontEffect.InnerShadow.Color", "#000080", QString::number(0x800000), INT32_MIN, INT32_MAX},
            {"inner shadow alpha", "Effect.FontEffect.InnerShadow.Alpha", "75", "75", 0, 100},
            {"bevel on", "Effect.FontEffect.Bevel.Enabled", "1", "true", 0, 1},
            {"bevel depth", "Effect.FontEffect.Bevel.Depth", "40", "40", 0, 100},
            {"bevel size", "Effect.FontEffect.Bevel.Size", "6", "6", 1, 50},
            {"bevel angle", "Effect.FontEffect.Bevel.Angle", "-45", "-45", -360, 360},
            {"bevel highlight", "Effect.FontEffect.Bevel.Highlight", "#FFFFE0", QString::number(0xE0FFFF), INT32_MIN, INT32_MAX},
            {"bevel shadow colour", "Effect.FontEffect.Bevel.ShadowColor", "clMaroon", QString::number(0x000080), INT32_MIN, INT32_MAX},
        };
        for (const auto& R : Rows)
            QTest::newRow(R.Name) << R.Path << R.Text << R.Read << R.Min << R.Max;
    }
    void LayerStylesReadBackWithTheirRanges() {
        QFETCH(QString, Path);
        QFETCH(QString, Text);
        QFETCH(QString, Read);
        QFETCH(qlonglong, Min);
        QFETCH(qlonglong, Max);
        TAALabel L;
        SetLabelPropertyFromText(L, Path.toStdString(), Text.toStdString());
        QCOMPARE(Show(GetLabelProperty(L, Path.toStdString())), Read);
        const TPropInfo* Info = FindLabelProperty(Path.toStdString());
        // QVERIFY leaves the test function on failure, so the null pointer is never dereferenced
        // in the lines below.
        QVERIFY(Info);
        // The casts give both sides the same type, as QCOMPARE requires, whatever integer type the
        // table uses for its limits.
        QCOMPARE(qlonglong(Info->Min), Min);
        QCOMPARE(qlonglong(Info->Max), Max);
        // A copy of the effect carries it along.
        TAALabel Copy;
        // Only the FontEffect part is copied, which is enough because every path in this table
        // lies under Effect.FontEffect. A row for a setting outside that group would read the
        // default from the copy and fail.
        Copy.Effect().SetFontEffect(L.Effect().FontEffect());
        QCOMPARE(Show(GetLabelProperty(Copy, Path.toStdString())), Read);
    }

    // Works on differences of RenderCount: a write to a style that is off must not render, while
    // the same kind of write to a style that is on must show at once.
    void LayerStylesAreOffAndSwitchedOffWritesRenderNothing() {
        TAALabel L;
        L.SetFont(TestFont());
        L.SetCaption(u"Ab");
        L.Paint();
        // A fresh label has all five layer styles off. The steps below depend on it, because the
        // first stroke width has to be written while the stroke is still disabled.
        for (const char* Style : {"Stroke", "Stroke2", "Glow", "InnerShadow", "Bevel"}) {
            const std::string Path = std::string("Effect.FontEffect.") + Style + ".Enabled";
            QCOMPARE(Show(GetLabelProperty(L, Path)), QString("false"));
        }
        // The count and the size are taken after the first Paint, so that rendering the caption
        // for the first time is not mistaken for an effect of the writes below.
        const int Start = L.RenderCount();
        const QSize Size(L.width(), L.height());
        // The width is stored without rendering. It takes effect when the stroke is enabled next:
        // 9 pixels on each side add 18 to the width and to the height.
        SetLabelPropertyFromText(L, "Effect.FontEffect.Stroke.Width", "9");
        QCOMPARE(L.RenderCount(), Start);
        SetLabelPropertyFromText(L, "Effect.FontEffect.Stroke.Enabled", "1");
        QCOMPARE(L.RenderCount(), Start + 1);
        // The auto-sized label grows by the stroke on both sides.
        QCOMPARE(QSize(L.width(), L.height()), Size + QSize(18, 18));
        // The stroke is now on, so changing its width resizes the label without a further switch.
        // The growth is counted from the original size, 2 * 10 = 20, not added to the earlier 18.
        SetLabelPropertyFromText(L, "Effect.FontEffect.Stroke.Width", "10");
        QCOMPARE(QSize(L.width(), L.height()), Size + QSize(20, 20));
    }

    void ScriptValuesOfEveryKind_data() {
        QTest::addColumn<QString>("Path");
        // Case is an index into the Values array of the test function, so the two lists have to be
        // changed together. Inserting a value in the middle shifts every later row.
        QTest::addColumn<int>("Case");
        QTest::addColumn<QString>("Read");
        QTest::newRow("integer from int64") << "Border" << 0 << "9";
        QTest::newRow("integer from double rounds half to even") << "Border" << 1 << "2";
        QTest::newRow("boolean from a non-zero int64") << "Effect.Transparent" << 0 << "true";
        QTest::newRow("boolean from bool") << "Effect.Transparent" << 2 << "true";
        QTest::newRow("enum from int64") << "Effect.Quality" << 3 << "aqNone";
        QTest::newRow("colour from int64") << "Font.Color" << 4 << "16711680";
        QTest::newRow("set from a list") << "Font.Style" << 5 << "[fsBold,fsItalic]";
        QTest::newRow("set from a mask") << "Font.Style" << 6 << "[fsUnderline]";
    }
    void ScriptValuesOfEveryKind() {
        QFETCH(QString, Path);
        QFETCH(int, Case);
        QFETCH(QString, Read);
        // The std::int64_t casts choose the kind of value explicitly. The 2.5 tells the rounding
        // rule apart, since half to even gives 2 where rounding up would give 3. The list names
        // fsItalic before fsBold but reads back with bold first, so a set does not remember the
        // order it was written in. The mask 4 is the third style, fsUnderline.
        const TPropValue Values[] = {std::int64_t(9),
                                     2.5,
                                     true,
                                     std::int64_t(3),
                                     std::int64_t(0xFF0000),
                                     std::vector<std::string>{"fsItalic", "fsBold"},
                                     std::int64_t(4)};
        TAALabel L;
        SetLabelProperty(L, Path.toStdString(), Values[Case]);
        QCOMPARE(Show(GetLabelProperty(L, Path.toStdString())), Read);
    }

    void BadPathsAndValuesNameThePath_data() {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Text");
        // Message is only a fragment that must occur somewhere in the error text, so the wording
        // around it may change freely.
        QTest::addColumn<QString>("Message");
        // The numeric rows sit just past a limit or well beyond it: Layout accepts numbers below
        // 3, four font styles give masks up to 1 + 2 + 4 + 8 = 15 so that 16 is refused, and
        // 99999999999 is a valid number that does not fit in 32 bits. "#12345" has one digit too
        // few for #RRGGBB.
        const struct {
            const char* Name;
            QString Path, Text, Message;
        } Rows[] = {
            {"unknown path", "Effect.FontEffect.Shadow.Blurr", "1", "no such property"},
            {"an object is not a value", "Effect.FontEffect", "1", "is an object"},
            {"unknown enum name", "Effect.Quality", "aqUltra", "aqHigh, aqNormal, aqLow, aqNone"},
            {"enum number out of range", "Effect.Layout", "3", "tlTop"},
            {"integer expected", "Effect.FontEffect.Alpha", "lots", "integer"},
            {"integer beyond 32 bits", "Border", "99999999999", "32-bit"},
            {"boolean expected", "AutoSize", "maybe", "boolean"},
            {"colour expected", "Font.Color", "#12345", "not a colour"},
            {"unknown colour name", "Font.Color", "clPlaid", "not a colour"},
            {"unknown set member", "Font.Style", "fsBold,fsShadow", "fsShadow"},
            {"set mask too large", "Font.Style", "16", "not a set"},
        };
        for (const auto& R : Rows)
            QTest::newRow(R.Name) << R.Path << R.Text << R.Message;
    }
    void BadPathsAndValuesNameThePath() {
        QFETCH(QString, Path);
        QFETCH(QString, Text);
        QFETCH(QString, Message);
        TAALabel L;
        // Got stays empty if the write is accepted, and an empty string cannot start with the
        // path. A missing exception therefore fails the first check below without a separate flag.
        QString Got;
        try {
            SetLabelPropertyFromText(L, Path.toStdString(), Text.toStdString());
        } catch (const EPropertyError& E) {
            Got = QString::fromUtf8(E.what());
        }
        // The colon after the path makes sure the whole path is named: a message about
        // "Effect.FontEffect.Shadow" would not pass for "Effect.FontEffect".
        QVERIFY2(Got.startsWith(Path + ":"), qPrintable(Got));
        QVERIFY2(Got.contains(Message), qPrintable(Got));
    }

    // The typography settings: written as text, read back, clamped to the ranges the table gives.
    void TypographyReadsBackWithinItsRange_data() {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Read");
        // Unlike the layer styles, these settings are clamped as they are stored, so the limit
        // itself is read back: letter spacing 5000 gives 1000 and -500 gives -100, line spacing 0
        // gives 10, and warp amount 300 gives 100.
        const struct {
            const char* Name;
            QString Path, Text, Read;
        } Rows[] = {
            {"letter spacing", "Effect.LetterSpacing", "12", "12"},
            {"negative letter spacing", "Effect.LetterSpacing", "-8", "-8"},
            {"letter spacing clamped above", "Effect.LetterSpacing", "5000", "1000"},
            {"letter spacing clamped below", "Effect.LetterSpacing", "-500", "-100"},
            {"line spacing", "Effect.LineSpacing", "150", "150"},
            {"line spacing clamped below", "Effect.LineSpacing", "0", "10"},
            {"vertical", "Effect.Vertical", "1", "true"},
            {"warp by name", "Effect.Warp.Style", "wsArc", "wsArc"},
            {"warp by number", "Effect.Warp.Style", "2", "wsWave"},
            {"warp amount", "Effect.Warp.Amount", "-40", "-40"},
            {"warp amount clamped", "Effect.Warp.Amount", "300", "100"},
        };
        for (const auto& R : Rows)
            QTest::newRow(R.Name) << R.Path << R.Text << R.Read;
    }
    void TypographyReadsBackWithinItsRange() {
        QFETCH(QString, Path);
        QFETCH(QString, Text);
        QFETCH(QString, Read);
        TAALabel L;
        SetLabelPropertyFromText(L, Path.toStdString(), Text.toStdString());
        QCOMPARE(Show(GetLabelProperty(L, Path.toStdString())), Read);
        const TPropInfo* Info = FindLabelProperty(Path.toStdString());
        QVERIFY(Info);
        // Only integers are compared with the table's range. Enums and switches read back as words
        // such as "wsArc" or "true", for which toLongLong returns 0 and the comparison would mean
        // nothing.
        if (Info->Kind == TPropKind::pkInteger) {
            QVERIFY(Read.toLongLong() >= Info->Min && Read.toLongLong() <= Info->Max);
        }
    }

    // The defaults are the neutral values: no extra letter spacing, lines at 100 per cent,
    // horizontal text and no warp. Changing one of them would alter labels that never set the
    // property.
    void TypographyDefaultsAndBadValues() {
        TAALabel L;
        QCOMPARE(Show(GetLabelProperty(L, "Effect.LetterSpacing")), QString("0"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.LineSpacing")), QString("100"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.Vertical")), QString("false"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.Warp.Style")), QString("wsNone"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.Warp.Amount")), QString("0"));
        QCOMPARE(LabelPropertyNames("Effect.Warp"), (std::vector<std::string>{"Style", "Amount"}));
        // This macro checks the type of the exception and not its text; the wording of the
        // messages is covered by BadPathsAndValuesNameThePath.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, SetLabelPropertyFromText(L, "Effect.Warp.Style", "wsTwist"));
        QVERIFY_THROWS_EXCEPTION(EPropertyError, SetLabelPropertyFromText(L, "Effect.Vertical", "sideways"));
    }

    void ReadingAnUnknownPathFails() {
        TAALabel L;
        QVERIFY_THROWS_EXCEPTION(EPropertyError, GetLabelProperty(L, "Font.Weight"));
    }

    // The label is neither painted nor given a caption, so the width of 46 and height of 12 are
    // the starting size and not a result of auto-sizing.
    void DefaultsReadAsTheModelSays() {
        TAALabel L;
        QCOMPARE(Show(GetLabelProperty(L, "Effect.Quality")), QString("aqNormal"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.BackGroundMode")), QString("bmCenter"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Alpha")), QString("100"));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Shadow.Blur")), QString("80"));
        // Show prints integers in decimal, so the hexadecimal colour is converted the same way
        // before comparing: 0x444444 becomes "4473924".
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Shadow.Color")), QString::number(0x444444));
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Gradual.StartColor")),
                 QString::number(0xFFFFFF));
        QCOMPARE(Show(GetLabelProperty(L, "AutoSize")), QString("true"));
        QCOMPARE(Show(GetLabelProperty(L, "Width")), QString("46"));
        QCOMPARE(Show(GetLabelProperty(L, "Height")), QString("12"));
        // Picture properties read as a boolean that tells whether a picture is present, not as the
        // path it was loaded from.
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Texture.Picture")), QString("false"));
        QCOMPARE(Show(GetLabelProperty(L, "Font.Style")), QString("[]"));
    }

    // Points and pixels convert by 96 / 72. Size 10 gives 10 * 96 / 72 = 13.33 and is stored as
    // the negative height -13; back again, 133 * 72 / 96 = 99.75 reads as 100. Height is a whole
    // number of pixels, so a size can shift slightly on the way through.
    void FontSizeAndHeightConvertAt96Dpi() {
        TAALabel L;
        SetLabelProperty(L, "Font.Size", std::int64_t(10));
        QCOMPARE(L.Font().Height, -13); // 13.33 rounds to 13
        SetLabelProperty(L, "Font.Height", std::int64_t(-133));
        QCOMPARE(Show(GetLabelProperty(L, "Font.Size")), QString("100")); // 99.75
        SetLabelProperty(L, "Font.Height", std::int64_t(-2));
        QCOMPARE(Show(GetLabelProperty(L, "Font.Size")), QString("2")); // 1.5, half to even
    }

    void PicturesLoadFromFilesAndFailuresChangeNothing() {
        TAALabel L;
        L.SetFont(TestFont());
        L.SetCaption(u"Ab");
        L.Paint();
        // The same file serves as texture here and as background further down, so it may only be
        // deleted at the end of the test.
        const std::string Good = WritePng("glyphora-prop-texture.png", 6, 4);
        const int Start = L.RenderCount();
        SetLabelPropertyFromText(L, "Effect.FontEffect.Texture.Picture", Good);
        QCOMPARE(L.RenderCount(), Start); // the texture is switched off: its picture is no change yet
        QCOMPARE(Show(GetLabelProperty(L, "Effect.FontEffect.Texture.Picture")), QString("true"));
        // The width of 6 is the one given to WritePng. Asking the renderer's own effect shows that
        // the picture has already arrived there although nothing was rendered.
        QCOMPARE(L.Renderer().Effect().Texture().Picture().Graphic()->Width(), 6);

        const std::string Missing = QDir::tempPath().toStdString() + "/glyphora-no-such-picture.png";
        const int Before = L.RenderCount();
        // As with the bad values, Got stays empty if nothing is thrown and the check on the file
        // name then fails. A missing file is reported as EFileError, because the property path
        // itself is valid, and its message has to name the file.
        QString Got;
        try {
            SetLabelPropertyFromText(L, "Effect.BackGround", Missing);
        } catch (const EFileError& E) {
            Got = QString::fromUtf8(E.what());
        }
        QVERIFY2(Got.contains(QString::fromStdString(Missing)), qPrintable(Got));
        // No background was set before, so "false" together with the unchanged render count shows
        // that the failed load left neither a partial picture nor a needless redraw.
        QCOMPARE(Show(GetLabelProperty(L, "Effect.BackGround")), QString("false"));
        QCOMPARE(L.RenderCount(), Before);

        // Loading a background always re-renders; "" clears it (and re-renders again).
        SetLabelPropertyFromText(L, "Effect.BackGround", Good);
        QCOMPARE(L.RenderCount(), Before + 1);
        // The empty text removes the picture instead of being treated as a file name. Clearing
        // counts as a change of its own, hence the second render after Before.
        SetLabelPropertyFromText(L, "Effect.BackGround", "");
        QCOMPARE(Show(GetLabelProperty(L, "Effect.BackGround")), QString("false"));
        QCOMPARE(L.RenderCount(), Before + 2);
        std::remove(Good.c_str());
    }

    void WritesKeepTheModelsChangeSemantics() {
        TAALabel L;
        L.SetFont(TestFont());
        L.SetCaption(u"Ab");
        // With auto-size off the label keeps its size, so the counts below reflect the property
        // writes and not a resize.
        L.SetAutoSize(false);
        L.Paint();
        // The expected counts are all relative to this value and build on one another, so a step
        // inserted below that renders shifts every later number.
        const int Start = L.RenderCount();
        SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Blur", "10"); // shadow off: no render
        QCOMPARE(L.RenderCount(), Start);
        SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Enabled", "1");
        QCOMPARE(L.RenderCount(), Start + 1);
        // "1" and "true" parse to the same boolean. The comparison is made on the value and not on
        // the text, so this write changes nothing and does not render.
        SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Enabled", "true"); // same value
        QCOMPARE(L.RenderCount(), Start + 1);
        SetLabelPropertyFromText(L, "Caption", "Ab"); // the caption always renders
        QCOMPARE(L.RenderCount(), Start + 2);
        // High quality draws the mask at four times the size, seen as scale 4, and the change
        // costs a single render.
        SetLabelPropertyFromText(L, "Effect.Quality", "aqHigh");
        QCOMPARE(L.Renderer().Mask().Scale(), 4);
        QCOMPARE(L.RenderCount(), Start + 3);
        // This only counts as unchanged while TestFont uses the same font name; giving the test
        // font another name requires changing it here as well.
        SetLabelPropertyFromText(L, "Font.Name", "DejaVu Sans"); // unchanged font: no render
        QCOMPARE(L.RenderCount(), Start + 3);
    }
};

// The .moc include after this line has to stay, because a class with Q_OBJECT is defined in this
// source and not in a header. Without it the code that moc generates for the class would be
// missing when the test is linked.
GLYPHORA_QTEST_MAIN(TestLabelProperties)
#include "tst_LabelProperties.moc"
