// The text solid: closed and consistently oriented (every edge shared by two triangles running it in
// opposite directions), outward (positive volume equal to the cap's area times the depth), sized in
// millimetres, for TrueType and CFF faces; the STL and OBJ files hold that mesh, and admesh reads the
// STL without finding anything to mend.
#include "SolidCheck.h"
#include "platform/Types.h"
#include "scene3d/TextSolid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using TTriangles = std::vector<std::array<std::array<float, 3>, 3>>;

// Replaces indices by corner positions, the form CheckSolid and the file readers work with.
// Triangle and corner order are kept, so the result can be compared with a file's contents
// directly.
TTriangles TrianglesOf(const TSolid& S) {
    TTriangles T;
    for (const auto& F : S.Triangles) T.push_back({S.Vertices[F[0]], S.Vertices[F[1]], S.Vertices[F[2]]});
    return T;
}

TTriangles ReadStl(const std::string& Bytes) {
    TTriangles T;
    if (Bytes.size() < 84) return T;
    std::uint32_t Count;
    std::memcpy(&Count, Bytes.data() + 80, 4);
    // Each record is 50 bytes: a 12-byte normal, 36 bytes of corners and 2 more. Record 0 starts
    // at 84 with its corners at 96, record 1 at 134. The size test stops at a cut-off record, so a
    // short file yields fewer triangles instead of a read past the end.
    for (std::uint32_t i = 0; i < Count && 84 + (i + 1) * 50 <= Bytes.size(); ++i) {
        std::array<std::array<float, 3>, 3> Tri;
        std::memcpy(Tri.data(), Bytes.data() + 84 + i * 50 + 12, 36);
        T.push_back(Tri);
    }
    return T;
}

TTriangles ReadObj(const std::string& Text) {
    std::vector<std::array<float, 3>> V;
    TTriangles T;
    std::istringstream In(Text);
    std::string Tag;
    while (In >> Tag) {
        if (Tag == "v") {
            std::array<float, 3> P;
            In >> P[0] >> P[1] >> P[2];
            V.push_back(P);
        } else if (Tag == "f") {
            std::size_t A, B, C;
            In >> A >> B >> C;
            // OBJ counts vertices from 1. An index of 0 wraps to a huge value and at() throws, as
            // it does for a face that comes before its vertices.
            T.push_back({V.at(A - 1), V.at(B - 1), V.at(C - 1)});
        } else {
            // Drops the rest of the line, so that a word in a comment or name is not taken for a
            // "v" or "f" tag.
            std::string Rest;
            std::getline(In, Rest);
        }
    }
    return T;
}

TFont Face(const char* Name) {
    TFont F;
    F.Name = Name;
    F.Charset = GB2312_CHARSET;
    return F;
}

std::string Output(const std::string& Command) {
    std::string Out;
    // If popen fails the result is empty, and the exit status is not kept. A missing admesh
    // therefore shows up as a report without the expected lines, for which AdmeshCount gives -1.
    if (FILE* P = ::popen(Command.c_str(), "r")) {
        char Buf[4096];
        for (std::size_t N; (N = std::fread(Buf, 1, sizeof Buf, P)) > 0;) Out.append(Buf, N);
        ::pclose(P);
    }
    return Out;
}

// admesh's count after "Name :" in its report, or -1.
long AdmeshCount(const std::string& Report, const std::string& Name) {
    // Takes the first number after the first colon that follows Name: "Number of facets : 512"
    // gives 512. An absent line gives -1, not 0, so it cannot pass for a fault count of zero.
    const auto At = Report.find(Name);
    if (At == std::string::npos) return -1;
    const auto Colon = Report.find(':', At);
    return Colon == std::string::npos ? -1 : std::strtol(Report.c_str() + Colon + 1, nullptr, 10);
}

} // namespace

