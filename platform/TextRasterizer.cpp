// Text layout and rasterisation on fontconfig, HarfBuzz and FreeType.
//
// Matching: the face name goes through fontconfig with the program's alias file (Windows face names
// to installed fonts) and the character set's language; characters the matched face lacks come from
// the first face of fontconfig's sorted list whose character map has them, run by run.
//
// Geometry: shaping and outlines use unscaled font units and unhinted outlines, so that a run scales
// linearly with its size and renders the same everywhere. Advances are rounded to whole pixels per
// glyph, as the classic text model measures them; the cell is the face's Windows ascent + descent.
// Outlines are transformed once (synthetic oblique and bold, horizontal scale, rotation about the
// cell's top-left) into raster coordinates.
//
// Rasterising: FreeType's smooth rasteriser in direct mode, one glyph at a time, each glyph in its
// own local frame (its bounding box's corner at 0, y up) with a clip box for the requested band.
// The local frame keeps coordinates small whatever the raster size (FT_Span.x is 16 bits; the
// rasteriser works in 24.8 integers), and because it does not depend on the band, a band yields
// exactly the rows the whole raster would have. Glyphs wider than a span can address are cut into
// fixed columns of their own frame.
#include "platform/TextRasterizer.h"
#include "platform/ProgramFolders.h"

#include "platform/InputFile.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <functional>
#include <harfbuzz/hb.h>
#include <limits>
#include <map>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#ifndef GLYPHORA_FONTS_CONF_SOURCE
#define GLYPHORA_FONTS_CONF_SOURCE ""
#endif

namespace {
constexpr double MaxEmPixels = 131072;  // far beyond any raster the image limits allow
constexpr int ColumnWidth = 16384;      // stays inside FT_Span.x

struct TFace {
    FT_Face Face = nullptr;
    hb_font_t* HbFont = nullptr;
    double Upem = 1000;
    double Ascent = 800, Descent = 200; // font units, Windows metrics where the face has them
    double AvgCharWidth = 500;
    double UnderlinePos = -100, UnderlineThick = 50, StrikePos = 250, StrikeThick = 50;
};

struct TCandidate {
    std::string File;
    int Index = 0;
    FcCharSet* Charset = nullptr;
};

// Everything a font description resolves to, apart from its size.
struct TResolved {
    TFace* Primary = nullptr;
    bool SynthBold = false, SynthItalic = false;
    std::vector<TCandidate> Candidates; // fontconfig's order, for per-character fallback
    std::map<char32_t, TFace*> Fallback;
};

struct TScaled {
    TResolved* R = nullptr;
    double Em = 0, Scale = 0, XScale = 1; // pixels per font unit; horizontal factor for Width
    TTextMetrics M;
};

const char* LangOf(std::uint8_t Charset) {
    switch (Charset) {
    case 128:
        return "ja";
    case 129:
        return "ko";
    case GB2312_CHARSET:
        return "zh-cn";
    case CHINESEBIG5_CHARSET:
        return "zh-tw";
    default:
        return nullptr;
    }
}

// The shipped fonts configuration is a few kilobytes; anything near this is not one.
constexpr std::uint64_t MaxFontsConfigBytes = std::uint64_t(1) << 20;

bool FileExists(const std::string& Path) {
    return !Path.empty() && ::access(Path.c_str(), R_OK) == 0;
}

// One glyph (or bar) of a prepared run, in its own frame.
// The underline and strike-out of a run as the rows each bar covers, top and bottom (pixels down
// from the cell's top); the bars run across the run's whole advance.
std::vector<std::pair<double, double>> DecorationBars(const TFont& Font, const TScaled& S, double Baseline) {
    std::vector<std::pair<double, double>> Bars;
    const TFace& F = *S.R->Primary;
    auto Add = [&](double Pos, double Thick) {
        Thick *= S.Scale;
        const double Y0 = std::nearbyint(Baseline - Pos * S.Scale - Thick / 2);
        Bars.emplace_back(Y0, Y0 + std::max(1.0, std::nearbyint(std::max(Thick, 1.0))));
    };
    if (Font.Underline) Add(F.UnderlinePos, F.UnderlineThick);
    if (Font.StrikeOut) Add(F.StrikePos, F.StrikeThick);
    return Bars;
}

struct TGlyphItem {
    std::vector<FT_Vector> Points; // 26.6, local: x from the box's left, y up from the box's bottom
    std::vector<char> Tags;
    std::vector<short> Contours;
    int Flags = 0;
    int X0 = 0, Y1 = 0; // raster position of the local frame's origin (box left, box bottom)
    int W = 0, H = 0;   // box size in pixels
};

struct TSpanTarget {
    TBitmap8* Band;
    int BandTop;
    int OriginX; // raster x of local x 0 (including the column offset)
    int Y1;      // raster row below the local frame's row 0
};

void SpanSink(int Y, int Count, const FT_Span* Spans, void* User) {
    auto* T = static_cast<TSpanTarget*>(User);
    const int Row = T->Y1 - 1 - Y - T->BandTop;
    if (Row < 0 || Row >= T->Band->Height()) return;
    std::uint8_t* Line = T->Band->ScanLine(Row);
    const int Width = T->Band->Width();
    for (int i = 0; i < Count; ++i) {
        const int X0 = std::max(T->OriginX + Spans[i].x, 0);
        const int X1 = std::min(T->OriginX + Spans[i].x + int(Spans[i].len), Width);
        const std::uint8_t C = Spans[i].coverage;
        for (int x = X0; x < X1; ++x)
            Line[x] = std::max(Line[x], C);
    }
}

class TRun final : public TPreparedRun {
public:
    TRun(FT_Library Lib, std::mutex& Lock) : FLib(Lib), FLock(Lock) {}
    std::vector<TGlyphItem> Items;
    TRect Box{0, 0, 0, 0};

