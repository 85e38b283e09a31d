// The 3D text object on a real offscreen GL context: which property changes rebuild the glyph lists,
// shared font entries, slots and lists, layout, the glyph geometry itself, and the capture around it.
#include "scene3d/GLScenePrinter.h"
#include "scene3d/GLSpaceText.h"

#include "EpsTestSupport.h"
#include "platform/GlyphGeometry.h"
#include "platform/OffscreenGL.h"
#include "platform/Types.h"

#include <functional>
#include <locale.h>

namespace {

// Checks that TGLSpaceText puts off its work until it is drawn: a change only marks the structure
// or the glyphs as dirty, and the next Render builds what is marked and takes an entry from the
// font manager. The tests therefore set properties, call RenderOnce and only then read slots,
// counters and entries. TCapturedScene goes a step further and sends the drawing through
// TGLScenePrinter to TVertexRecorder, which keeps window coordinates. The last tests call
// BuildGlyphMesh directly, without a text object. SongFont supplies the Chinese face that many of
// them share.
TFont SongFont() {
    TFont F;
    F.Name = "宋体";
    F.Charset = GB2312_CHARSET;
    return F;
}

// Draws the object once, as a render of the scene would.
void RenderOnce(TGLSpaceText& Text) {
    // GL calls need a context, so the offscreen one is asked for before drawing.
    TOffscreenGL::Instance();
    Text.Render();
}

// Structure and Glyphs are the dirty flags expected straight after Change, before the next render.
// In the table, Glyphs is never set without Structure: new glyph lists also mean a new layout.
struct TRebuildCase {
    const char* Name;
    std::function<void(TGLSpaceText&)> Change;
    bool Structure, Glyphs;
};

class RebuildRules : public ::testing::TestWithParam<TRebuildCase> {};

TEST_P(RebuildRules, ChangeMarksWhatMustBeBuiltAgain) {
    const TRebuildCase& C = GetParam();
    TGLSpaceText Text;
    Text.SetFont(SongFont());
    Text.SetText(u"ab");
    // This first render clears both flags, so what is dirty later comes from the change under test
    // alone.
    RenderOnce(Text);
    ASSERT_FALSE(Text.GlyphsDirty());
    ASSERT_FALSE(Text.StructureDirty());
    const int Builds = Text.GlyphBuilds();
    C.Change(Text);
    EXPECT_EQ(Text.StructureDirty(), C.Structure);
    EXPECT_EQ(Text.GlyphsDirty(), C.Glyphs);
    RenderOnce(Text);
    // A change of structure alone must leave this counter as it was, which shows that the glyph
    // lists were reused.
    EXPECT_EQ(Text.GlyphBuilds(), Builds + (C.Glyphs ? 1 : 0));
    EXPECT_FALSE(Text.StructureDirty());
}

// Setting a single property to the value it already has marks nothing, while assigning a whole
// font or adjust object marks everything without comparing. The Inside rows change the object that
// Font() or Adjust() returns, so they also check that such a change reaches the text object that
// owns it.
INSTANTIATE_TEST_SUITE_P(
    Properties, RebuildRules,
    ::testing::Values(
        TRebuildCase{"Oblique", [](auto& T) { T.SetOblique(10); }, true, false},
        TRebuildCase{"AspectRatio", [](auto& T) { T.SetAspectRatio(2); }, true, false},
        TRebuildCase{"TextHeight", [](auto& T) { T.SetTextHeight(1); }, true, false},
        TRebuildCase{"SameObliqueAgain", [](auto& T) { T.SetOblique(0); }, false, false},
        TRebuildCase{"SameExtrusionAgain", [](auto& T) { T.SetExtrusion(0); }, false, false},
        TRebuildCase{"SameTextAgain", [](auto& T) { T.SetText(u"ab"); }, false, false},
        TRebuildCase{"Extrusion", [](auto& T) { T.SetExtrusion(0.5f); }, true, true},
        TRebuildCase{"AllowedDeviation", [](auto& T) { T.SetAllowedDeviation(0.01f); }, true, true},
        TRebuildCase{"CharacterRange", [](auto& T) { T.SetCharacterRange(stcrNumbers); }, true, true},
        TRebuildCase{"Solid", [](auto& T) { T.SetSolid(false); }, true, true},
        TRebuildCase{"Text", [](auto& T) { T.SetText(u"abc"); }, true, true},
        TRebuildCase{"FontAssignedEvenWhenEqual", [](auto& T) { T.SetFont(SongFont()); }, true, true},
        TRebuildCase{"InsideFont", [](auto& T) { T.Font().SetCharset(ANSI_CHARSET); }, true, true},
        TRebuildCase{"InsideFontSameValue", [](auto& T) { T.Font().SetName("宋体"); }, false, false},
        TRebuildCase{"InsideAdjust", [](auto& T) { T.Adjust().SetHorz(haRight); }, true, true},
        TRebuildCase{"AdjustAssignedEvenWhenEqual", [](auto& T) { T.SetAdjust(TGLTextAdjust{}); }, true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SpaceText, SettersRefuseOrNormaliseBadValues) {
    TGLSpaceText Text;
    Text.SetExtrusion(0.25f);
    // Written out instead of using EXPECT_THROW because the message text is checked too.
    try {
        Text.SetExtrusion(-1);
        ADD_FAILURE() << "negative extrusion accepted";
    } catch (const EGlyphora& E) {
        EXPECT_STREQ(E.what(), "Extrusion must be >=0");
    }
    // The refused value must not have replaced the earlier one.
    EXPECT_EQ(Text.Extrusion(), 0.25f);

    Text.SetAllowedDeviation(-1);
    // A negative deviation is turned into 0 without an exception, unlike a negative extrusion.
    EXPECT_EQ(Text.AllowedDeviation(), 0);
    Text.SetAllowedDeviation(0.5f);
    EXPECT_EQ(Text.AllowedDeviation(), 0.5f);

    // 256 code units is the longest text accepted. One more throws, and the old text must still be
    // there afterwards.
    Text.SetText(std::u16string(256, u'a'));
    EXPECT_THROW(Text.SetText(std::u16string(257, u'b')), EGlyphora);
    EXPECT_EQ(Text.Text(), std::u16string(256, u'a'));
}

TEST(SpaceText, EachDistinctCodeUnitGetsOneListAndEverySlotPointsAtIt) {
    TGLSpaceText Text;
    Text.SetFont(SongFont());
    Text.SetText(u"福福福");
    RenderOnce(Text);
    EXPECT_EQ(Text.DistinctChars(), std::vector<char16_t>{u'福'});
    ASSERT_EQ(Text.CharCount(), 3);
    // A slot holds the index of its character's list, so three equal characters all hold 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text.CharSlots()[i], 0);

    Text.SetText(u"abca\U0001F600");
    RenderOnce(Text);
    EXPECT_EQ(Text.DistinctChars().size(), 5u); // a b c and the two halves of the surrogate pair
    // The emoji takes two code units, so the text has six slots but five lists; the second a goes
    // back to list 0.
    const std::uint16_t Expected[] = {0, 1, 2, 0, 3, 4};
    ASSERT_EQ(Text.CharCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text.CharSlots()[i], Expected[i]) << i;
    EXPECT_NE(Text.ListBase(), 0u);
}

TEST(SpaceText, EmptyTextBuildsNothing) {
    TGLSpaceText Text;
    RenderOnce(Text);
    // Zero is never a valid list name in GL, so it stands for no lists here.
    EXPECT_EQ(Text.ListBase(), 0u);
    EXPECT_EQ(Text.FontEntry(), nullptr);
    EXPECT_EQ(Text.GlyphBuilds(), 0);
}

TEST(SpaceText, ObjectsWithTheSameKeysShareOneEntry) {
    TFontManager& Manager = FontManagerInstance();
    // The manager is shared by the whole program and may already hold entries of other objects, so
    // counts are measured from here.
    const std::size_t Before = Manager.Count();
    auto A = std::make_unique<TGLSpaceText>();
    auto B = std::make_unique<TGLSpaceText>();
    auto Other = std::make_unique<TGLSpaceText>();
    A->SetFont(SongFont());
    B->SetFont(SongFont());
    Other->SetFont(SongFont());
    A->SetText(u"福");
    B->SetText(u"字");
    Other->SetText(u"福");
    // Extrusion changes the glyph shapes and is part of the key, so this object gets an entry of
    // its own although its text equals A's. A and B share one with different texts, as the text is
    // not part of the key.
    Other->SetExtrusion(0.1f);
    for (auto* T : {A.get(), B.get(), Other.get()}) RenderOnce(*T);

    ASSERT_NE(A->FontEntry(), nullptr);
    EXPECT_EQ(A->FontEntry(), B->FontEntry());
    EXPECT_NE(A->FontEntry(), Other->FontEntry());
    EXPECT_EQ(A->FontEntry()->UseCount, 2);
    EXPECT_EQ(A->FontEntry()->Users.size(), 2u);
    EXPECT_EQ(Manager.Count(), Before + 2);
    // Each keeps its own metrics although they share the entry.
    EXPECT_NE(A->CharMetrics(0).GlyphOriginY, B->CharMetrics(0).GlyphOriginY);

    // Rebuilding re-acquires: the count stays, the user is listed once.
    A->SetOblique(5);
    // Neither the slant nor the colour belongs to the key, so A must come back to the entry that B
    // still holds.
    A->Font().SetColor(TColor(0x0000FF));
    RenderOnce(*A);
    EXPECT_EQ(A->FontEntry(), B->FontEntry());
    EXPECT_EQ(B->FontEntry()->UseCount, 2);
    EXPECT_EQ(B->FontEntry()->Users.size(), 2u);

    // The entry lives as long as it has a user: it outlasts A because B still uses it, and goes
    // when B does. This pointer must not be followed after B.reset().
    TFontEntry* Shared = B->FontEntry();
    A.reset();
    EXPECT_EQ(B->FontEntry(), Shared);
    EXPECT_EQ(Shared->UseCount, 1);
    EXPECT_EQ(Shared->Users, std::vector<TGLSpaceText*>{B.get()});
    EXPECT_EQ(Manager.Count(), Before + 2);
    B.reset();
    EXPECT_EQ(Manager.Count(), Before + 1);
    Other.reset();
    EXPECT_EQ(Manager.Count(), Before);
}

TEST(SpaceText, LookupComparesTheFaceNameIgnoringCase) {
    TFontManager Manager;
    TGLSpaceText Client;
    // The two calls order their arguments differently: the range 0 to 255 stands third and fourth
    // here but last in LookupEntry.
    TFontEntry* E = Manager.AcquireEntry("Arial", fsBold, 0, 255, 0, 0, &Client);
    EXPECT_EQ(Manager.LookupEntry("ARIAL", fsBold, 0, 0, 0, 255), E);
    EXPECT_EQ(Manager.LookupEntry("Arial", 0, 0, 0, 0, 255), nullptr);
    EXPECT_EQ(Manager.LookupEntry("Arial", fsBold, 0, 0, 32, 127), nullptr);
    // Client was never drawn; it serves only as the user that takes and gives back the entry. This
    // manager is local, so its count can be compared with zero.
    Manager.ReleaseEntry(E, &Client);
    EXPECT_EQ(Manager.Count(), 0u);
}

// Records the window coordinates and colours of every captured vertex.
class TVertexRecorder : public TCustomScenePrintOutput {
public:
    // -2 means that EmitCapture was never called, which keeps that case apart from 0 for an empty
    // capture and from GL's -1 for an overflow.
    int ValueCount = -2;
    std::size_t Primitives = 0;
    std::vector<TFeedbackVertex> Vertices;
    void EmitCapture(TGLFeedBackBuffer& Buffer) override {
        ValueCount = Buffer.ValueCount();
        auto Views = ScanPrimitives(Buffer);
        Primitives = Views.size();
        for (auto& V : Views) {
            // Points and segments are counted in Primitives, but only polygon vertices are
            // recorded.
            if (V->ReadToken(true) != FeedbackPolygon) continue;
            const int N = V->ReadToken(true);
            const TFeedbackVertex* P = V->ReadVertices(N, false);
            // The vertices are copied because P points into the printer's buffer, while the
            // recorder is read after the printer is gone.
            Vertices.insert(Vertices.end(), P, P + N);
        }
    }
};

// Scene holds the address of the Text member beside it, so an object of this type must not be
// copied: the copy's scene would still draw the original's text.
struct TCapturedScene {
    TGLSceneBuffer Scene;
    TGLSpaceText Text;
    TCapturedScene(const std::u16string& Caption) {
        Text.SetFont(SongFont());
        Text.SetText(Caption);
        Scene.Objects = {&Text};
    }
    TVertexRecorder Capture(int InitialCapacity = TGLFeedBackBuffer::DefaultCapacity, int* Attempts = nullptr) {
        TVertexRecorder R;
        TGLScenePrinter Printer(R);
        // The capacity has to be set before PrintScene, which does the capturing.
        Printer.FInitialCapacity = InitialCapacity;
        Printer.PrintScene(Scene);
        if (Attempts) *Attempts = Printer.FAttempts;
        return R;
    }
};

TEST(SpaceText, CentredRunSitsOnTheViewportCentre) {
    TCapturedScene S(u"test测试");
    S.Text.Adjust().SetHorz(haCenter);
    S.Text.Adjust().SetVert(vaCenter);
    const TVertexRecorder R = S.Capture();
    ASSERT_FALSE(R.Vertices.empty());
    float MinX = 1e9f, MaxX = -1e9f, MinY = 1e9f, MaxY = -1e9f;
    for (const auto& V : R.Vertices) {
        MinX = std::min(MinX, V.X), MaxX = std::max(MaxX, V.X);
        MinY = std::min(MinY, V.Y), MaxY = std::max(MaxY, V.Y);
    }
    // Vertically between the highest top and the lowest descent: exactly centred on the ink.
    EXPECT_NEAR((MinY + MaxY) / 2, 385 / 2.0f, 0.5f);
    // Horizontally by the advance: centred up to the side bearings of the first and last glyph.
    EXPECT_NEAR((MinX + MaxX) / 2, 300, 4);
    // At distance 5 one em spans about 76 pixels; the run is 4 half-width letters and 2 ideographs.
    const TTextMeasure M = S.Text.MeasureText();
    // With letters half an em wide, Width is 4 * 0.5 + 2 = 4 em, or about 305 pixels. The ink must
    // be narrower than that because of the side bearings, but wider than 90 percent of it, about
    // 274.
    EXPECT_LT(MaxX - MinX, M.Width * 76.2f);
    EXPECT_GT(MaxX - MinX, M.Width * 76.2f * 0.9f);
    EXPECT_GT(M.MaxHeight, 0);
    // Depth under the baseline is counted as negative.
    EXPECT_LT(M.MaxUnder, 0);
}

TEST(SpaceText, UnlitDefaultMaterialCapturesGreyFourPercent) {
    TCapturedScene S(u"福");
    const TVertexRecorder R = S.Capture();
    ASSERT_GT(R.Vertices.size(), 30u);
    for (const auto& V : R.Vertices) {
        // The value may differ a little after passing through GL, but the three channels must stay
        // exactly equal. ASSERT ends the test at the first bad vertex instead of reporting
        // thousands.
        ASSERT_NEAR(V.R, 0.04f, 1e-3f);
        ASSERT_EQ(V.R, V.G);
        ASSERT_EQ(V.R, V.B);
    }
}

TEST(SpaceText, EmptyTextCapturesNothing) {
    TCapturedScene S(u"");
    const TVertexRecorder R = S.Capture();
    // Zero rather than -2 shows that the output was called, with an empty capture.
    EXPECT_EQ(R.ValueCount, 0);
    EXPECT_EQ(R.Primitives, 0u);
}

TEST(SpaceText, OverflowingCaptureIsRepeatedWithMoreRoom) {
    TCapturedScene S(u"福字");
    int Attempts = 0;
    // A triangle takes 2 + 3 * 7 = 23 values, so 64 hold only two of them and the capture must be
    // repeated several times. Equal counts below show that nothing from the failed attempts
    // remains in the result.
    const TVertexRecorder Small = S.Capture(64, &Attempts);
    const TVertexRecorder Full = S.Capture();
    EXPECT_GT(Attempts, 3);
    EXPECT_EQ(Small.ValueCount, Full.ValueCount);
    EXPECT_EQ(Small.Primitives, Full.Primitives);
}

TEST(SpaceText, CaptureRestoresTheThreadsNumberLocale) {
    // uselocale with a null argument only reports the thread's locale and does not change it.
    const locale_t Before = uselocale(nullptr);
    TCapturedScene S(u"福");
    S.Capture();
    EXPECT_EQ(uselocale(nullptr), Before);
}

// --- the glyph geometry itself ---

struct TFontCase {
    const char* Name;
    const char* Face; // quadratic TrueType and cubic CFF outlines turn their contours opposite ways
};

class GlyphMesh : public ::testing::TestWithParam<TFontCase> {};

// Tests a point against each front triangle by the sign of its distance from the three edges. In
// (0,0) (1,0) (0,1) the point (0.25, 0.25) gives 0.25, 0.5 and 0.25, so it is inside; a point on
// an edge gives 0 and counts as inside too. This holds only for triangles that turn
// counter-clockwise.
bool InsideFront(const TGlyphMesh& Mesh, float X, float Y) {
    for (const auto& T : Mesh.Triangles) {
        if (T.Normal.Z != 1) continue;
        auto Side = [&](const TGlyphVertex& A, const TGlyphVertex& B) {
            return (B.X - A.X) * (Y - A.Y) - (B.Y - A.Y) * (X - A.X);
        };
        if (Side(T.V[0], T.V[1]) >= 0 && Side(T.V[1], T.V[2]) >= 0 && Side(T.V[2], T.V[0]) >= 0) return true;
    }
    return false;
}

TEST_P(GlyphMesh, FacesTurnCounterClockwiseTowardsTheirNormalsAndWallsFaceOut) {
    TFont Font;
    Font.Name = GetParam().Face;
    Font.Charset = GB2312_CHARSET;
    const TGlyphMesh Flat = BuildGlyphMesh(Font, u'福', 0, 0, TGlyphFormat::Polygons);
    ASSERT_GT(Flat.Triangles.size(), 20u);
    for (const auto& T : Flat.Triangles) {
        ASSERT_EQ(T.Normal.Z, 1); // no back face or walls without extrusion
        ASSERT_EQ(T.V[0].Z, 0);
    }

    const float Depth = 0.2f;
    const TGlyphMesh Solid = BuildGlyphMesh(Font, u'福', 0, Depth, TGlyphFormat::Polygons);
    int Front = 0, Back = 0, Walls = 0, OutsideOnNormalSide = 0;
    for (const auto& T : Solid.Triangles) {
        // Geometric normal (V1 - V0) x (V2 - V0) must agree with the stored normal.
        const float Ax = T.V[1].X - T.V[0].X, Ay = T.V[1].Y - T.V[0].Y, Az = T.V[1].Z - T.V[0].Z;
        const float Bx = T.V[2].X - T.V[0].X, By = T.V[2].Y - T.V[0].Y, Bz = T.V[2].Z - T.V[0].Z;
        const float Nx = Ay * Bz - Az * By, Ny = Az * Bx - Ax * Bz, Nz = Ax * By - Ay * Bx;
        // A positive dot product means that the two normals point to the same side. A triangle
        // without area gives 0 and fails as well.
        ASSERT_GT(Nx * T.Normal.X + Ny * T.Normal.Y + Nz * T.Normal.Z, 0);
        if (T.Normal.Z == 1) {
            ++Front;
            ASSERT_EQ(T.V[0].Z, 0);
        } else if (T.Normal.Z == -1) {
            ++Back;
            // The extrusion runs from the front face at 0 towards negative Z.
            ASSERT_FLOAT_EQ(T.V[0].Z, -Depth);
        } else {
            ++Walls;
            // The filled side lies behind the wall's normal.
            const float Mx = (T.V[0].X + T.V[1].X) / 2, My = (T.V[0].Y + T.V[1].Y) / 2, E = 2e-3f;
            // Two edge midpoints are tried because an edge that runs along the depth has its
            // midpoint over a corner of the outline, where a step of 0.002 em back may miss the
            // filled area.
            EXPECT_TRUE(InsideFront(Solid, Mx - T.Normal.X * E, My - T.Normal.Y * E) ||
                        InsideFront(Solid, (T.V[0].X + T.V[2].X) / 2 - T.Normal.X * E,
                                    (T.V[0].Y + T.V[2].Y) / 2 - T.Normal.Y * E));
            OutsideOnNormalSide += !InsideFront(Solid, Mx + T.Normal.X * E, My + T.Normal.Y * E);
        }
    }
    // Extruding must not change how the front is cut into triangles, and the back needs just as
    // many.
    EXPECT_EQ(Front, int(Flat.Triangles.size()));
    EXPECT_EQ(Back, Front);
    EXPECT_GT(Walls, 40);
    // Overlapping strokes put some walls inside the glyph; most face into the open.
    EXPECT_GT(OutsideOnNormalSide, Walls * 7 / 10);
}

TEST_P(GlyphMesh, MetricsAndOutlinesAreInEmUnits) {
    TFont Font;
    Font.Name = GetParam().Face;
    Font.Charset = GB2312_CHARSET;
    Font.Height = -200; // the size never matters
    const TGlyphMesh Mesh = BuildGlyphMesh(Font, u'福', 0, 0, TGlyphFormat::Lines);
    EXPECT_TRUE(Mesh.Triangles.empty());
    EXPECT_GE(Mesh.Loops.size(), 5u);
    const TGlyphMetricsFloat& M = Mesh.Metrics;
    EXPECT_NEAR(M.CellIncX, 1, 0.05);
    EXPECT_EQ(M.CellIncY, 0);
    EXPECT_GT(M.BlackBoxX, 0.7);
    EXPECT_LT(M.BlackBoxX, 1);
    EXPECT_GT(M.GlyphOriginY, 0.6);
    // GlyphOriginY is the top of the ink and BlackBoxY its height, so the difference is the lower
    // edge, which lies under the baseline for this glyph.
    EXPECT_LT(M.GlyphOriginY - M.BlackBoxY, 0);
    Font.Height = -11;
    EXPECT_EQ(BuildGlyphMesh(Font, u'福', 0, 0, TGlyphFormat::Lines).Loops.size(), Mesh.Loops.size());

    // A finer deviation gives more chords.
    std::size_t Coarse = 0, Fine = 0;
    // All outline points are added up, since a finer limit adds points to the loops and not more
    // loops.
    for (const auto& L : BuildGlyphMesh(Font, u'福', 0.05f, 0, TGlyphFormat::Lines).Loops) Coarse += L.size();
    for (const auto& L : BuildGlyphMesh(Font, u'福', 0.0005f, 0, TGlyphFormat::Lines).Loops) Fine += L.size();
    EXPECT_GT(Fine, Coarse);
}

INSTANTIATE_TEST_SUITE_P(Faces, GlyphMesh,
                         ::testing::Values(TFontCase{"TrueTypeSong", "宋体"},
                                           TFontCase{"CffSansCjk", "Noto Sans CJK SC"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The parameterised tests run as Faces/GlyphMesh, so this plain test can use the same suite name.
// A depth is passed on purpose: without an outline there must be no walls either.
TEST(GlyphMesh, SpaceHasAnAdvanceAndNoGeometry) {
    const TGlyphMesh Mesh = BuildGlyphMesh(SongFont(), u' ', 0, 0.3f, TGlyphFormat::Polygons);
    EXPECT_TRUE(Mesh.Triangles.empty());
    EXPECT_GT(Mesh.Metrics.CellIncX, 0.1);
    EXPECT_EQ(Mesh.Metrics.BlackBoxY, 0);
}

} // namespace
