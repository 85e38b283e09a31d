// Outline records built in code, and Ghostscript run on an EPS file.
#pragma once

#include "platform/GlyphOutline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Builds an outline buffer contour by contour: Contour(start), then Line/QSpline/CSpline records.
class TOutlineBuilder {
public:
    // Closing first patches the previous contour's size while FHeader still points at it. Each
    // contour then starts with 16 bytes: size, type and the start point.
    TOutlineBuilder& Contour(double X, double Y) {
        Close();
        FHeader = FBuf.size();
        // The size is unknown until the records are in, so this zero holds its place until Close()
        // overwrites it.
        Put32(0);
        Put32(TT_POLYGON_TYPE);
        Point(X, Y);
        FOpen = true;
        return *this;
    }
    // The count is in points, not bytes: Line({{1, 2}}) adds 2 + 2 + 8 = 12 bytes. Call Contour()
    // first, or the record belongs to no contour.
    TOutlineBuilder& Record(std::uint16_t Type, std::initializer_list<std::pair<double, double>> Points) {
        Put16(Type);
        Put16(std::uint16_t(Points.size()));
        for (const auto& [X, Y] : Points)
            Point(X, Y);
        return *this;
    }
    TOutlineBuilder& Line(std::initializer_list<std::pair<double, double>> P) { return Record(TT_PRIM_LINE, P); }
    TOutlineBuilder& QSpline(std::initializer_list<std::pair<double, double>> P) { return Record(TT_PRIM_QSPLINE, P); }
    TOutlineBuilder& CSpline(std::initializer_list<std::pair<double, double>> P) { return Record(TT_PRIM_CSPLINE, P); }
    std::vector<std::uint8_t> Build() {
        Close();
        return FBuf;
    }

private:
    void Close() {
        // Makes the first Contour() call and a repeated Build() harmless.
        if (!FOpen) return;
        // The size includes the header: a contour with a single one-point line gives 16 + 12 = 28.
        const auto Cb = std::uint32_t(FBuf.size() - FHeader);
        for (int i = 0; i < 4; ++i)
            FBuf[FHeader + std::size_t(i)] = std::uint8_t(Cb >> (8 * i));
        FOpen = false;
    }
    void Put16(std::uint16_t V) {
        FBuf.push_back(std::uint8_t(V));
        FBuf.push_back(std::uint8_t(V >> 8));
    }
    void Put32(std::uint32_t V) {
        Put16(std::uint16_t(V));
        Put16(std::uint16_t(V >> 16));
    }
    // Signed 16.16 fixed point, low half first: 1.5 becomes 98304 = 0x00018000, stored as 00 80 01
    // 00. The step through int32_t keeps negatives in two's complement, so -1 gives 0xFFFF0000.
    void Fixed(double V) {
        const auto Raw = std::uint32_t(std::int32_t(std::lround(V * 65536.0)));
        Put16(std::uint16_t(Raw));
        Put16(std::uint16_t(Raw >> 16));
    }
    void Point(double X, double Y) {
        Fixed(X);
        Fixed(Y);
    }
    std::vector<std::uint8_t> FBuf;
    std::size_t FHeader = 0;
    bool FOpen = false;
};

// Ghostscript's exit status and messages for rendering Eps (cropped to its bounding box) to a
// grey PNG at Dpi; an empty Png renders to the null device.
struct TGsResult {
    // Stays -1 when popen fails, and is also -1 when the shell is ended by a signal.
    int Status = -1;
    std::string Output;
};
inline TGsResult RunGhostscript(const std::string& Eps, const std::string& Png, int Dpi) {
    const std::string Device = Png.empty() ? "-sDEVICE=nullpage" : "-sDEVICE=pnggray -sOutputFile='" + Png + "'";
    const std::string Command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r" + std::to_string(Dpi) + " " +
                                Device + " '" + Eps + "' 2>&1";
    TGsResult R;
    if (std::FILE* P = ::popen(Command.c_str(), "r")) {
        char Buf[512];
        // Longer lines arrive in pieces of up to 511 characters; appending them restores the text.
        while (std::fgets(Buf, sizeof Buf, P))
            R.Output += Buf;
        const int Raw = ::pclose(P);
        R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    }
    return R;
}