    TRect Bounds() const override { return Box; }

    void RenderBand(TBitmap8& Band, int BandTop) const override {
        const int BandBottom = BandTop + Band.Height();
        std::lock_guard<std::mutex> Guard(FLock);
        for (const TGlyphItem& G : Items) {
            if (G.X0 >= Band.Width() || G.X0 + G.W <= 0 || G.Y1 - G.H >= BandBottom || G.Y1 <= BandTop)
                continue;
            // Local rows covering the band (local y counts up from the box's bottom row).
            const int LY0 = std::max(G.Y1 - BandBottom, 0), LY1 = std::min(G.Y1 - BandTop, G.H);
            const int LX0 = std::max(-G.X0, 0), LX1 = std::min(Band.Width() - G.X0, G.W);
            for (int Col = (LX0 / ColumnWidth) * ColumnWidth; Col < LX1; Col += ColumnWidth) {
                std::vector<FT_Vector> Shifted;
                FT_Outline O{};
                O.n_contours = short(G.Contours.size());
                O.n_points = short(G.Points.size());
                O.tags = const_cast<char*>(G.Tags.data());
                O.contours = const_cast<short*>(G.Contours.data());
                O.flags = G.Flags;
                if (Col == 0) {
                    O.points = const_cast<FT_Vector*>(G.Points.data());
                } else {
                    Shifted = G.Points;
                    for (FT_Vector& P : Shifted)
                        P.x -= FT_Pos(Col) * 64;
                    O.points = Shifted.data();
                }
                TSpanTarget Target{&Band, BandTop, G.X0 + Col, G.Y1};
                FT_Raster_Params Params{};
                Params.source = &O;
                Params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
                Params.gray_spans = SpanSink;
                Params.user = &Target;
                Params.clip_box.xMin = std::max(LX0 - Col, 0);
                Params.clip_box.xMax = std::min(LX1 - Col, ColumnWidth);
                Params.clip_box.yMin = LY0;
                Params.clip_box.yMax = LY1;
                if (Params.clip_box.xMin >= Params.clip_box.xMax || LY0 >= LY1) continue;
                FT_Outline_Render(FLib, &O, &Params);
            }
        }
    }

private:
    FT_Library FLib;
    std::mutex& FLock;
};

// Affine map from the unrotated cell (x right, y down, origin at the cell's top-left) to the raster.
struct TPlacement {
    double Cos = 1, Sin = 0, OX = 0, OY = 0;
    void Map(double X, double Y, double& RX, double& RY) const {
        RX = OX + X * Cos + Y * Sin;
        RY = OY - X * Sin + Y * Cos;
    }
};

TPlacement PlacementFor(int Escapement, TPoint Origin) {
    TPlacement P;
    P.OX = Origin.x;
    P.OY = Origin.y;
    int Tenths = Escapement % 3600;
    if (Tenths < 0) Tenths += 3600;
    // Right angles exactly, so turned text lands on the same pixels as upright text.
    switch (Tenths) {
    case 0:
        P.Cos = 1, P.Sin = 0;
        break;
    case 900:
        P.Cos = 0, P.Sin = 1;
        break;
    case 1800:
        P.Cos = -1, P.Sin = 0;
        break;
    case 2700:
        P.Cos = 0, P.Sin = -1;
        break;
    default: {
        const double A = Escapement * M_PI / 1800.0;
        P.Cos = std::cos(A);
        P.Sin = std::sin(A);
    }
    }
    return P;
}

// Stores an item whose points are raster coordinates in 26.6 (y down), moving it into its own frame.
void FinishItem(TGlyphItem& G, std::vector<TGlyphItem>& Items, TRect& Box) {
    if (G.Points.empty()) return;
    FT_Pos MinX = std::numeric_limits<FT_Pos>::max(), MaxX = std::numeric_limits<FT_Pos>::min();
    FT_Pos MinY = MinX, MaxY = MaxX;
    for (const FT_Vector& P : G.Points) {
        MinX = std::min(MinX, P.x), MaxX = std::max(MaxX, P.x);
        MinY = std::min(MinY, P.y), MaxY = std::max(MaxY, P.y);
    }
    auto FloorPx = [](FT_Pos V) { return int(V >= 0 ? V / 64 : -((-V + 63) / 64)); };
    auto CeilPx = [](FT_Pos V) { return int(V >= 0 ? (V + 63) / 64 : -((-V) / 64)); };
    const int X0 = FloorPx(MinX), X1 = CeilPx(MaxX), Y0 = FloorPx(MinY), Y1 = CeilPx(MaxY);
    if (X1 <= X0 || Y1 <= Y0) return;
    G.X0 = X0;
    G.Y1 = Y1;
    G.W = X1 - X0;
    G.H = Y1 - Y0;
    for (FT_Vector& P : G.Points) {
        P.x -= FT_Pos(X0) * 64;
        P.y = FT_Pos(Y1) * 64 - P.y;
    }
    if (Items.empty() && Box.Width() == 0 && Box.Height() == 0) {
        Box = {X0, Y0, X1, Y1};
    } else {
        Box = {std::min(Box.Left, X0), std::min(Box.Top, Y0), std::max(Box.Right, X1),
               std::max(Box.Bottom, Y1)};
    }
    Items.push_back(std::move(G));
}

FT_Pos To26Dot6(double V) {
    return FT_Pos(std::llround(V * 64.0));
}
} // namespace

