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
#include "platform/FaceCache.h"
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
    // fontconfig's order, for per-character fallback: asked for only when a character is missing
    // from the primary face.
    std::vector<TCandidate> Candidates;
    bool CandidatesListed = false;
    std::string Family;
    const char* Lang = nullptr;
    int FcWeight = 0;
    bool Italic = false;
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
// The character at Text[i] and its length in UTF-16 units: a surrogate pair read whole, a lone
// surrogate as itself.
char32_t CodePointAt(std::u16string_view Text, std::size_t i, unsigned& Len) {
    const char32_t C = Text[i];
    Len = 1;
    if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
        Len = 2;
        return 0x10000 + ((C - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
    }
    return C;
}

} // namespace

// The program's alias files: the one in its data folder, else the source tree's (a build run in place).
std::vector<std::string> AliasFiles() {
    return {ProgramDataFolder() + "/glyphora-fonts.conf", GLYPHORA_FONTS_CONF_SOURCE};
}

// fontconfig's answers kept from earlier runs of this installation.
TFaceCache& FaceAnswers() {
    static TFaceCache Cache(TFaceCache::FileFor(AliasFiles()));
    return Cache;
}

// fontconfig's configuration (some sixty files read) is loaded once for the process, when an answer
// is not kept from an earlier run (platform/FaceCache.h), and shared by the rasterisers of all
// threads; matching on it is serialised by its lock.
struct TSharedFontConfig {
    FcConfig* Config = nullptr;
    std::mutex Lock;

    TSharedFontConfig() {
        Config = FcInitLoadConfigAndFonts();
        if (!Config) throw EGlyphora("The font configuration cannot be loaded");
        std::string Aliases = AliasFiles()[0];
        if (!FileExists(Aliases)) Aliases = AliasFiles()[1];
        if (FileExists(Aliases)) {
            // fontconfig opens the file itself and would wait on a FIFO or read a device for ever.
            CheckRegularFile(Aliases, MaxFontsConfigBytes, "fonts configuration");
            FcConfigParseAndLoad(Config, reinterpret_cast<const FcChar8*>(Aliases.c_str()), FcFalse);
        }
    }
    ~TSharedFontConfig() { FcConfigDestroy(Config); }
};

TSharedFontConfig& SharedFontConfig() {
    static TSharedFontConfig Shared;
    return Shared;
}

struct TTextRasterizer::TImpl {
    FT_Library Lib = nullptr;
    std::mutex Lock;
    std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> Faces;
    std::map<std::string, std::unique_ptr<TResolved>> Resolved;

    // fontconfig's configuration, loaded at the first question the kept answers cannot answer.
    static FcConfig* Fc() { return SharedFontConfig().Config; }

    TImpl() {
        if (FT_Init_FreeType(&Lib)) throw EGlyphora("The font engine cannot be started");
    }

