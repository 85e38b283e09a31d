// Presets and font looks on the effect label: the built-in presets, damaged preset files, a look
// saved and read back, the strict JSON reader under them, the families that cover a text, and the
// synthetic bold and italic of a face that has neither.
#include "LabelTestUtil.h"
#include "platform/Json.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/DesignState.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AAEngine/PresetLook.h"
#include "render/AACtrls/PreviewSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both sides of a comparison start from this same look, so a difference between their pictures can
// only come from what the test sets afterwards. The caption is the last write, so the look cannot
// replace it.
std::unique_ptr<TAALabel> StartupLabel(const std::u16string& Caption) {
    auto L = std::make_unique<TAALabel>();
    ApplyStartupLook(*L);
    L->SetCaption(Caption);
    return L;
}

// The label's buffer, rendered now.
TBitmap24 Picture(TAALabel& Label) {
    // Clone gives the caller pixels of its own. Draw in the synthetic style test needs that: its
    // label is destroyed when the lambda returns, while the picture lives on.
    Label.Paint();
    return Label.GetBitmap().Clone();
}

// The QFile destructor closes the file on return, so the text is flushed before a loader opens it.
// QVERIFY leaves only this helper: after a failed open the test is marked as failed, but its
// caller carries on.
void WriteText(const QString& Path, const QByteArray& Text) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

// Both arguments go in raw, with no escaping. Rows can thus break the JSON on purpose: a property
// list ending in a comma comes out as {"Font.Color": "red",}. An empty list gives an empty but
// valid object.
QByteArray PresetText(const QByteArray& Name, const QByteArray& Properties) {
    return "{\"format\": \"glyphora-preset\", \"version\": 1, \"name\": \"" + Name + "\", \"properties\": {" + Properties +
           "}}";
}

// Pictures of unequal size count as different, which also keeps the loop inside both bitmaps. The
// comparison is exact: one pixel off by one step is enough.
bool Differ(const TBitmap24& A, const TBitmap24& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return true;
    for (int Y = 0; Y < A.Height(); ++Y)
        for (int X = 0; X < A.Width(); ++X)
            if (A.Pixel(X, Y) != B.Pixel(X, Y)) return true;
    return false;
}