struct TTextRasterizer::TImpl {
    FT_Library Lib = nullptr;
    FcConfig* Config = nullptr;
    std::mutex Lock;
    std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> Faces;
    std::map<std::string, std::unique_ptr<TResolved>> Resolved;

    TImpl() {
        if (FT_Init_FreeType(&Lib)) throw EGlyphora("The font engine cannot be started");
        Config = FcInitLoadConfigAndFonts();
        if (!Config) throw EGlyphora("The font configuration cannot be loaded");
        std::string Aliases = ProgramDataFolder() + "/glyphora-fonts.conf";
        if (!FileExists(Aliases)) Aliases = GLYPHORA_FONTS_CONF_SOURCE;
        if (FileExists(Aliases)) {
            // fontconfig opens the file itself and would wait on a FIFO or read a device for ever.
            CheckRegularFile(Aliases, MaxFontsConfigBytes, "fonts configuration");
            FcConfigParseAndLoad(Config, reinterpret_cast<const FcChar8*>(Aliases.c_str()), FcFalse);
        }
    }

    ~TImpl() {
        for (auto& [Key, R] : Resolved)
            for (TCandidate& C : R->Candidates)
                FcCharSetDestroy(C.Charset);
        for (auto& [Key, F] : Faces) {
            hb_font_destroy(F->HbFont);
            FT_Done_Face(F->Face);
        }
        FcConfigDestroy(Config);
        FT_Done_FreeType(Lib);
    }