    ~TImpl() {
        for (auto& [Key, R] : Resolved)
            for (TCandidate& C : R->Candidates)
                FcCharSetDestroy(C.Charset);
        for (auto& [Key, F] : Faces) {
            hb_font_destroy(F->HbFont);
            FT_Done_Face(F->Face);
        }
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

    // Sorted faces for a description; each usable face goes to Visit.
    static void Sort(const std::string& Family, const char* Lang, int FcWeight, bool Italic,
                     const std::function<void(FcPattern*, const std::string&, int)>& Visit) {
        FcConfig* Config = Fc();
        std::lock_guard<std::mutex> FcGuard(SharedFontConfig().Lock);
        FcPattern* Pat = FcPatternCreate();
        if (!Family.empty()) FcPatternAddString(Pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
        if (Lang) FcPatternAddString(Pat, FC_LANG, reinterpret_cast<const FcChar8*>(Lang));
        FcPatternAddInteger(Pat, FC_WEIGHT, FcWeight);
        FcPatternAddInteger(Pat, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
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
    }

    // The faces characters fall back to, in fontconfig's order. Without a character set's language,
    // missing characters are still most likely Chinese here: prefer faces made for simplified Chinese
    // over, say, Japanese ones drawing the same codes.
    static void AddCandidates(TResolved& R) {
        Sort(R.Family, R.Lang ? R.Lang : "zh-cn", R.FcWeight, R.Italic,
             [&](FcPattern* P, const std::string& Path, int Index) {
                 FcCharSet* Cs = nullptr;
                 FcPatternGetCharSet(P, FC_CHARSET, 0, &Cs);
                 R.Candidates.push_back({Path, Index, Cs ? FcCharSetCopy(Cs) : nullptr});
             });
        R.CandidatesListed = true;
    }

    TResolved* Resolve(const TFont& Font) {
        const bool WantBold = Font.Weight >= 600;
        const std::string Key = Font.Name + '\0' + std::to_string(Font.Charset) + (WantBold ? "b" : "r") +
                                (Font.Italic ? "i" : "u");
        auto& Slot = Resolved[Key];
        if (Slot) return Slot.get();
        auto R = std::make_unique<TResolved>();
        R->Family = Font.Name;
        R->Lang = LangOf(Font.Charset);
        R->FcWeight = FcWeightFromOpenType(std::clamp(Font.Weight > 0 ? Font.Weight : 400, 1, 1000));
        R->Italic = Font.Italic;

        int MatchedWeight = FC_WEIGHT_REGULAR, MatchedSlant = FC_SLANT_ROMAN;
        const std::string CacheKey = TFaceCache::KeyOf(R->Family, R->Lang, R->FcWeight, R->Italic);
        if (const auto Kept = FaceAnswers().Face(CacheKey)) {
            if ((R->Primary = Face(Kept->File, Kept->Index))) {
                MatchedWeight = Kept->Weight;
                MatchedSlant = Kept->Slant;
            }
        }
        if (!R->Primary) {
            TFaceAnswer Answer;
            Sort(R->Family, R->Lang, R->FcWeight, R->Italic, [&](FcPattern* P, const std::string& Path, int Index) {
                if (!R->Primary && (R->Primary = Face(Path, Index))) {
                    FcPatternGetInteger(P, FC_WEIGHT, 0, &MatchedWeight);
                    FcPatternGetInteger(P, FC_SLANT, 0, &MatchedSlant);
                    Answer = {Path, Index, MatchedWeight, MatchedSlant};
                }
            });
            if (!R->Primary) throw EGlyphora("No font is available for \"" + Font.Name + "\"");
            FaceAnswers().StoreFace(CacheKey, Answer, Fc(), AliasFiles());
        }
        R->SynthBold = WantBold && MatchedWeight < FC_WEIGHT_DEMIBOLD;
        R->SynthItalic = Font.Italic && MatchedSlant == FC_SLANT_ROMAN;
        Slot = std::move(R);
        return Slot.get();
    }

    TFace* FaceFor(TResolved& R, char32_t C) {
        if (FT_Get_Char_Index(R.Primary->Face, C)) return R.Primary;
        auto It = R.Fallback.find(C);
        if (It != R.Fallback.end()) return It->second;
        if (!R.CandidatesListed) AddCandidates(R);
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
        double Advance;    // pixels, whole
    };

    // Shapes Text run by run (a run = consecutive characters drawn from one face). Returns the total
    // advance in whole pixels; Spacing pixels follow every glyph that advances, the last one included
    // (Advancing counts those glyphs, so a caller can take the last spacing off again).
    int Shape(const TScaled& S, std::u16string_view Text, std::vector<TShapedGlyph>* Out, int Spacing = 0,
              int* Advancing = nullptr) {
        // Split into code points with their UTF-16 offsets.
        struct TCp {
            char32_t C;
            unsigned At, Len;
        };
        std::vector<TCp> Cps;
        for (std::size_t i = 0; i < Text.size();) {
            unsigned Len = 1;
            const char32_t C = CodePointAt(Text, i, Len);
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
        int Count = 0;
        std::size_t k = 0;
        while (k < Cps.size()) {
            // Marks and joiners stay with the face of the character before them.
            TFace* F = FaceFor(*S.R, Cps[k].C);
            std::size_t End = k + 1;
            while (End < Cps.size()) {
                const char32_t C = Cps[End].C;
                if (!Joins(C) && FaceFor(*S.R, C) != F) break;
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
                const double Advance = Pos[g].x_advance != 0 ? std::nearbyint(Pos[g].x_advance * Sx) + BoldPx : 0;
                if (Out)
                    Out->push_back({F, Info[g].codepoint, Pen, Pos[g].x_offset * Sx, Pos[g].y_offset * FaceScale,
                                    Advance});
                if (Pos[g].x_advance != 0) {
                    Pen += Advance + Spacing;
                    ++Count;
                }
            }
            k = End;
        }
        hb_buffer_destroy(Buf);
        if (Advancing) *Advancing = Count;
        return int(Pen);
    }

    static bool Joins(char32_t C) {
        return (C >= 0x300 && C <= 0x36F) || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F);
    }

    // Whether the face's vertical substitution (vert/vrt2) gives C a glyph of its own.
    std::map<std::pair<TFace*, char32_t>, bool> VerticalForms;
    bool HasVerticalForm(TFace* F, char32_t C) {
        const auto Key = std::make_pair(F, C);
        if (auto It = VerticalForms.find(Key); It != VerticalForms.end()) return It->second;
        const FT_UInt Nominal = FT_Get_Char_Index(F->Face, C);
        bool Has = false;
        if (Nominal) {
            hb_buffer_t* Buf = hb_buffer_create();
            hb_buffer_add_utf32(Buf, reinterpret_cast<const uint32_t*>(&C), 1, 0, 1);
            hb_buffer_set_direction(Buf, HB_DIRECTION_TTB);
            hb_buffer_guess_segment_properties(Buf);
            hb_shape(F->HbFont, Buf, VerticalFeatures, 2);
            unsigned N = 0;
            const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buf, &N);
            Has = N == 1 && Info[0].codepoint != Nominal && Info[0].codepoint != 0;
            hb_buffer_destroy(Buf);
        }
        VerticalForms[Key] = Has;
        return Has;
    }
    static constexpr hb_feature_t VerticalFeatures[] = {
        {HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
        {HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u},
    };

    struct TLaidGlyph {
        TFace* Face;
        unsigned Gid;
        double X, Y;             // cell pixels (y down): where the glyph's own origin lands
        double Cos = 1, Sin = 0; // the glyph turned clockwise on screen by this angle about its origin
        double Along = 0;        // the middle of its advance along its line, from the line's start
        double Advance = 0;      // whole pixels along its line
        int Line = 0;
    };
    struct TBarRect {
        double X0, Y0, X1, Y1;
    };
    struct TLaidOut {
        std::vector<TLaidGlyph> Glyphs;
        std::vector<TBarRect> Bars;
        int Width = 0, Height = 0;
    };

    TLaidOut Layout(const TFont& Font, const TScaled& S, std::u16string_view Text, const TTextLayoutOptions& O);
    // One column of vertical text: its centre line at x = Centre, its top at y = Top. Returns its length.
    int Column(const TScaled& S, std::u16string_view Text, double Centre, double Top, int Spacing, int Line,
               std::vector<TLaidGlyph>& Out);
    void Warp(const TScaled& S, const TTextLayoutOptions& O, TLaidOut& L, const std::vector<double>& LineStart,
              const std::vector<double>& LineLength, const std::vector<double>& LineAxis);
    // Glyph G's outline in cell pixels; false for a glyph without one (a space).
    bool CellGlyph(const TScaled& S, const TLaidGlyph& G, TCellGlyph& Cell);

    // Bars (when given) receives how many of the cells at the end are underline or strike-out bars.
    std::vector<TCellGlyph> CellGlyphs(const TFont& Font, std::u16string_view Text, const TTextLayoutOptions& O,
                                       int* Bars = nullptr);
};

TTextRasterizer& TTextRasterizer::Instance() {
    // One per thread: FreeType faces and HarfBuzz fonts are not for concurrent use, and a lock
    // around every band would make the threads of a batch take turns.
    static thread_local TTextRasterizer Rasterizer;
    return Rasterizer;
}

void TTextRasterizer::WarmUp() {
    // With the answers kept from an earlier run, the configuration is likely not needed at all.
    if (!FaceAnswers().Usable()) SharedFontConfig();
}

TTextRasterizer::TTextRasterizer() : FImpl(std::make_unique<TImpl>()) {}
TTextRasterizer::~TTextRasterizer() = default;

TTextMetrics TTextRasterizer::Metrics(const TFont& Font) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    return FImpl->Scaled(Font).M;
}

TSize TTextRasterizer::TextExtent(const TFont& Font, std::u16string_view Text, const TTextLayoutOptions& Layout) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    const TScaled S = FImpl->Scaled(Font);
    if (Layout == TTextLayoutOptions{} && !HasLineBreak(Text)) return {FImpl->Shape(S, Text, nullptr), S.M.Height};
    const TImpl::TLaidOut L = FImpl->Layout(Font, S, Text, Layout);
    return {L.Width, L.Height};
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
    if (const auto Kept = FaceAnswers().Known(Name)) return *Kept;
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    FcConfig* Config = TImpl::Fc();
    bool Known = false;
    {
        std::lock_guard<std::mutex> FcGuard(SharedFontConfig().Lock);
        const auto* Family = reinterpret_cast<const FcChar8*>(Name.c_str());
        FcPattern* Pat = FcPatternCreate();
        FcPatternAddString(Pat, FC_FAMILY, Family);
        FcObjectSet* Props = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* Installed = FcFontList(Config, Pat, Props);
        Known = Installed && Installed->nfont > 0;
        if (Installed) FcFontSetDestroy(Installed);
        FcObjectSetDestroy(Props);
        if (!Known) {
            // An alias rule puts its target in front of the name; mere fallback only appends after it.
            FcConfigSubstitute(Config, Pat, FcMatchPattern);
            FcChar8* First = nullptr;
            Known = FcPatternGetString(Pat, FC_FAMILY, 0, &First) == FcResultMatch &&
                    FcStrCmpIgnoreCase(First, Family) != 0;
        }
        FcPatternDestroy(Pat);
    }
    FaceAnswers().StoreKnown(Name, Known, Config, AliasFiles());
    return Known;
}

std::vector<TTextRasterizer::TFamily> TTextRasterizer::FamiliesCovering(std::u16string_view Text) {
    FcCharSet* Need = FcCharSetCreate();
    unsigned Len = 1;
    for (std::size_t I = 0; I < Text.size(); I += Len) {
        const char32_t C = CodePointAt(Text, I, Len);
        // Line breaks and spaces are no glyphs a face must draw.
        if (C <= 0x20 || (C >= 0x7F && C <= 0xA0) || C == 0x3000 || (C >= 0xD800 && C <= 0xDFFF)) continue;
        FcCharSetAddChar(Need, FcChar32(C));
    }
    std::vector<TFamily> Families;
    {
        std::lock_guard<std::mutex> Guard(FImpl->Lock);
        FcConfig* Config = TImpl::Fc();
        std::lock_guard<std::mutex> FcGuard(SharedFontConfig().Lock);
        FcPattern* Pat = FcPatternCreate();
        FcPatternAddCharSet(Pat, FC_CHARSET, Need);
        FcPatternAddBool(Pat, FC_SCALABLE, FcTrue);
        FcObjectSet* Props = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
        FcFontSet* Found = FcFontList(Config, Pat, Props);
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

// ---- layout ----
//
// Every consumer of a caption's placement (measuring, the mask, the vector exports, the cutting
// outlines) goes through Layout, which turns the text into glyphs at positions in the unrotated
// text cell (x right, y down, origin at the block's top-left), each turned by its own angle.
//
// Horizontal: lines top to bottom, each shaped as one run; a line's top lies LineSpacing percent of
// the cell height below the one before; each line is moved across the widest by the alignment. A
// single line is laid out exactly as a run always was: pen positions rounded to whole pixels, the
// baseline at the face's ascent.
//
// Vertical: columns right to left, each as wide as the cell is high; characters top to bottom.
// Characters that stand upright in vertical text (UAX #50 U, and Tu/Tr where the face has a vertical
// form) are shaped top to bottom with the face's vert/vrt2 substitutions and vertical metrics; the
// others (Latin letters, digits, Tr characters without a vertical form) are shaped as a horizontal
// run and turned a quarter clockwise. A Tu comma or full stop without a vertical form moves from the
// lower left of its em to the upper right, where vertical setting puts it.
//
// Warp: each line's glyphs move onto an arc or a sine wave through the line, each turned to the
// curve's tangent about the middle of its advance on the baseline (vertical: on the column's centre
// line); the block then becomes the bounding box of the moved cells.

int TTextRasterizer::TImpl::Column(const TScaled& S, std::u16string_view Text, double Centre, double Top,
                                   int Spacing, int Line, std::vector<TLaidGlyph>& Out) {
    struct TCp {
        char32_t C;
        unsigned At, Len;
        TFace* Face;
        bool Upright, Corner;
    };
    std::vector<TCp> Cps;
    for (std::size_t i = 0; i < Text.size();) {
        unsigned Len = 1;
        const char32_t C = CodePointAt(Text, i, Len);
        TCp Cp{C, unsigned(i), Len, nullptr, true, false};
        if (Joins(C) && !Cps.empty()) {
            Cp.Face = Cps.back().Face;
            Cp.Upright = Cps.back().Upright;
        } else {
            Cp.Face = FaceFor(*S.R, C);
            switch (VerticalOrientationOf(C)) {
            case TVerticalOrientation::voU:
                break;
            case TVerticalOrientation::voR:
                Cp.Upright = false;
                break;
            case TVerticalOrientation::voTr:
                Cp.Upright = HasVerticalForm(Cp.Face, C);
                break;
            case TVerticalOrientation::voTu:
                Cp.Corner = (C == 0x3001 || C == 0x3002 || C == 0xFF0C || C == 0xFF0E || (C >= 0xFE50 && C <= 0xFE52)) &&
                            !HasVerticalForm(Cp.Face, C);
                break;
            }
        }
        Cps.push_back(Cp);
        i += Len;
    }

    const double BoldPx = S.R->SynthBold ? std::nearbyint(S.Em / 24.0) : 0;
    const std::size_t First = Out.size();
    const double Right = Centre + (S.M.Height - S.M.Height / 2); // a turned run's cell top: the column's right
    double Pen = 0;
    int Advancing = 0;
    hb_buffer_t* Buf = hb_buffer_create();
    std::size_t k = 0;
    while (k < Cps.size()) {
        std::size_t End = k + 1;
        while (End < Cps.size() && Cps[End].Face == Cps[k].Face && Cps[End].Upright == Cps[k].Upright)
            ++End;
        const unsigned From = Cps[k].At, To = Cps[End - 1].At + Cps[End - 1].Len;
        if (!Cps[k].Upright) {
            std::vector<TShapedGlyph> Run;
            int Count = 0;
            const int Length = Shape(S, Text.substr(From, To - From), &Run, Spacing, &Count);
            for (const TShapedGlyph& G : Run) {
                TLaidGlyph L{G.Face, G.Gid, Right - (S.M.Ascent - G.OffY), Top + Pen + G.PenX + G.OffX, 0, 1};
                L.Along = G.Advance != 0 || Out.size() == First ? Pen + G.PenX + G.Advance / 2 : Out.back().Along;
                L.Advance = G.Advance;
                L.Line = Line;
                Out.push_back(L);
            }
            Pen += Length;
            Advancing += Count;
        } else {
            TFace* F = Cps[k].Face;
            hb_buffer_clear_contents(Buf);
            hb_buffer_add_utf16(Buf, reinterpret_cast<const uint16_t*>(Text.data()), int(Text.size()), From,
                                int(To - From));
            hb_buffer_set_direction(Buf, HB_DIRECTION_TTB);
            hb_buffer_guess_segment_properties(Buf);
            hb_shape(F->HbFont, Buf, VerticalFeatures, 2);
            unsigned N = 0;
            const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buf, &N);
            const hb_glyph_position_t* Pos = hb_buffer_get_glyph_positions(Buf, &N);
            const double FaceScale = S.Em / F->Upem, Sx = FaceScale * S.XScale;
            for (unsigned g = 0; g < N; ++g) {
                double XOff = Pos[g].x_offset, YOff = Pos[g].y_offset, YAdvance = Pos[g].y_advance;
                if (YAdvance == 0) {
                    // A face whose vertical metrics give a character no advance (some ship an empty
                    // table): the character's em square, centred on the column, baseline as in the cell.
                    const hb_position_t H = hb_font_get_glyph_h_advance(F->HbFont, Info[g].codepoint);
                    if (H != 0) {
                        XOff = -H / 2.0;
                        YOff = -F->Upem * F->Ascent / (F->Ascent + F->Descent);
                        YAdvance = -F->Upem;
                    }
                }
                TLaidGlyph L{F, Info[g].codepoint, Centre + XOff * Sx, Top + Pen - YOff * FaceScale};
                // Clusters are UTF-16 offsets into Text: find the character to know its treatment.
                const auto Cp = std::find_if(Cps.begin() + std::ptrdiff_t(k), Cps.begin() + std::ptrdiff_t(End),
                                             [&](const TCp& P) { return P.At == Info[g].cluster; });
                if (Cp != Cps.begin() + std::ptrdiff_t(End) && Cp->Corner) {
                    L.X += S.Em / 2;
                    L.Y -= S.Em / 2;
                }
                const double Advance = YAdvance != 0 ? std::nearbyint(-YAdvance * FaceScale) + BoldPx : 0;
                L.Along = Advance != 0 || Out.size() == First ? Pen + Advance / 2 : Out.back().Along;
                L.Advance = Advance;
                L.Line = Line;
                Out.push_back(L);
                if (Advance != 0) {
                    Pen += Advance + Spacing;
                    ++Advancing;
                }
            }
        }
        k = End;
    }
    hb_buffer_destroy(Buf);
    return int(Pen) - (Advancing > 0 ? Spacing : 0);
}

TTextRasterizer::TImpl::TLaidOut TTextRasterizer::TImpl::Layout(const TFont& Font, const TScaled& S,
                                                                 std::u16string_view Text,
                                                                 const TTextLayoutOptions& O) {
    TLaidOut L;
    const std::vector<std::u16string_view> Lines = SplitLines(Text);
    const int Cell = S.M.Height;
    const int Distance = std::max(0, int(std::nearbyint(double(Cell) * std::max(O.LineSpacing, 0) / 100.0)));
    const double Baseline = S.M.Ascent;
    const int N = int(Lines.size());
    std::vector<int> Lengths(std::size_t(N), 0);
    std::vector<std::size_t> FirstGlyph(std::size_t(N) + 1, 0);
    std::vector<double> LineStart(std::size_t(N), 0), LineAxis(std::size_t(N), 0);
    // Lay every line out at its place across the block, then move it along by the alignment.
    if (!O.Vertical) {
        for (int I = 0; I < N; ++I) {
            FirstGlyph[std::size_t(I)] = L.Glyphs.size();
            std::vector<TShapedGlyph> Glyphs;
            int Count = 0;
            const int Pen = Shape(S, Lines[std::size_t(I)], &Glyphs, O.LetterSpacing, &Count);
            Lengths[std::size_t(I)] = std::max(0, Pen - (Count > 0 ? O.LetterSpacing : 0));
            const double Top = double(I) * Distance;
            LineAxis[std::size_t(I)] = Top + Baseline;
            for (const TShapedGlyph& G : Glyphs) {
                TLaidGlyph Laid{G.Face, G.Gid, G.PenX + G.OffX, Top + Baseline - G.OffY};
                Laid.Along = G.Advance != 0 || L.Glyphs.size() == FirstGlyph[std::size_t(I)] ? G.PenX + G.Advance / 2
                                                                                          : L.Glyphs.back().Along;
                Laid.Advance = G.Advance;
                Laid.Line = I;
                L.Glyphs.push_back(Laid);
            }
        }
        FirstGlyph[std::size_t(N)] = L.Glyphs.size();
        L.Width = *std::max_element(Lengths.begin(), Lengths.end());
        L.Height = (N - 1) * Distance + Cell;
    } else {
        L.Width = (N - 1) * Distance + Cell;
        for (int I = 0; I < N; ++I) {
            FirstGlyph[std::size_t(I)] = L.Glyphs.size();
            const double Centre = double(L.Width - Cell - I * Distance) + Cell / 2;
            LineAxis[std::size_t(I)] = Centre;
            Lengths[std::size_t(I)] = std::max(0, Column(S, Lines[std::size_t(I)], Centre, 0, O.LetterSpacing, I, L.Glyphs));
        }
        FirstGlyph[std::size_t(N)] = L.Glyphs.size();
        L.Height = *std::max_element(Lengths.begin(), Lengths.end());
    }
    const int Block = O.Vertical ? L.Height : L.Width;
    for (int I = 0; I < N; ++I) {
        const int Free = Block - Lengths[std::size_t(I)];
        const int Shift = O.Align == TLineAlign::laCenter ? Free / 2 : O.Align == TLineAlign::laEnd ? Free : 0;
        LineStart[std::size_t(I)] = Shift;
        if (Shift == 0) continue;
        for (std::size_t G = FirstGlyph[std::size_t(I)]; G < FirstGlyph[std::size_t(I) + 1]; ++G)
            (O.Vertical ? L.Glyphs[G].Y : L.Glyphs[G].X) += Shift;
    }

    const std::vector<std::pair<double, double>> Bars = DecorationBars(Font, S, Baseline);
    if (O.Warp != wsNone && O.WarpAmount != 0) {
        std::vector<double> Length(Lengths.begin(), Lengths.end());
        Warp(S, O, L, LineStart, Length, LineAxis);
        return L; // underline and strike-out follow no curve: a warped caption has none
    }
    for (int I = 0; I < N; ++I) {
        const double From = LineStart[std::size_t(I)], To = From + Lengths[std::size_t(I)];
        if (Lengths[std::size_t(I)] <= 0) continue;
        for (const auto& [Y0, Y1] : Bars) {
            if (!O.Vertical) {
                const double Top = double(I) * Distance;
                L.Bars.push_back({From, Top + Y0, To, Top + Y1});
            } else {
                // The horizontal bar turned with the column: its rows become columns from the right.
                const double Right = LineAxis[std::size_t(I)] + (Cell - Cell / 2);
                L.Bars.push_back({Right - Y1, From, Right - Y0, To});
            }
        }
    }
    return L;
}

void TTextRasterizer::TImpl::Warp(const TScaled& S, const TTextLayoutOptions& O, TLaidOut& L,
                                  const std::vector<double>& LineStart, const std::vector<double>& LineLength,
                                  const std::vector<double>& LineAxis) {
    // Each line's frame: T along it, N across it towards its "below" (horizontal: down; vertical:
    // left, the horizontal frame turned a quarter clockwise like the text itself).
    const double Tx = O.Vertical ? 0 : 1, Ty = O.Vertical ? 1 : 0, Nx = O.Vertical ? -1 : 0, Ny = O.Vertical ? 0 : 1;
    const int Cell = S.M.Height;
    // How far a glyph's cell reaches across the line from its anchor, before and after.
    const double Before = O.Vertical ? Cell - Cell / 2 : S.M.Ascent;
    const double After = O.Vertical ? Cell / 2 : Cell - S.M.Ascent;
    double MinX = std::numeric_limits<double>::max(), MinY = MinX, MaxX = -MinX, MaxY = -MinX;
    for (TLaidGlyph& G : L.Glyphs) {
        const std::size_t I = std::size_t(G.Line);
        const double Length = std::max(LineLength[I], 1.0);
        const double U = G.Along - Length / 2; // from the line's middle
        double Du = U, Dv = 0, Phi = 0;
        if (O.Warp == wsArc) {
            // The line keeps its length on a circle through its middle; 100 % bends it to a half circle.
            const double Theta = std::clamp(O.WarpAmount, -100, 100) / 100.0 * M_PI;
            const double R = Length / Theta;
            Phi = U / R;
            Du = R * std::sin(Phi);
            Dv = R * (1 - std::cos(Phi));
        } else {
            // One period of a sine over the line, rising first.
            const double Amp = O.WarpAmount / 100.0 * S.Em, K = 2 * M_PI / Length;
            Dv = -Amp * std::sin(K * G.Along);
            Phi = std::atan(-Amp * K * std::cos(K * G.Along));
        }
        const double Along0 = LineStart[I] + G.Along, Mid = LineStart[I] + Length / 2;
        const double Ax0 = O.Vertical ? LineAxis[I] : Along0, Ay0 = O.Vertical ? Along0 : LineAxis[I];
        const double Ax = (O.Vertical ? LineAxis[I] : Mid) + Du * Tx + Dv * Nx;
        const double Ay = (O.Vertical ? Mid : LineAxis[I]) + Du * Ty + Dv * Ny;
        const double C = std::cos(Phi), Sn = std::sin(Phi);
        const double Rx = G.X - Ax0, Ry = G.Y - Ay0;
        G.X = Ax + C * Rx - Sn * Ry;
        G.Y = Ay + Sn * Rx + C * Ry;
        const double Gc = G.Cos, Gs = G.Sin;
        G.Cos = C * Gc - Sn * Gs;
        G.Sin = Sn * Gc + C * Gs;
        if (G.Advance == 0) continue;
        for (const double A : {-G.Advance / 2, G.Advance / 2})
            for (const double Across : {-Before, After}) {
                const double Ox = A * Tx + Across * Nx, Oy = A * Ty + Across * Ny;
                const double X = Ax + C * Ox - Sn * Oy, Y = Ay + Sn * Ox + C * Oy;
                MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
                MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
            }
    }
    if (MinX > MaxX) return; // nothing advances: the block stays as laid out
    const double X0 = std::floor(MinX), Y0 = std::floor(MinY);
    for (TLaidGlyph& G : L.Glyphs) {
        G.X -= X0;
        G.Y -= Y0;
    }
    L.Width = int(std::ceil(MaxX) - X0);
    L.Height = int(std::ceil(MaxY) - Y0);
}

bool TTextRasterizer::TImpl::CellGlyph(const TScaled& S, const TLaidGlyph& G, TCellGlyph& Cell) {
    FT_Face Ft = G.Face->Face;
    if (FT_Load_Glyph(Ft, G.Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (Ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || Ft->glyph->outline.n_points == 0) return false;
    const FT_Outline& Src = Ft->glyph->outline;
    FT_Outline Work;
    if (FT_Outline_New(Lib, Src.n_points, Src.n_contours, &Work)) return false;
    FT_Outline_Copy(&Src, &Work);
    // A fallback face may have another em size, so each face scales by its own units.
    const double GScale = S.Em / G.Face->Upem;
    if (S.R->SynthBold) FT_Outline_Embolden(&Work, FT_Pos(std::nearbyint(G.Face->Upem / 24.0)));
    Cell.X.resize(std::size_t(Work.n_points));
    Cell.Y.resize(std::size_t(Work.n_points));
    Cell.Tags.assign(Work.tags, Work.tags + Work.n_points);
    Cell.ContourEnds.assign(Work.contours, Work.contours + Work.n_contours);
    Cell.Flags = Work.flags & (FT_OUTLINE_EVEN_ODD_FILL | FT_OUTLINE_REVERSE_FILL);
    const double GSx = GScale * S.XScale;
    const bool Upright = G.Cos == 1 && G.Sin == 0;
    for (int i = 0; i < Work.n_points; ++i) {
        double U = double(Work.points[i].x), V = double(Work.points[i].y);
        if (S.R->SynthItalic) U += V * ObliqueShear;
        if (Upright) {
            Cell.X[std::size_t(i)] = G.X + U * GSx;
            Cell.Y[std::size_t(i)] = G.Y - V * GScale;
        } else {
            const double Gx = U * GSx, Gy = -V * GScale;
            Cell.X[std::size_t(i)] = G.X + G.Cos * Gx - G.Sin * Gy;
            Cell.Y[std::size_t(i)] = G.Y + G.Sin * Gx + G.Cos * Gy;
        }
    }
    FT_Outline_Done(Lib, &Work);
    return true;
}

// The caption's outlines in the unrotated cell, glyph by glyph (fallback faces included), then the
// underline and strike-out bars: what Prepare turns and rasterises, and what the vector exports
// write as curves, so the two can never place a glyph differently.
std::vector<TTextRasterizer::TCellGlyph> TTextRasterizer::TImpl::CellGlyphs(const TFont& Font, std::u16string_view Text,
                                                                           const TTextLayoutOptions& O, int* Bars) {
    std::vector<TCellGlyph> Out;
    const TScaled S = Scaled(Font);
    const TLaidOut L = Layout(Font, S, Text, O);
    for (const TLaidGlyph& G : L.Glyphs) {
        TCellGlyph Cell;
        if (CellGlyph(S, G, Cell)) Out.push_back(std::move(Cell));
    }
    for (const TBarRect& R : L.Bars) {
        TCellGlyph Bar;
        Bar.X = {R.X0, R.X0, R.X1, R.X1};
        Bar.Y = {R.Y0, R.Y1, R.Y1, R.Y0};
        Bar.Tags.assign(4, char(FT_CURVE_TAG_ON));
        Bar.ContourEnds.push_back(3);
        Out.push_back(std::move(Bar));
    }
    if (Bars) *Bars = int(L.Bars.size());
    return Out;
}

std::vector<TTextRasterizer::TCellGlyph> TTextRasterizer::CellOutline(const TFont& Font, std::u16string_view Text,
                                                                       const TTextLayoutOptions& Layout) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    return FImpl->CellGlyphs(Font, Text, Layout);
}

std::unique_ptr<TPreparedRun> TTextRasterizer::Prepare(const TFont& Font, std::u16string_view Text, TPoint Origin,
                                                       const TTextLayoutOptions& Layout) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    auto Run = std::make_unique<TRun>(FImpl->Lib, FImpl->Lock);
    const TPlacement Place = PlacementFor(Font.Escapement, Origin);
    for (TCellGlyph& Cell : FImpl->CellGlyphs(Font, Text, Layout)) {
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
                                                                                   TPoint Origin, double Tolerance,
                                                                                   const TTextLayoutOptions& Layout) {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    std::vector<std::vector<TPolygon>> Result;
    const TPlacement Place = PlacementFor(Font.Escapement, Origin);
    int Bars = 0;
    std::vector<TCellGlyph> Cells = FImpl->CellGlyphs(Font, Text, Layout, &Bars);
    const std::size_t Glyphs = Cells.size() - std::size_t(Bars);
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = &TPolygonSink::MoveTo;
    Funcs.line_to = &TPolygonSink::LineTo;
    Funcs.conic_to = &TPolygonSink::ConicTo;
    Funcs.cubic_to = &TPolygonSink::CubicTo;
    // The same placement as Prepare, point for point.
    for (std::size_t K = 0; K < Glyphs; ++K) {
        TCellGlyph& Cell = Cells[K];
        std::vector<FT_Vector> Points(Cell.X.size());
        for (std::size_t i = 0; i < Cell.X.size(); ++i) {
            double RX, RY;
            Place.Map(Cell.X[i], Cell.Y[i], RX, RY);
            Points[i] = {To26Dot6(RX), To26Dot6(RY)};
        }
        std::vector<short> Contours(Cell.ContourEnds.begin(), Cell.ContourEnds.end());
        FT_Outline O{};
        O.n_points = short(Points.size());
        O.n_contours = short(Contours.size());
        O.points = Points.data();
        O.tags = Cell.Tags.data();
        O.contours = Contours.data();
        TPolygonSink Sink;
        Sink.Tolerance = Tolerance;
        FT_Outline_Decompose(&O, &Funcs, &Sink);
        if (auto Polygons = Sink.Take(); !Polygons.empty()) Result.push_back(std::move(Polygons));
    }
    for (std::size_t K = Glyphs; K < Cells.size(); ++K) {
        const TCellGlyph& Cell = Cells[K];
        TPolygon Bar;
        for (std::size_t i = 0; i < Cell.X.size(); ++i) {
            double RX, RY;
            Place.Map(Cell.X[i], Cell.Y[i], RX, RY);
            Bar.push_back({RX, RY});
        }
        Result.push_back({Bar});
    }
    return Result;
}