// The top byte of a 0xBBGGRR pixel is blue, so white adds 0, full red 0x0000FF adds 255 and a
// half-covered 0x8080FF adds 127. The red byte would not do, as it is 255 in both white paper and
// red ink.
long long Ink(const TBitmap24& B) {
    long long Sum = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            Sum += 255 - ((B.Pixel(X, Y) >> 16) & 0xFF); // blue: the start-up red ink is dark in it
    return Sum;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row. The slots share no members, so they do not depend
// on their order. The moc include at the end of the file is needed because a Q_OBJECT class is
// defined in a .cpp.
class TestPresets : public QObject {
    Q_OBJECT
private slots:
    void everyBuiltInLoadsAppliesAndChangesThePicture() {
        std::vector<std::string> Reports;
        // An empty user folder keeps the presets of whoever runs the test out of the list, so each
        // entry must be a built-in.
        QTemporaryDir NoUser;
        const std::vector<TPreset> Presets =
            LoadPresets([&](const std::string& L) { Reports.push_back(L); }, BuiltInPresetFolder(), NoUser.path().toStdString());
        // The reports are printed before the check, because a failing QVERIFY leaves the slot and
        // would not say which file was at fault.
        for (const std::string& R : Reports)
            qWarning("%s", R.c_str());
        QVERIFY(Reports.empty());
        QVERIFY2(Presets.size() >= 12, std::to_string(Presets.size()).c_str());
        auto Plain = StartupLabel(u"福");
        const TBitmap24 Before = Picture(*Plain);
        for (const TPreset& P : Presets) {
            QVERIFY(P.BuiltIn);
            QVERIFY2(!P.NameZh.empty(), P.Name.c_str());
            // The caption is the user's text and no part of a look. A preset file that sets it is
            // refused as damaged, as the "caption" row further down shows.
            for (const auto& [Path, Value] : P.Properties)
                QVERIFY2(Path != "Caption", P.Name.c_str());
            auto L = StartupLabel(u"福");
            // The count is taken after the label is set up and before the preset, so it measures
            // ApplyPreset alone. A render per property would go past the limit; no render at all
            // passes too, since Picture paints later.
            const int Renders = L->RenderCount();
            ApplyPreset(*L, P);
            QVERIFY2(L->RenderCount() <= Renders + 1, P.Name.c_str()); // one change, one render
            QCOMPARE(L->Caption(), std::u16string(u"福"));
            QVERIFY2(Differ(Picture(*L), Before), P.Name.c_str());
        }
    }

    void presetsReplaceTheLookButKeepTextFaceAndSize() {
        QTemporaryDir NoUser;
        const std::vector<TPreset> Presets = LoadPresets(nullptr, BuiltInPresetFolder(), NoUser.path().toStdString());
        const TPreset* Hollow = FindPreset(Presets, "Hollow");
        // The odd capitals show that the lookup ignores case. The next lines compare pointers, so
        // the Chinese name has to lead to the very same entry and not merely to an equal one.
        const TPreset* Soft = FindPreset(Presets, "soft SHADOW");
        QVERIFY(Hollow && Soft);
        QCOMPARE(FindPreset(Presets, "空心字"), Hollow);
        auto L = StartupLabel(u"永");
        // Face and height are what a preset must leave alone, and the noise is a look value it
        // must clear. All three are set before the first preset, so each has something to lose or
        // to keep.
        SetLabelPropertyFromText(*L, "Font.Name", "WenQuanYi Zen Hei");
        SetLabelPropertyFromText(*L, "Font.Height", "-90");
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Noise", "77");
        ApplyPreset(*L, *Hollow);
        // Nothing is reset by hand in between: the second preset itself has to clear what the
        // first one left behind.
        ApplyPreset(*L, *Soft);
        // Soft shadow names no outline and no noise: both are back at the start-up look.
        QCOMPARE(std::get<bool>(GetLabelProperty(*L, "Effect.FontEffect.Outline")), false);
        // std::get throws when the property holds another type, so these lines also fix the types:
        // a switch is a bool, a number a 64-bit integer.
        QCOMPARE(std::get<std::int64_t>(GetLabelProperty(*L, "Effect.FontEffect.Noise")), std::int64_t(0));
        QCOMPARE(L->Font().Name, std::string("WenQuanYi Zen Hei"));
        QCOMPARE(L->Font().Height, -90);
        QCOMPARE(L->Caption(), std::u16string(u"永"));
        // Applying the same preset to the start-up look gives the same design.
        auto Fresh = StartupLabel(u"永");
        // The preset does not bring face and height along, so the fresh label needs the same ones,
        // or they would turn up as differences.
        SetLabelPropertyFromText(*Fresh, "Font.Name", "WenQuanYi Zen Hei");
        SetLabelPropertyFromText(*Fresh, "Font.Height", "-90");
        ApplyPreset(*Fresh, *Soft);
        // The whole design is compared, so a leftover of Hollow in a property not checked above is
        // found as well. An empty list means no difference.
        QCOMPARE(TDesignState::Capture(*L).Differences(TDesignState::Capture(*Fresh)), std::vector<std::string>());
    }

    // Each row spoils one thing in a preset file. Why is a piece of text that the report has to
    // contain, such as the kind of fault or the path of the refused property.
    void damagedFilesAreSkippedWithOneLineNamingThem_data() {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<QString>("Why");
        QTest::newRow("not json") << QByteArray("{\"format\": ") << "JSON";
        QTest::newRow("trailing comma") << PresetText("A", "\"Font.Color\": \"red\",") << "JSON";
        QTest::newRow("comment") << QByteArray("// mine\n") + PresetText("A", "") << "JSON";
        QTest::newRow("duplicate key") << PresetText("A", "\"Font.Color\": \"red\", \"Font.Color\": \"blue\"") << "twice";
        // The byte 0xFF occurs nowhere in valid UTF-8, so the file is refused for its encoding
        // although its JSON structure is whole.
        QTest::newRow("not utf-8") << PresetText("A\xff", "") << "UTF-8";
        QTest::newRow("other format") << QByteArray("{\"format\": \"x\", \"version\": 1, \"name\": \"A\", \"properties\": {}}") << "format";
        QTest::newRow("unknown version") << QByteArray("{\"format\": \"glyphora-preset\", \"version\": 2, \"name\": \"A\", \"properties\": {}}") << "version 2";
        QTest::newRow("no name") << QByteArray("{\"format\": \"glyphora-preset\", \"version\": 1, \"properties\": {}}") << "name";
        QTest::newRow("unknown member") << QByteArray("{\"format\": \"glyphora-preset\", \"version\": 1, \"name\": \"A\", \"properties\": {}, \"x\": 1}") << "unknown member";
        QTest::newRow("unknown path") << PresetText("A", "\"Effect.FontEffect.Glitter\": 1") << "Effect.FontEffect.Glitter";
        QTest::newRow("caption") << PresetText("A", "\"Caption\": \"hello\"") << "Caption";
        QTest::newRow("no design path") << PresetText("A", "\"Width\": 10") << "Width";
        QTest::newRow("bad colour") << PresetText("A", "\"Font.Color\": \"blurple\"") << "Font.Color";
        QTest::newRow("bad enum") << PresetText("A", "\"Effect.Quality\": \"aqUltra\"") << "Effect.Quality";
        // 500 is a proper number for a known path, so only the range check can refuse it, and the
        // report must state the allowed range.
        QTest::newRow("out of range") << PresetText("A", "\"Effect.FontEffect.Shadow.Blur\": 500") << "0..100";
        // null is valid JSON and passes the reader, as the first row of jsonReaderIsStrict shows.
        // It is refused only as the value of a property.
        QTest::newRow("null value") << PresetText("A", "\"Effect.FontEffect.Blur\": null") << "Effect.FontEffect.Blur";
        // No such file is written to the user folder. The picture is therefore looked up while the
        // presets load, and the fault shows before anybody applies the preset.
        QTest::newRow("missing picture") << PresetText("A", "\"Effect.BackGround\": \"no-such.png\"") << "no-such.png";
        QTest::newRow("bad picture data") << PresetText("A", "\"Effect.BackGround\": \"data:;base64,@@@\"") << "base64";
        // The file is valid in itself, and only its name is refused: a user preset cannot take the
        // place of a built-in one.
        QTest::newRow("built-in name") << PresetText("Gold gradient", "") << "taken";
    }
    void damagedFilesAreSkippedWithOneLineNamingThem() {
        QFETCH(QByteArray, Text);
        QFETCH(QString, Why);
        QTemporaryDir User;
        WriteText(User.filePath("bad.json"), Text);
        // The sound neighbour shows that a damaged file costs only itself and does not stop the
        // loading of the folder.
        WriteText(User.filePath("good.json"), PresetText("Good", "\"Font.Color\": \"#123456\""));
        std::vector<std::string> Reports;
        const std::vector<TPreset> Presets =
            LoadPresets([&](const std::string& L) { Reports.push_back(L); }, BuiltInPresetFolder(), User.path().toStdString());
        // Exactly one line also means that the built-ins and the good file reported nothing.
        // QCOMPARE leaves the slot on any other count, so Reports[0] below exists.
        QCOMPARE(int(Reports.size()), 1);
        const QString Line = QString::fromStdString(Reports[0]);
        QVERIFY2(Line.contains(User.filePath("bad.json")), qPrintable(Line));
        QVERIFY2(Line.contains(Why), qPrintable(Line));
        QVERIFY(!Line.contains('\n'));
        // The first lookup guards the second, which would otherwise go through a null pointer when
        // the preset is absent.
        QVERIFY(FindPreset(Presets, "Good") && !FindPreset(Presets, "Good")->BuiltIn);
        QCOMPARE(Presets.back().Name, std::string("Good")); // after the built-ins
    }

    // The look travels from the label through PresetOfLabel and PresetToJson into a file, then
    // back through ReadPresetFile and ApplyPreset onto a second label.
    void savedLookReadsBackAsTheSameDesign() {
        QTemporaryDir Dir;
        QImage Tex(6, 4, QImage::Format_RGB888);
        Tex.fill(QColor(10, 200, 30));
        QVERIFY(Tex.save(Dir.filePath("tex.png")));
        auto L = StartupLabel(u"永");
        // A saved look carries face and style, unlike the built-in presets above. The other label
        // never gets them by hand, and yet neither may appear among the differences.
        SetLabelPropertyFromText(*L, "Font.Name", "AR PL UKai CN");
        SetLabelPropertyFromText(*L, "Font.Style", "fsBold,fsItalic");
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Gradual.Enabled", "1");
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Gradual.StartColor", "clYellow");
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Shadow.Enabled", "0");
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Texture.Picture", Dir.filePath("tex.png").toStdString());
        SetLabelPropertyFromText(*L, "Effect.FontEffect.Texture.Enabled", "1");
        // The quotes have to be escaped in the file, or the name would end early; the Chinese part
        // checks that UTF-8 survives the trip.
        const TPreset Saved = PresetOfLabel(*L, "Mine \"quoted\" 我的");
        WriteText(Dir.filePath("mine.json"), QByteArray::fromStdString(PresetToJson(Saved)));
        QFile::remove(Dir.filePath("tex.png")); // the file carries its picture
        const TPreset Read = ReadPresetFile(Dir.filePath("mine.json").toStdString());
        QCOMPARE(Read.Name, Saved.Name);
        CheckPreset(Read);
        auto Other = StartupLabel(u"永");
        ApplyPreset(*Other, Read);
        QCOMPARE(TDesignState::Capture(*Other).Differences(TDesignState::Capture(*L)),
                 std::vector<std::string>{"Effect.FontEffect.Texture.Picture"}); // an equal copy, not the same one
        // The design comparison sees only that the two pictures are separate objects. Comparing
        // the pixels proves that the texture came back with the same content.
        QVERIFY(!Differ(Picture(*Other), Picture(*L)));
    }

    void jsonReaderIsStrict_data() {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<bool>("Valid");
        QTest::newRow("object") << QByteArray(" {\"a\": [1, -2.5e3, true, false, null, \"x\\u00e9\\ud83d\\ude00\"]} ") << true;
        QTest::newRow("empty containers") << QByteArray("{\"a\": {}, \"b\": []}") << true;
        QTest::newRow("leading zero") << QByteArray("{\"a\": 01}") << false;
        QTest::newRow("bare word") << QByteArray("{\"a\": yes}") << false;
        QTest::newRow("single quotes") << QByteArray("{'a': 1}") << false;
        QTest::newRow("lone surrogate") << QByteArray("{\"a\": \"\\ud800\"}") << false;
        // C++ turns this \n into a real line feed inside the string. JSON accepts it only as an
        // escape.
        QTest::newRow("raw newline in string") << QByteArray("{\"a\": \"x\ny\"}") << false;
        // C0 AF spells "/" (0x2F) in two bytes although one is enough. UTF-8 forbids such long
        // forms.
        QTest::newRow("overlong utf-8") << QByteArray("{\"a\": \"\xc0\xaf\"}") << false;
        QTest::newRow("two values") << QByteArray("{} {}") << false;
        // The brackets balance, so the syntax is right and only the depth is refused. The limit
        // lies below 200, but must allow at least the two levels of the first row.
        QTest::newRow("deep nesting") << QByteArray(200, '[') + QByteArray(200, ']') << false;
    }
    void jsonReaderIsStrict() {
        QFETCH(QByteArray, Text);
        QFETCH(bool, Valid);
        bool Parsed = true;
        try {
            // Only EJsonError counts as a refusal. Any other exception leaves the slot and is not
            // taken for an expected "invalid".
            ParseJson(std::string_view(Text.constData(), std::size_t(Text.size())));
        } catch (const EJsonError&) {
            Parsed = false;
        }
        QCOMPARE(Parsed, Valid);
    }

    // JsonQuote supplies the surrounding quotes itself, so only key and braces are added here. The
    // text mixes characters that need an escape with UTF-8 of three and four bytes, and must come
    // back byte for byte.
    void jsonStringsRoundTrip() {
        const std::string Text = "a\"b\\c\n\t\x01 福 😀";
        std::string Json = "{\"k\": ";
        Json += JsonQuote(Text);
        Json += '}';
        const TJsonValue V = ParseJson(Json);
        QCOMPARE(V.Find("k")->String(), Text);
    }

    void presetFileNamesAreSafe_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("File");
        QTest::newRow("plain") << "Gold" << "Gold.json";
        // A run of unusable characters becomes a single dash: the two spaces give one, and so does
        // "!/".
        QTest::newRow("spaces and punctuation") << "My  look!/v2" << "My-look-v2.json";
        QTest::newRow("chinese kept") << "金色 渐变" << "金色-渐变.json";
        // At the start of a name the unusable characters vanish without leaving a dash, so the
        // result neither begins with a dot nor holds a path separator.
        QTest::newRow("dots cannot hide or climb") << "../.hidden" << "hidden.json";
        QTest::newRow("nothing usable") << "***" << "preset.json";
        // The name is cut to 80 before the extension is added, which makes 85 characters in all.
        QTest::newRow("long") << QString(200, 'x') << QString(80, 'x') + ".json";
    }
    void presetFileNamesAreSafe() {
        QFETCH(QString, Name);
        QFETCH(QString, File);
        QCOMPARE(QString::fromStdString(PresetFileName(Name.toStdString())), File);
    }

    // The expected names are real font families, so the test depends on AR PL UMing CN and DejaVu
    // Sans being installed.
    void familiesCoveringTheTextPutCjkFirst() {
        TTextRasterizer& R = TTextRasterizer::Instance();
        const auto Chinese = R.FamiliesCovering(u"永远");
        QVERIFY(!Chinese.empty());
        bool SawUMing = false;
        for (const auto& F : Chinese)
            SawUMing = SawUMing || F.Name == "AR PL UMing CN";
        QVERIFY(SawUMing);
        for (const auto& F : Chinese)
            QVERIFY2(F.Name != "DejaVu Sans", "a face without Chinese is listed for Chinese text");
        const auto Latin = R.FamiliesCovering(u"Ab");
        bool SawDejaVu = false;
        // The size of the list stands for "none found yet". With the flags CJK, CJK, other, other
        // it becomes 2, and a CJK family at index 3 would then fail.
        std::size_t FirstLatinOnly = Latin.size();
        for (std::size_t I = 0; I < Latin.size(); ++I) {
            SawDejaVu = SawDejaVu || Latin[I].Name == "DejaVu Sans";
            if (!Latin[I].Cjk && FirstLatinOnly == Latin.size()) FirstLatinOnly = I;
            if (I > FirstLatinOnly) QVERIFY2(!Latin[I].Cjk, "a CJK family after the others");
        }
        QVERIFY(SawDejaVu);
        QVERIFY(FirstLatinOnly > 0); // the CJK families (they have Latin too) lead
        QVERIFY(R.FamiliesCovering(u"\U000F0000").empty()); // private use: nobody has it
    }

    void syntheticBoldAndItalicShowOnAFaceWithoutThem() {
        // AR PL UMing has neither a bold nor an italic face: both are made by the rasteriser.
        auto Draw = [](const char* Style) {
            auto L = StartupLabel(u"永");
            // The shadow is switched off because its dark pixels would count as ink and blur the
            // comparison of the strokes.
            SetLabelPropertyFromText(*L, "Effect.FontEffect.Shadow.Enabled", "0");
            SetLabelPropertyFromText(*L, "Font.Style", Style);
            return Picture(*L);
        };
        const TBitmap24 Regular = Draw(""), Bold = Draw("fsBold"), Italic = Draw("fsItalic");
        // The multiplication comes first, since 11 / 10 alone would be 1 in integers. With 1000
        // for the regular face, bold needs more than 1100.
        QVERIFY(Ink(Bold) > Ink(Regular) * 11 / 10); // visibly heavier
        QVERIFY(Differ(Italic, Regular));
        const long long I = Ink(Italic), R = Ink(Regular);
        // Slanting moves ink without adding much: with 1000 for the regular face, italic must lie
        // between 900 and 1100.
        QVERIFY(I > R * 9 / 10 && I < R * 11 / 10); // slanted, not heavier
    }
};

GLYPHORA_QTEST_MAIN(TestPresets)
#include "tst_Presets.moc"