    TFace* Face(const std::string& File, int Index) {
        auto& Slot = Faces[{File, Index}];
        if (Slot) return Slot.get();
        auto F = std::make_unique<TFace>();
        if (FT_New_Face(Lib, File.c_str(), Index, &F->Face) || !FT_IS_SCALABLE(F->Face)) {
            if (F->Face) FT_Done_Face(F->Face);
            Faces.erase({File, Index});
            return nullptr;
        }
        FT_Face Ft = F->Face;
        F->Upem = Ft->units_per_EM ? Ft->units_per_EM : 1000;
        F->Ascent = Ft->ascender;
        F->Descent = -Ft->descender;
        if (auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Ft, FT_SFNT_OS2));
            Os2 && Os2->version != 0xFFFF) {
            if (Os2->usWinAscent + Os2->usWinDescent > 0) {
                F->Ascent = Os2->usWinAscent;
                F->Descent = Os2->usWinDescent;
            }
            if (Os2->xAvgCharWidth > 0)
                F->AvgCharWidth = Os2->xAvgCharWidth;
            else
                F->AvgCharWidth = F->Upem / 2;
            if (Os2->yStrikeoutSize > 0) {
                F->StrikePos = Os2->yStrikeoutPosition;
                F->StrikeThick = Os2->yStrikeoutSize;
            } else {
                F->StrikePos = F->Ascent * 0.3;
                F->StrikeThick = F->Upem / 20;
            }
        } else {
            F->AvgCharWidth = F->Upem / 2;
            F->StrikePos = F->Ascent * 0.3;
            F->StrikeThick = F->Upem / 20;
        }
        if (F->Ascent + F->Descent <= 0) {
            F->Ascent = F->Upem * 0.8;
            F->Descent = F->Upem * 0.2;
        }
        if (Ft->underline_thickness > 0) {
            F->UnderlinePos = Ft->underline_position;
            F->UnderlineThick = Ft->underline_thickness;
        } else {
            F->UnderlinePos = -F->Upem / 10;
            F->UnderlineThick = F->Upem / 20;
        }
        hb_blob_t* Blob = hb_blob_create_from_file_or_fail(File.c_str());
        if (!Blob) {
            FT_Done_Face(Ft);
            Faces.erase({File, Index});
            return nullptr;
        }
        hb_face_t* HbFace = hb_face_create(Blob, unsigned(Index));
        hb_blob_destroy(Blob);
        F->HbFont = hb_font_create(HbFace);
        hb_face_destroy(HbFace);
        hb_font_set_scale(F->HbFont, int(F->Upem), int(F->Upem));
        Slot = std::move(F);
        return Slot.get();
    }

    TResolved* Resolve(const TFont& Font) {
        const bool WantBold = Font.Weight >= 600;
        const std::string Key = Font.Name + '\0' + std::to_string(Font.Charset) + (WantBold ? "b" : "r") +
                                (Font.Italic ? "i" : "u");
        auto& Slot = Resolved[Key];
        if (Slot) return Slot.get();
        auto R = std::make_unique<TResolved>();

        // Sorted faces for the description with a language; each usable face goes to Visit.
        auto Sort = [&](const char* Lang,
                        const std::function<void(FcPattern*, const std::string&, int)>& Visit) {
            FcPattern* Pat = FcPatternCreate();
            if (!Font.Name.empty())
                FcPatternAddString(Pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Name.c_str()));
            if (Lang) FcPatternAddString(Pat, FC_LANG, reinterpret_cast<const FcChar8*>(Lang));
            FcPatternAddInteger(
                Pat, FC_WEIGHT,
                FcWeightFromOpenType(std::clamp(Font.Weight > 0 ? Font.Weight : 400, 1, 1000)));
            FcPatternAddInteger(Pat, FC_SLANT, Font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(Pat, FC_OUTLINE, FcTrue);
            FcConfigSubstitute(Config, Pat, FcMatchPattern);
            FcDefaultSubstitute(Pat);
            FcResult Result;
            FcFontSet* Set = FcFontSort(Config, Pat, FcFalse, nullptr, &Result);
            FcPatternDestroy(Pat);
            if (!Set) return;
            for (int i = 0; i < Set->nfont; ++i) {
                FcPattern* P = Set->fonts[i];
                FcChar8* File = nullptr;
                int Index = 0;
                FcBool Outline = FcTrue;
                if (FcPatternGetString(P, FC_FILE, 0, &File) != FcResultMatch) continue;
                FcPatternGetInteger(P, FC_INDEX, 0, &Index);
                if (FcPatternGetBool(P, FC_OUTLINE, 0, &Outline) == FcResultMatch && !Outline) continue;
                Visit(P, reinterpret_cast<const char*>(File), Index);
            }
            FcFontSetDestroy(Set);
        };
        auto AddCandidate = [&](FcPattern* P, const std::string& Path, int Index) {
            FcCharSet* Cs = nullptr;
            FcPatternGetCharSet(P, FC_CHARSET, 0, &Cs);
            R->Candidates.push_back({Path, Index, Cs ? FcCharSetCopy(Cs) : nullptr});
        };
        int MatchedWeight = FC_WEIGHT_REGULAR, MatchedSlant = FC_SLANT_ROMAN;
        const char* Lang = LangOf(Font.Charset);
        Sort(Lang, [&](FcPattern* P, const std::string& Path, int Index) {
            if (!R->Primary && (R->Primary = Face(Path, Index))) {
                FcPatternGetInteger(P, FC_WEIGHT, 0, &MatchedWeight);
                FcPatternGetInteger(P, FC_SLANT, 0, &MatchedSlant);
            }
            if (Lang) AddCandidate(P, Path, Index);
        });
        // Without a character set's language, missing characters are still most likely Chinese here:
        // prefer faces made for simplified Chinese over, say, Japanese ones drawing the same codes.
        if (!Lang) Sort("zh-cn", AddCandidate);
        if (!R->Primary) throw EGlyphora("No font is available for \"" + Font.Name + "\"");
        R->SynthBold = WantBold && MatchedWeight < FC_WEIGHT_DEMIBOLD;
        R->SynthItalic = Font.Italic && MatchedSlant == FC_SLANT_ROMAN;
        Slot = std::move(R);
        return Slot.get();
    }

    TFace* FaceFor(TResolved& R, char32_t C) {
        if (FT_Get_Char_Index(R.Primary->Face, C)) return R.Primary;
        auto It = R.Fallback.find(C);
        if (It != R.Fallback.end()) return It->second;
        TFace* Found = R.Primary; // nothing has it: the primary face's missing-glyph shape
        for (const TCandidate& Cand : R.Candidates) {
            if (Cand.Charset && !FcCharSetHasChar(Cand.Charset, C)) continue;
            TFace* F = Face(Cand.File, Cand.Index);
            if (F && FT_Get_Char_Index(F->Face, C)) {
                Found = F;
                break;
            }
        }
        R.Fallback[C] = Found;
        return Found;
    }

    TScaled Scaled(const TFont& Font) {
        TScaled S;
        S.R = Resolve(Font);
        const TFace& F = *S.R->Primary;
        const double CellUnits = F.Ascent + F.Descent;
        if (Font.Height < 0)
            S.Em = -double(Font.Height);
        else if (Font.Height > 0)
            S.Em = Font.Height * F.Upem / CellUnits;
        else
            S.Em = 12;
        if (S.Em > MaxEmPixels)
            throw EResourceLimit("Font size of " + std::to_string(long(S.Em)) +
                                 " pixels exceeds the limit of " + std::to_string(long(MaxEmPixels)) +
                                 " pixels");
        S.Scale = S.Em / F.Upem;
        S.M.Ascent = int(std::nearbyint(F.Ascent * S.Scale));
        S.M.Height = Font.Height > 0 ? Font.Height : int(std::nearbyint(CellUnits * S.Scale));
        S.M.Descent = S.M.Height - S.M.Ascent;
        S.M.EmHeight = int(std::nearbyint(S.Em));
        const double Ave = F.AvgCharWidth * S.Scale;
        S.M.AveCharWidth = std::max(1, int(std::nearbyint(Ave)));
        if (Font.Width > 0 && Ave > 0) {
            S.XScale = Font.Width / Ave;
            S.M.AveCharWidth = Font.Width;
        }
        return S;
    }

    struct TShapedGlyph {
        TFace* Face;
        unsigned Gid;
        double PenX;       // pixels, whole
        double OffX, OffY; // pixels
    };

    // Shapes Text run by run (a run = consecutive characters drawn from one face). Returns the total
    // advance in whole pixels.
    int Shape(const TScaled& S, std::u16string_view Text, std::vector<TShapedGlyph>* Out) {
        // Split into code points with their UTF-16 offsets.
        struct TCp {
            char32_t C;
            unsigned At, Len;
        };
        std::vector<TCp> Cps;
        for (std::size_t i = 0; i < Text.size();) {
            char32_t C = Text[i];
            unsigned Len = 1;
            if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
                Text[i + 1] <= 0xDFFF) {
                C = 0x10000 + ((C - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
                Len = 2;
            }
            Cps.push_back({C, unsigned(i), Len});
            i += Len;
        }
        const double BoldPx = S.R->SynthBold ? std::nearbyint(S.Em / 24.0) : 0;
        static const hb_feature_t Features[] = {
            {HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
            {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
            {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u},
        };
        hb_buffer_t* Buf = hb_buffer_create();
        double Pen = 0;
        std::size_t k = 0;
        while (k < Cps.size()) {
            // Marks and joiners stay with the face of the character before them.
            TFace* F = FaceFor(*S.R, Cps[k].C);
            std::size_t End = k + 1;
            while (End < Cps.size()) {
                const char32_t C = Cps[End].C;
                const bool Joins = (C >= 0x300 && C <= 0x36F) || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F);
                if (!Joins && FaceFor(*S.R, C) != F) break;
                ++End;
            }
            hb_buffer_clear_contents(Buf);
            hb_buffer_add_utf16(Buf, reinterpret_cast<const uint16_t*>(Text.data()), int(Text.size()),
                                Cps[k].At, int(Cps[End - 1].At + Cps[End - 1].Len - Cps[k].At));
            hb_buffer_guess_segment_properties(Buf);
            hb_shape(F->HbFont, Buf, Features, 3);
            unsigned N = 0;
            const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buf, &N);
            const hb_glyph_position_t* Pos = hb_buffer_get_glyph_positions(Buf, &N);
            // A fallback face may have another em size: its units scale by its own em.
            const double FaceScale = S.Em / F->Upem, Sx = FaceScale * S.XScale;
            for (unsigned g = 0; g < N; ++g) {
                if (Out)
                    Out->push_back(
                        {F, Info[g].codepoint, Pen, Pos[g].x_offset * Sx, Pos[g].y_offset * FaceScale});
                if (Pos[g].x_advance != 0) Pen += std::nearbyint(Pos[g].x_advance * Sx) + BoldPx;
            }
            k = End;
        }
        hb_buffer_destroy(Buf);
        return int(Pen);
    }

    std::vector<TCellGlyph> CellGlyphs(const TFont& Font, std::u16string_view Text);
};

