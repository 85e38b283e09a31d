// Shared by the 3D export tests: feedback records built in code, golden-file comparison line by line,
// and Ghostscript rendering of an EPS file to a grey raster.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadWhole(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// Lines of a CR LF document; fails the test at a bare LF or a missing final CR LF.
inline std::vector<std::string> CrLfLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        const std::size_t End = Text.find("\r\n", Start);
        if (End == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF: " << Text.substr(Start, 40);
            break;
        }
        const std::string Line = Text.substr(Start, End - Start);
        EXPECT_EQ(Line.find('\n'), std::string::npos) << "bare line feed in: " << Line;
        Lines.push_back(Line);
        Start = End + 2;
    }
    return Lines;
}

// Compares with a golden file (stored with LF line ends), reporting the first differing line.
// GLYPHORA_UPDATE_GOLDEN=1 rewrites the file instead (review the difference before committing it).
inline void ExpectMatchesGolden(const std::vector<std::string>& Lines, const std::string& GoldenName) {
    if (const char* Update = std::getenv("GLYPHORA_UPDATE_GOLDEN"); Update && std::string(Update) == "1") {
        std::ofstream Out(std::string(GLYPHORA_GOLDEN_DIR) + "/" + GoldenName, std::ios::binary);
        for (const auto& L : Lines) Out << L << '\n';
        return;
    }
    std::ifstream In(std::string(GLYPHORA_GOLDEN_DIR) + "/" + GoldenName);
    ASSERT_TRUE(In) << "golden file " << GoldenName << " missing";
    std::vector<std::string> Golden;
    for (std::string L; std::getline(In, L);) Golden.push_back(L);
    for (std::size_t i = 0; i < std::min(Lines.size(), Golden.size()); ++i)
        if (Lines[i] != Golden[i]) {
            ADD_FAILURE() << GoldenName << ":" << i + 1 << " differs\n  expected: " << Golden[i]
                          << "\n  actual:   " << Lines[i];
            return;
        }
    EXPECT_EQ(Lines.size(), Golden.size()) << GoldenName << ": line count differs";
}

// Feedback values built record by record.
struct TFeedbackValues {
    std::vector<float> V;
    struct TVert {
        float X, Y, Z, R, G, B;
    };
    void Vertex(const TVert& P) { V.insert(V.end(), {P.X, P.Y, P.Z, P.R, P.G, P.B, 1.0f}); }
    TFeedbackValues& Point(const TVert& P) {
        V.push_back(0x701);
        Vertex(P);
        return *this;
    }
    TFeedbackValues& Segment(const TVert& A, const TVert& B) {
        V.push_back(0x707);
        Vertex(A);
        Vertex(B);
        return *this;
    }
    TFeedbackValues& Polygon(std::initializer_list<TVert> Ps) {
        V.push_back(0x703);
        V.push_back(float(Ps.size()));
        for (const auto& P : Ps) Vertex(P);
        return *this;
    }
};

struct TGreyRaster {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels; // rows from the top
    unsigned char At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
    // Dark pixels (below 128) in the rectangle [X0, X1) x [Y0, Y1).
    int Ink(int X0, int Y0, int X1, int Y1) const {
        int N = 0;
        for (int Y = Y0; Y < Y1; ++Y)
            for (int X = X0; X < X1; ++X) N += At(X, Y) < 128;
        return N;
    }
};

// Renders an EPS file at 72 dpi cropped to its bounding box (one pixel per point). Device "pgmraw"
// for grey, "ppmraw" for colour (then three bytes per pixel). Errors from Ghostscript fail the test.
inline TGreyRaster RenderEps(const std::filesystem::path& Eps, const std::string& Device = "pgmraw") {
    const std::filesystem::path Out = Eps.string() + ".pnm", Err = Eps.string() + ".gs-err";
    const std::string Cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=" + Device + " -sOutputFile='" +
                            Out.string() + "' '" + Eps.string() + "' >'" + Err.string() + "' 2>&1";
    const int Rc = std::system(Cmd.c_str());
    const std::string Messages = ReadWhole(Err);
    EXPECT_EQ(Rc, 0) << "Ghostscript failed: " << Messages;
    EXPECT_EQ(Messages, "") << "Ghostscript reported: " << Messages;
    TGreyRaster R;
    std::ifstream In(Out, std::ios::binary);
    // The header: magic, width, height, maximum, with '#' comments between the words.
    auto Word = [&In] {
        std::string W;
        while (In >> W && W[0] == '#') std::getline(In, W);
        return W;
    };
    const std::string Magic = Word();
    R.Width = std::atoi(Word().c_str());
    R.Height = std::atoi(Word().c_str());
    Word();
    In.get();
    const int Channels = Magic == "P6" ? 3 : 1;
    R.Pixels.resize(std::size_t(R.Width) * R.Height * Channels);
    In.read(reinterpret_cast<char*>(R.Pixels.data()), std::streamsize(R.Pixels.size()));
    if (Channels == 3) R.Width *= 3; // At(3 * x + c, y) for colour
    return R;
}