TEST(TextSolid, IsClosedOrientedOutwardAndSized) {
    struct {
        const char* Name;
        const char* Face;
        std::u16string Text;
    } const Cases[] = {
        {"TrueType 福禄寿喜", "AR PL UMing CN", u"\u798F\u79C4\u5BFF\u559C"},
        {"CFF 福禄寿喜", "Noto Sans CJK SC", u"\u798F\u79C4\u5BFF\u559C"},
        {"Kai 回", "AR PL UKai CN", u"\u56DE"},
        {"Latin holes and touching neighbours", "DejaVu Sans", u"AB8@VAVA"},
        {"bold synthesised", "AR PL UMing CN", u"\u7231"},
        {"no font has it: the fallback glyph", "DejaVu Sans", u"\U000F0000"},
    };
    for (const auto& C : Cases) {
        TFont F = Face(C.Face);
        // The case's name switches bold on: rfind with position 0 matches only at the start, so
        // renaming that case would drop the weight.
        if (std::string(C.Name).rfind("bold", 0) == 0) F.Weight = FW_BOLD;
        // Each height rounds the corners to different floats. CheckSolid matches corners by exact
        // position, so corners that should coincide must still do so after rounding at every size.
        for (const double Height : {25.0, 30.0, 7.5}) {
        TSolidOptions O;
        O.HeightMm = Height;
        O.DepthMm = 3;
        const TSolid S = BuildTextSolid(F, C.Text, O);
        ASSERT_FALSE(S.Triangles.empty()) << C.Name;
        const TSolidReport R = CheckSolid(TrianglesOf(S));
        EXPECT_TRUE(R.Closed()) << C.Name << " at " << Height << " mm: " << R.Summary();
        // The front cap's area times the depth.
        double Cap = 0;
        float MinZ = 1e9f, MaxZ = -1e9f, MaxY = -1e9f;
        for (const auto& T : TrianglesOf(S)) {
            for (const auto& P : T) MinZ = std::min(MinZ, P[2]), MaxZ = std::max(MaxZ, P[2]), MaxY = std::max(MaxY, P[1]);
            // Only the front cap has all three corners at the full depth, since wall triangles
            // also reach z = 0. Exact comparison works because 3 has an exact float value. The
            // area is signed, positive when counter-clockwise seen from the front, so a cap facing
            // inwards would make the sum negative.
            if (T[0][2] == 3 && T[1][2] == 3 && T[2][2] == 3)
                Cap += ((double(T[1][0]) - T[0][0]) * (double(T[2][1]) - T[0][1]) -
                        (double(T[2][0]) - T[0][0]) * (double(T[1][1]) - T[0][1])) / 2;
        }
        EXPECT_GT(Cap, 0) << C.Name;
        // A prism's volume is cap area times depth. The tolerance is relative and allows for float
        // corners: a cap of 100 must give 300 within 0.03.
        EXPECT_NEAR(R.Volume, Cap * 3, Cap * 3 * 1e-4) << C.Name;
        EXPECT_EQ(MinZ, 0) << C.Name;
        EXPECT_EQ(MaxZ, 3) << C.Name;
        EXPECT_LT(MaxY, Height * 1.1) << C.Name; // glyphs stand within about an em
        }
    }
}

TEST(TextSolid, NothingToDrawIsAnEmptyValidFile) {
    for (const std::u16string Text : {u"", u"   "}) {
        const TSolid S = BuildTextSolid(Face("DejaVu Sans"), Text);
        EXPECT_TRUE(S.Triangles.empty());
        const std::string Stl = StlBytes(S);
        // 80 bytes of header and 4 of triangle count, with no records after them; the next check
        // wants that count to be zero.
        ASSERT_EQ(Stl.size(), 84u);
        EXPECT_EQ(Stl.substr(80), std::string(4, '\0'));
    }
}

TEST(TextSolid, FilesHoldTheMeshAndAdmeshFindsNothingToMend) {
    const fs::path Dir = fs::temp_directory_path() / ("glyphora-solid-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    for (const char* FaceName : {"AR PL UMing CN", "Noto Sans CJK SC"}) {
        const TSolid S = BuildTextSolid(Face(FaceName), u"\u798F\u79C4\u5BFF\u559C");
        // The upper-case extension also checks that SaveSolid picks the format without regard to
        // case.
        const fs::path Stl = Dir / "s.stl", Obj = Dir / "s.OBJ";
        SaveSolid(S, Stl.string());
        SaveSolid(S, Obj.string());
        std::ifstream Bin(Stl, std::ios::binary), Txt(Obj);
        const std::string StlData((std::istreambuf_iterator<char>(Bin)), {}), ObjData((std::istreambuf_iterator<char>(Txt)), {});
        EXPECT_EQ(ReadStl(StlData), TrianglesOf(S)) << FaceName;
        // Compared for exact equality, so the decimal text must carry enough digits for every
        // float to come back unchanged.
        EXPECT_EQ(ReadObj(ObjData), TrianglesOf(S)) << FaceName;
        EXPECT_TRUE(CheckSolid(ReadStl(StlData)).Closed()) << FaceName;

        const std::string Report = Output("admesh '" + Stl.string() + "' 2>&1");
        // Shows first that admesh ran and printed a report; without it, each check below would
        // fail with less to go on.
        ASSERT_NE(AdmeshCount(Report, "Number of facets"), -1) << Report;
        EXPECT_EQ(AdmeshCount(Report, "Number of facets"), long(S.Triangles.size())) << Report;
        for (const char* Fault : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
                                  "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
            EXPECT_EQ(AdmeshCount(Report, Fault), 0) << FaceName << ": " << Fault << "\n" << Report;
        const auto Volume = Report.find("Volume");
        ASSERT_NE(Volume, std::string::npos) << Report;
        // Only a coarse lower bound in cubic millimetres; the exact relation of volume to cap and
        // depth is tested on the mesh itself above.
        EXPECT_GT(std::strtod(Report.c_str() + Report.find(':', Volume) + 1, nullptr), 100) << Report;
    }
    fs::remove_all(Dir);
}

TEST(TextSolid, UnknownExtensionIsNamed) {
    EXPECT_EQ(SolidFormatOf("a.stl"), TSolidFormat::Stl);
    // No extension means STL. In the next line the dot in the folder name does not count, and the
    // case of "Obj" does not matter.
    EXPECT_EQ(SolidFormatOf("a"), TSolidFormat::Stl);
    EXPECT_EQ(SolidFormatOf("dir.v2/a.Obj"), TSolidFormat::Obj);
    try {
        SolidFormatOf("a.xyz");
        ADD_FAILURE();
    } catch (const EGlyphora& E) {
        EXPECT_STREQ(E.what(), "unknown 3D model format '.xyz' (stl, obj)");
    }
}