TTextRasterizer& TTextRasterizer::Instance() {
    static TTextRasterizer Rasterizer;
    return Rasterizer;
}

TTextRasterizer::TTextRasterizer() : FImpl(std::make_unique<TImpl>()) {}
TTextRasterizer::~TTextRasterizer() = default;

TTextMetrics TTextRasterizer::Metrics(const TFont& Font) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    return FImpl->Scaled(Font).M;
}

TSize TTextRasterizer::TextExtent(const TFont& Font, std::u16string_view Text) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    const TScaled S = FImpl->Scaled(Font);
    return {FImpl->Shape(S, Text, nullptr), S.M.Height};
}

std::string TTextRasterizer::MatchedFile(const TFont& Font, int* FaceIndex) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    TResolved* R = FImpl->Resolve(Font);
    if (FaceIndex) *FaceIndex = int(R->Primary->Face->face_index & 0xFFFF);
    for (const auto& [Key, F] : FImpl->Faces)
        if (F.get() == R->Primary) return Key.first;
    return {};
}

std::string TTextRasterizer::MatchedFileFor(const TFont& Font, char32_t C, int* FaceIndex) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    TResolved* R = FImpl->Resolve(Font);
    TFace* F = FImpl->FaceFor(*R, C);
    if (FaceIndex) *FaceIndex = int(F->Face->face_index & 0xFFFF);
    for (const auto& [Key, Face] : FImpl->Faces)
        if (Face.get() == F) return Key.first;
    return {};
}

