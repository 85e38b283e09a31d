// The property table of the effect label: one vocabulary of dotted paths ("Effect.FontEffect.Shadow.Blur",
// "Font.Name", "Caption", ...) shared by the command line's --set and by the scripts' attribute access
// on AALabel1. Reads and writes go through the label's and the settings' own setters, so the write
// semantics (compare, store, report; values kept unclamped with their low bits) hold unchanged.
//
// Values (TPropValue) by kind:
//   pkInteger    get: int64                      set: int64, bool, double (rounded half to even) or a
//                                                     numeric string; stored in the property's own
//                                                     width (a Byte keeps its low 8 bits)
//   pkBoolean    get: bool                       set: bool, int64 (non-zero = true), "0"/"1"/"true"/"false"
//   pkEnum       get: the value's name           set: a name (case-insensitive) or its number
//   pkColor      get: int64 (the TColor)         set: int64, "#RGB", "#RRGGBB", a decimal/0x/$ number,
//                                                     a CSS name (red) or a clXxx name
//   pkString     get: UTF-8 string               set: string
//   pkWideString get: UTF-8 string               set: string (UTF-8, stored as UTF-16)
//   pkPicture    get: bool (holds a picture)     set: a file path (loaded at once; EFileError naming the
//                                                     file leaves the label unchanged); "" clears
//   pkSet        get: list of member names       set: list of names, "fsBold,fsItalic" / "[fsBold]" text,
//                                                     or an int64 bit mask (bit n = n-th name)
// An unknown path or a value of the wrong kind raises EPropertyError, whose message names the path.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TAALabelEngine;
class TPicture;

enum class TPropKind { pkInteger, pkBoolean, pkEnum, pkColor, pkString, pkWideString, pkPicture, pkSet };

struct TPropInfo {
    std::string Path;
    TPropKind Kind;
    std::vector<std::string> EnumNames; // enumeration values by number, or the members of a set by bit
    // The range the program is built for (informational: writers do not clamp, see above).
    std::int64_t Min = 0, Max = 0;
};

using TPropValue =
    std::variant<std::monostate, std::int64_t, bool, double, std::string, std::vector<std::string>>;

// A bad property path or value; the message names the path.
class EPropertyError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

// Every leaf path, in table order.
const std::vector<TPropInfo>& LabelProperties();
// nullptr when Path is not a leaf property.
const TPropInfo* FindLabelProperty(std::string_view Path);
// True for the intermediate objects: "Effect", "Effect.FontEffect", "Effect.FontEffect.Shadow", "Font", ...
bool IsLabelPropertyPrefix(std::string_view Path);
// The direct children of Prefix ("" gives the top level), leaves and objects alike, in table order.
std::vector<std::string> LabelPropertyNames(std::string_view Prefix);

TPropValue GetLabelProperty(const TAALabelEngine& Label, std::string_view Path);
void SetLabelProperty(TAALabelEngine& Label, std::string_view Path, const TPropValue& Value);
// The picture properties ("Effect.BackGround", "Effect.FontEffect.Texture.Picture") as pictures: read,
// share, or decode from a picture file's bytes held in memory (a document's own copy) with the same
// decoders and memory budget as a file; empty Data clears. EPropertyError for other paths.
const TPicture& GetLabelPicture(const TAALabelEngine& Label, std::string_view Path);
void SetLabelPicture(TAALabelEngine& Label, std::string_view Path, const TPicture& Picture);
void SetLabelPictureData(TAALabelEngine& Label, std::string_view Path, std::vector<std::uint8_t> Data,
                         const std::string& Name);
// The command line's form: the value as typed (a picture property takes a file name).
void SetLabelPropertyFromText(TAALabelEngine& Label, std::string_view Path, std::string_view Text);

// Colour text as the command line and the scripts write it: "#RGB", "#RRGGBB", a decimal, 0x or $
// number, a CSS/SVG colour name (red, steelblue, ...) or a name of the property vocabulary (clRed,
// clWindow, ...). Throws EPropertyError naming What on anything else.
TColor ParseColor(std::string_view Text, std::string_view What);
