// The 3D EPS export end to end: the export scene's text, camera and lighting, the written file as
// Ghostscript renders it, and what the preview's font does and does not change.
#include "scene3d/EpsPrint.h"

#include "EpsTestSupport.h"
#include "platform/Types.h"

#include <algorithm>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exports captions through TEpsPrintScene into a folder made for the one test, then judges the
// file by its lines, its bytes or the pixels Ghostscript draws from it. The folder is created
// before each test and removed after it, so file names need to differ only within a test. Export
// sets the symbol and the output name before calling PrintEps and returns the file's raw bytes,
// with the CR LF pairs that CrLfLines needs. It takes the scene by reference, so a test can change
// Scene.Text between two exports.
class EpsExport : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override {
        // The test name and the process id keep test programs running side by side out of each
        // other's folders.
        Dir = fs::path(::testing::TempDir()) /
              ("glyphora-eps3d-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Export(TEpsPrintScene& Scene, const TFont& Font, const std::u16string& Caption, const char* Name) {
        Scene.SetSymbol(Font, Caption);
        Scene.FOutputFileName = (Dir / Name).string();
        Scene.PrintEps();
        return ReadWhole(Scene.FOutputFileName);
    }
};

TFont PreviewFont() {
    TFont F; // the preview's own defaults: a Western face and character set
    F.Name = "宋体";
    F.Height = -133;
    return F;
}

TEST_F(EpsExport, TwoCharactersShowWhereTheCameraPutsThem) {
    TEpsPrintScene Scene;
    const std::string Doc = Export(Scene, PreviewFont(), u"测试", "test.eps");
    const auto Lines = CrLfLines(Doc);
    ASSERT_GT(Lines.size(), 100u);
    EXPECT_EQ(Lines[1], "%%BoundingBox: 0 0 600 385");
    EXPECT_EQ(Lines.back(), "showpage");

    const TGreyRaster R = RenderEps(Dir / "test.eps");
    ASSERT_EQ(R.Width, 600);
    ASSERT_EQ(R.Height, 385);
    // Two ideographs of about 76 pixels each, centred: 224..300 and 300..376, rows 154..230.
    const int Left = R.Ink(226, 156, 298, 228), Right = R.Ink(302, 156, 374, 228);
    // The counted square is 72 by 72, or 5184 pixels, so 400 dark ones ask for roughly 8 percent
    // ink.
    EXPECT_GT(Left, 400);
    EXPECT_GT(Right, 400);
    EXPECT_EQ(R.Ink(0, 0, 600, 140), 0);    // nothing above
    EXPECT_EQ(R.Ink(0, 245, 600, 385), 0);  // nor below
    EXPECT_EQ(R.Ink(0, 0, 215, 385), 0);    // nor left
    EXPECT_EQ(R.Ink(385, 0, 600, 385), 0);  // nor right
    // The ink is the unlit default material: grey 0.04.
    int Darkest = 255;
    for (unsigned char P : R.Pixels) Darkest = std::min<int>(Darkest, P);
    // 0.04 * 255 = 10.2, hence 10 with a little play for rounding.
    EXPECT_NEAR(Darkest, 10, 2);
}

TEST_F(EpsExport, OnlyFaceStyleAndForcedCharacterSetMatter) {
    TEpsPrintScene Scene;
    TFont Font = PreviewFont();
    const std::string Reference = Export(Scene, Font, u"福a", "ref.eps");
    Font.Height = -11;
    Font.Color = 0x0000FF;
    // Font keeps each change, so chinese.eps below still has the small height and the colour as
    // well as the new character set. As it too equals Reference, the difference in bold.eps can
    // come only from the weight.
    EXPECT_EQ(Export(Scene, Font, u"福a", "small.eps"), Reference);
    Font.Charset = GB2312_CHARSET;
    EXPECT_EQ(Export(Scene, Font, u"福a", "chinese.eps"), Reference);
    Font.Weight = FW_BOLD;
    EXPECT_NE(Export(Scene, Font, u"福a", "bold.eps"), Reference);
}

TEST_F(EpsExport, EmptyCaptionWritesTheCompleteEmptyDocument) {
    TEpsPrintScene Scene;
    const auto Lines = CrLfLines(Export(Scene, PreviewFont(), u"", "empty.eps"));
    ExpectMatchesGolden(Lines, "empty-600x385.eps");
    // The raster is not needed here; RenderEps itself fails the test if Ghostscript returns an
    // error or prints anything.
    RenderEps(Dir / "empty.eps");
}

TEST_F(EpsExport, ExtrudedTextAddsWallsAndStillRenders) {
    TEpsPrintScene Scene;
    const auto Flat = CrLfLines(Export(Scene, PreviewFont(), u"福", "flat.eps"));
    Scene.Text.SetExtrusion(0.3f);
    const auto Deep = CrLfLines(Export(Scene, PreviewFont(), u"福", "deep.eps"));
    EXPECT_GT(Deep.size(), Flat.size() + 50);
    const TGreyRaster R = RenderEps(Dir / "deep.eps");
    // One glyph of 76 pixels centred on x = 300 covers 262 to 338.
    EXPECT_GT(R.Ink(262, 154, 338, 230), 1000);
}

TEST_F(EpsExport, OutlineTextIsWrittenAsSegments) {
    TEpsPrintScene Scene;
    Scene.Text.SetSolid(false);
    const auto All = CrLfLines(Export(Scene, PreviewFont(), u"福", "lines.eps"));
    ASSERT_GT(All.size(), 51u);
    const std::vector<std::string> Lines(All.begin() + 51, All.end()); // after the prologue
    // The length test comes first because size() - 2 would wrap round on a shorter line and
    // compare would throw.
    const auto Segments = std::count_if(Lines.begin(), Lines.end(), [](const std::string& L) {
        return L.size() > 2 && L.compare(L.size() - 2, 2, " S") == 0;
    });
    const auto Triangles = std::count_if(Lines.begin(), Lines.end(), [](const std::string& L) {
        return L.size() > 2 && L.compare(L.size() - 2, 2, " T") == 0;
    });
    EXPECT_GT(Segments, 50);
    EXPECT_EQ(Triangles, 0);
    const TGreyRaster R = RenderEps(Dir / "lines.eps");
    EXPECT_GT(R.Ink(262, 154, 338, 230), 200);
}

TEST_F(EpsExport, UnwritableFileFailsAndLeavesNothing) {
    TEpsPrintScene Scene;
    Scene.SetSymbol(PreviewFont(), u"福");
    Scene.FOutputFileName = (Dir / "missing" / "f.eps").string();
    EXPECT_THROW(Scene.PrintEps(), EFileError);
    // An empty Dir shows both that no partial file was left and that the "missing" folder was not
    // created on the way.
    EXPECT_TRUE(fs::is_empty(Dir));
    // The scene stays usable.
    Scene.FOutputFileName = (Dir / "f.eps").string();
    // The symbol set before the failure is still in place, so a new file name is enough.
    Scene.PrintEps();
    EXPECT_TRUE(fs::exists(Dir / "f.eps"));
}

TEST_F(EpsExport, OverlongCaptionIsRefusedBeforeAnythingIsWritten) {
    TEpsPrintScene Scene;
    // 300 code units are more than the 256 that a text object accepts, and the refusal comes from
    // SetSymbol, before PrintEps is ever called.
    EXPECT_THROW(Scene.SetSymbol(PreviewFont(), std::u16string(300, u'福')), EGlyphora);
    EXPECT_TRUE(fs::is_empty(Dir));
}

} // namespace