bool TTextRasterizer::RawOutline(const TFont& Font, char32_t C, TRawOutline& Out) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    const TScaled S = FImpl->Scaled(Font);
    TFace* F = FImpl->FaceFor(*S.R, C);
    const FT_UInt Gid = FT_Get_Char_Index(F->Face, C);
    if (!Gid) return false;
    FT_Face Ft = F->Face;
    if (FT_Load_Glyph(Ft, Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (Ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& O = Ft->glyph->outline;
    if (S.R->SynthBold && O.n_points > 0) FT_Outline_Embolden(&O, FT_Pos(std::nearbyint(F->Upem / 24.0)));
    Out.X.resize(std::size_t(O.n_points));
    Out.Y.resize(std::size_t(O.n_points));
    Out.OnCurve.resize(std::size_t(O.n_points));
    for (int i = 0; i < O.n_points; ++i) {
        Out.X[std::size_t(i)] = double(O.points[i].x);
        Out.Y[std::size_t(i)] = double(O.points[i].y);
        const int Tag = FT_CURVE_TAG(O.tags[i]);
        Out.OnCurve[std::size_t(i)] = Tag == FT_CURVE_TAG_ON ? 1 : Tag == FT_CURVE_TAG_CUBIC ? 2 : 0;
    }
    Out.ContourEnds.assign(O.contours, O.contours + O.n_contours);
    Out.Scale = S.Em / F->Upem;
    Out.Oblique = S.R->SynthItalic;
    return true;
}

std::string TTextRasterizer::MatchedFamily(const TFont& Font) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    const FT_Face Face = FImpl->Resolve(Font)->Primary->Face;
    return Face->family_name ? Face->family_name : "";
}

bool TTextRasterizer::KnowsFamily(const std::string& Name) {
    if (Name.empty()) return true;
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    const auto* Family = reinterpret_cast<const FcChar8*>(Name.c_str());
    FcPattern* Pat = FcPatternCreate();
    FcPatternAddString(Pat, FC_FAMILY, Family);
    FcObjectSet* Props = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* Installed = FcFontList(FImpl->Config, Pat, Props);
    bool Known = Installed && Installed->nfont > 0;
    if (Installed) FcFontSetDestroy(Installed);
    FcObjectSetDestroy(Props);
    if (!Known) {
        // An alias rule puts its target in front of the name; mere fallback only appends after it.
        FcConfigSubstitute(FImpl->Config, Pat, FcMatchPattern);
        FcChar8* First = nullptr;
        Known = FcPatternGetString(Pat, FC_FAMILY, 0, &First) == FcResultMatch && FcStrCmpIgnoreCase(First, Family) != 0;
    }
    FcPatternDestroy(Pat);
    return Known;
}

std::vector<TTextRasterizer::TFamily> TTextRasterizer::FamiliesCovering(std::u16string_view Text) {
    FcCharSet* Need = FcCharSetCreate();
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char32_t C = Text[I];
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00);
        // Line breaks and spaces are no glyphs a face must draw.
        if (C <= 0x20 || (C >= 0x7F && C <= 0xA0) || C == 0x3000 || (C >= 0xD800 && C <= 0xDFFF)) continue;
        FcCharSetAddChar(Need, FcChar32(C));
    }
    std::vector<TFamily> Families;
    {
        std::lock_guard<std::mutex> Guard(FImpl->Lock);
        FcPattern* Pat = FcPatternCreate();
        FcPatternAddCharSet(Pat, FC_CHARSET, Need);
        FcPatternAddBool(Pat, FC_SCALABLE, FcTrue);
        FcObjectSet* Props = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
        FcFontSet* Found = FcFontList(FImpl->Config, Pat, Props);
        if (Found) {
            std::map<std::string, bool> Seen; // family -> any of its faces is made for CJK
            for (int K = 0; K < Found->nfont; ++K) {
                FcChar8* Family = nullptr;
                if (FcPatternGetString(Found->fonts[K], FC_FAMILY, 0, &Family) != FcResultMatch) continue;
                FcLangSet* Langs = nullptr;
                bool Cjk = false;
                if (FcPatternGetLangSet(Found->fonts[K], FC_LANG, 0, &Langs) == FcResultMatch)
                    for (const char* L : {"zh-cn", "zh-tw", "zh-hk", "ja", "ko"})
                        Cjk = Cjk || FcLangSetHasLang(Langs, reinterpret_cast<const FcChar8*>(L)) == FcLangEqual;
                bool& Entry = Seen[reinterpret_cast<const char*>(Family)];
                Entry = Entry || Cjk;
            }
            for (const auto& [Name, Cjk] : Seen)
                Families.push_back({Name, Cjk});
            FcFontSetDestroy(Found);
        }
        FcObjectSetDestroy(Props);
        FcPatternDestroy(Pat);
    }
    FcCharSetDestroy(Need);
    auto Lower = [](std::string S) {
        for (char& C : S)
            if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
        return S;
    };
    std::sort(Families.begin(), Families.end(), [&](const TFamily& A, const TFamily& B) {
        if (A.Cjk != B.Cjk) return A.Cjk;
        const std::string LA = Lower(A.Name), LB = Lower(B.Name);
        return LA != LB ? LA < LB : A.Name < B.Name;
    });
    return Families;
}

// The run's outlines in the unrotated cell, glyph by glyph (fallback faces included), then the
// underline and strike-out bars: what Prepare turns and rasterises, and what the vector exports
// write as curves, so the two can never place a glyph differently.
std::vector<TTextRasterizer::TCellGlyph> TTextRasterizer::TImpl::CellGlyphs(const TFont& Font,
                                                                           std::u16string_view Text) {
    std::vector<TCellGlyph> Out;
    const TScaled S = Scaled(Font);
    std::vector<TShapedGlyph> Glyphs;
    const int Advance = Shape(S, Text, &Glyphs);
    const double Baseline = S.M.Ascent;
    for (const auto& G : Glyphs) {
        FT_Face Ft = G.Face->Face;
        if (FT_Load_Glyph(Ft, G.Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
        if (Ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || Ft->glyph->outline.n_points == 0) continue;
        const FT_Outline& Src = Ft->glyph->outline;
        FT_Outline Work;
        if (FT_Outline_New(Lib, Src.n_points, Src.n_contours, &Work)) continue;
        FT_Outline_Copy(&Src, &Work);
        // A fallback face may have another em size, so each face scales by its own units.
        const double GScale = S.Em / G.Face->Upem;
        if (S.R->SynthBold) FT_Outline_Embolden(&Work, FT_Pos(std::nearbyint(G.Face->Upem / 24.0)));
        TCellGlyph Cell;
        Cell.X.resize(std::size_t(Work.n_points));
        Cell.Y.resize(std::size_t(Work.n_points));
        Cell.Tags.assign(Work.tags, Work.tags + Work.n_points);
        Cell.ContourEnds.assign(Work.contours, Work.contours + Work.n_contours);
        Cell.Flags = Work.flags & (FT_OUTLINE_EVEN_ODD_FILL | FT_OUTLINE_REVERSE_FILL);
        const double GSx = GScale * S.XScale;
        for (int i = 0; i < Work.n_points; ++i) {
            double U = double(Work.points[i].x), V = double(Work.points[i].y);
            if (S.R->SynthItalic) U += V * ObliqueShear;
            Cell.X[std::size_t(i)] = G.PenX + G.OffX + U * GSx;
            Cell.Y[std::size_t(i)] = Baseline - G.OffY - V * GScale;
        }
        FT_Outline_Done(Lib, &Work);
        Out.push_back(std::move(Cell));
    }

    // Underline and strike-out: bars across the whole advance.
    if (Advance > 0)
        for (const auto& [Y0, Y1] : DecorationBars(Font, S, Baseline)) {
            TCellGlyph Bar;
            Bar.X = {0, 0, double(Advance), double(Advance)};
            Bar.Y = {Y0, Y1, Y1, Y0};
            Bar.Tags.assign(4, char(FT_CURVE_TAG_ON));
            Bar.ContourEnds.push_back(3);
            Out.push_back(std::move(Bar));
        }
    return Out;
}

std::vector<TTextRasterizer::TCellGlyph> TTextRasterizer::CellOutline(const TFont& Font, std::u16string_view Text) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    return FImpl->CellGlyphs(Font, Text);
}

std::unique_ptr<TPreparedRun> TTextRasterizer::Prepare(const TFont& Font, std::u16string_view Text,
                                                       TPoint Origin) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    auto Run = std::make_unique<TRun>(FImpl->Lib, FImpl->Lock);
    const TPlacement Place = PlacementFor(Font.Escapement, Origin);
    for (TCellGlyph& Cell : FImpl->CellGlyphs(Font, Text)) {
        TGlyphItem Item;
        Item.Points.resize(Cell.X.size());
        Item.Tags = std::move(Cell.Tags);
        Item.Contours.assign(Cell.ContourEnds.begin(), Cell.ContourEnds.end());
        Item.Flags = Cell.Flags;
        for (std::size_t i = 0; i < Cell.X.size(); ++i) {
            double RX, RY;
            Place.Map(Cell.X[i], Cell.Y[i], RX, RY);
            Item.Points[i] = {To26Dot6(RX), To26Dot6(RY)};
        }
        FinishItem(Item, Run->Items, Run->Box);
    }
    return Run;
}

namespace {
// Outline pieces in 26.6 raster coordinates to polygons in pixels; a curve is cut into as many chords
// as its control polygon's second difference asks for (see GlyphContours).
struct TPolygonSink {
    std::vector<TTextRasterizer::TPolygon> Polygons;
    double Tolerance = 0.05;
    std::array<double, 2> Last{};
    static std::array<double, 2> P(const FT_Vector* V) { return {V->x / 64.0, V->y / 64.0}; }
    void Add(std::array<double, 2> Q) {
        auto& C = Polygons.back();
        if (C.empty() || C.back() != Q) C.push_back(Q);
        Last = Q;
    }
    int Steps(double SecondDiff, double Factor) const {
        return int(std::clamp(std::ceil(std::sqrt(SecondDiff * Factor / Tolerance)), 1.0, 64.0));
    }
    static int MoveTo(const FT_Vector* To, void* User) {
        auto* S = static_cast<TPolygonSink*>(User);
        S->Polygons.emplace_back();
        S->Add(P(To));
        return 0;
    }
    static int LineTo(const FT_Vector* To, void* User) {
        static_cast<TPolygonSink*>(User)->Add(P(To));
        return 0;
    }
    static int ConicTo(const FT_Vector* Control, const FT_Vector* To, void* User) {
        auto* S = static_cast<TPolygonSink*>(User);
        const auto P0 = S->Last, P1 = P(Control), P2 = P(To);
        const int N = S->Steps(std::hypot(P0[0] - 2 * P1[0] + P2[0], P0[1] - 2 * P1[1] + P2[1]), 0.25);
        for (int i = 1; i <= N; ++i) {
            const double T = double(i) / N, U = 1 - T;
            S->Add({U * U * P0[0] + 2 * U * T * P1[0] + T * T * P2[0], U * U * P0[1] + 2 * U * T * P1[1] + T * T * P2[1]});
        }
        return 0;
    }
    static int CubicTo(const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* User) {
        auto* S = static_cast<TPolygonSink*>(User);
        const auto P0 = S->Last, P1 = P(C1), P2 = P(C2), P3 = P(To);
        const double D = std::max(std::hypot(P0[0] - 2 * P1[0] + P2[0], P0[1] - 2 * P1[1] + P2[1]),
                                  std::hypot(P1[0] - 2 * P2[0] + P3[0], P1[1] - 2 * P2[1] + P3[1]));
        const int N = S->Steps(D, 0.75);
        for (int i = 1; i <= N; ++i) {
            const double T = double(i) / N, U = 1 - T;
            const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, E = T * T * T;
            S->Add({A * P0[0] + B * P1[0] + C * P2[0] + E * P3[0], A * P0[1] + B * P1[1] + C * P2[1] + E * P3[1]});
        }
        return 0;
    }
    std::vector<TTextRasterizer::TPolygon> Take() {
        for (auto& C : Polygons)
            if (C.size() > 1 && C.front() == C.back()) C.pop_back();
        std::erase_if(Polygons, [](const auto& C) { return C.size() < 3; });
        return std::move(Polygons);
    }
};
} // namespace

std::vector<std::vector<TTextRasterizer::TPolygon>> TTextRasterizer::PlacedOutlines(const TFont& Font,
                                                                                   std::u16string_view Text,
                                                                                   TPoint Origin, double Tolerance) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    std::vector<std::vector<TPolygon>> Result;
    const TScaled S = FImpl->Scaled(Font);
    std::vector<TImpl::TShapedGlyph> Glyphs;
    const int Advance = FImpl->Shape(S, Text, &Glyphs);
    const TPlacement Place = PlacementFor(Font.Escapement, Origin);
    const double Baseline = S.M.Ascent;
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = &TPolygonSink::MoveTo;
    Funcs.line_to = &TPolygonSink::LineTo;
    Funcs.conic_to = &TPolygonSink::ConicTo;
    Funcs.cubic_to = &TPolygonSink::CubicTo;
    // The same placement as Prepare, point for point.
    for (const auto& G : Glyphs) {
        FT_Face Ft = G.Face->Face;
        if (FT_Load_Glyph(Ft, G.Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
        if (Ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || Ft->glyph->outline.n_points == 0) continue;
        const FT_Outline& Src = Ft->glyph->outline;
        FT_Outline Work;
        if (FT_Outline_New(FImpl->Lib, Src.n_points, Src.n_contours, &Work)) continue;
        FT_Outline_Copy(&Src, &Work);
        const double GScale = S.Em / G.Face->Upem;
        if (S.R->SynthBold) FT_Outline_Embolden(&Work, FT_Pos(std::nearbyint(G.Face->Upem / 24.0)));
        const double GSx = GScale * S.XScale;
        for (int i = 0; i < Work.n_points; ++i) {
            double U = double(Work.points[i].x), V = double(Work.points[i].y);
            if (S.R->SynthItalic) U += V * ObliqueShear;
            double RX, RY;
            Place.Map(G.PenX + G.OffX + U * GSx, Baseline - G.OffY - V * GScale, RX, RY);
            Work.points[i] = {To26Dot6(RX), To26Dot6(RY)};
        }
        TPolygonSink Sink;
        Sink.Tolerance = Tolerance;
        FT_Outline_Decompose(&Work, &Funcs, &Sink);
        FT_Outline_Done(FImpl->Lib, &Work);
        if (auto Polygons = Sink.Take(); !Polygons.empty()) Result.push_back(std::move(Polygons));
    }
    if (Advance > 0)
        for (const auto& [Y0, Y1] : DecorationBars(Font, S, Baseline)) {
            const double Corners[4][2] = {{0, Y0}, {0, Y1}, {double(Advance), Y1}, {double(Advance), Y0}};
            TPolygon Bar;
            for (const auto& C : Corners) {
                double RX, RY;
                Place.Map(C[0], C[1], RX, RY);
                Bar.push_back({RX, RY});
            }
            Result.push_back({Bar});
        }
    return Result;
}
