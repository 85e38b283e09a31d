// Presets applied through the property table, so that a preset file speaks the vocabulary of --set.
#include "render/AAEngine/PresetLook.h"

#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/DesignState.h"
#include "render/AAEngine/LabelProperties.h"
#include "render/AAEngine/PreviewSettings.h"
#include "render/AAEngine/ScaledPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
// The face, the size and the character set are the user's unless a preset names them.
bool KeptUnlessNamed(std::string_view Path) {
    return Path == "Font.Name" || Path == "Font.Height" || Path == "Font.Charset";
}

// The baseline that both ApplyPreset and PresetOfLabel work against. It is captured from a
// temporary label on the first call and kept for the rest of the run, so resetting and comparing
// use the same values.
const TDesignState& StartupDesign() {
    static const TDesignState State = [] {
        TAALabelEngine L;
        L.BeginUpdate();
        ApplyStartupLook(L);
        return TDesignState::Capture(L);
    }();
    return State;
}

// Writes the values in the preset's order, so a path listed twice ends with its last value. A bad
// entry throws with the earlier ones already written; callers therefore run it inside a
// transaction or on a scratch label.
void WriteValues(TAALabelEngine& Label, const TPreset& Preset) {
    for (const auto& [Path, Value] : Preset.Properties) {
        const TPropInfo* Info = FindLabelProperty(Path);
        // This call throws for a path the table does not know, which is why Info can be
        // dereferenced further down.
        if (!Info) SetLabelPropertyFromText(Label, Path, Value); // the table's own message for the path
        if (!IsPresetPath(Path))
            throw EPropertyError(Path + ": a preset sets the look (Font.*, Effect.*), not " + Path);
        if (Info->Kind != TPropKind::pkPicture) {
            SetLabelPropertyFromText(Label, Path, Value);
            continue;
        }
        if (IsDataUri(Value)) {
            try {
                SetLabelPictureData(Label, Path, DecodeDataUri(Value), Preset.Name + " picture");
            } catch (const EPresetError& E) {
                // Decoding errors do not name the property, so they are rethrown as EPropertyError
                // with the path in front.
                throw EPropertyError(Path + ": " + E.what());
            }
        } else if (!Value.empty() && Value.front() != '/') {
            // A relative file name counts from the preset's own folder: "wood.png" in a preset
            // from /a/b is loaded as /a/b/wood.png.
            SetLabelPropertyFromText(Label, Path, Preset.Folder + "/" + Value);
        } else {
            // Absolute paths go through as written, and an empty value clears the picture.
            SetLabelPropertyFromText(Label, Path, Value);
        }
    }
}
} // namespace

bool IsPresetPath(std::string_view Path) {
    if (Path == "Font.Size") return true;
    const auto& Values = TDesignState::ValuePaths();
    const auto& Pictures = TDesignState::PicturePaths();
    return std::find(Values.begin(), Values.end(), Path) != Values.end() ||
           std::find(Pictures.begin(), Pictures.end(), Path) != Pictures.end();
}

void ApplyPreset(TAALabelEngine& Label, const TPreset& Preset) {
    const TDesignState& Start = StartupDesign();
    TDesignState::Transaction(Label, [&] {
        // The reset must come before WriteValues, or settings of the previous preset that this one
        // does not name would stay.
        for (const std::string& Path : TDesignState::ValuePaths())
            if (!KeptUnlessNamed(Path)) SetLabelProperty(Label, Path, Start.Value(Path));
        for (const std::string& Path : TDesignState::PicturePaths()) {
            // P stays empty when the start-up look has no picture here, and setting it then clears
            // the label's.
            TPicture P;
            if (Start.Picture(Path)) P.SetGraphic(Start.Picture(Path));
            SetLabelPicture(Label, Path, P);
        }
        WriteValues(Label, Preset);
    });
}

void CheckPreset(const TPreset& Preset) {
    TAALabelEngine Scratch;
    Scratch.BeginUpdate(); // never rendered
    // Once this returns, every path is known to the table, so the lookups below cannot give
    // nullptr.
    WriteValues(Scratch, Preset);
    for (const auto& [Path, Value] : Preset.Properties) {
        const TPropInfo* Info = FindLabelProperty(Path);
        if (Info->Kind != TPropKind::pkInteger) continue;
        // The table's setters do not clamp, so the range needs its own test. It compares the value
        // read back from the label, not the text.
        const TPropValue Read = GetLabelProperty(Scratch, Path);
        const auto* Got = std::get_if<std::int64_t>(&Read);
        if (Got && (*Got < Info->Min || *Got > Info->Max))
            throw EPropertyError(Path + ": " + Value + " is outside " + std::to_string(Info->Min) + ".." +
                                 std::to_string(Info->Max));
    }
}

std::vector<TPreset> LoadPresets(const std::function<void(const std::string&)>& Report,
                                 const std::string& BuiltInFolder, const std::string& UserFolder) {
    std::vector<TPreset> Presets;
    auto Load = [&](const std::string& Folder, bool BuiltIn) {
        for (const std::string& File : PresetFilesIn(Folder)) {
            try {
                TPreset P = ReadPresetFile(File);
                P.BuiltIn = BuiltIn;
                // The throw lands in the catch below like any read or check error, so one bad file
                // is reported and the loop goes on. Built-in presets are loaded first and thus
                // keep their names.
                if (FindPreset(Presets, P.Name))
                    throw EPresetError("the name \"" + P.Name + "\" is taken by another preset");
                CheckPreset(P);
                Presets.push_back(std::move(P));
            } catch (const std::exception& E) {
                if (Report) Report("preset " + File + " skipped: " + E.what());
            }
        }
    };
    Load(BuiltInFolder, true);
    // Loading the same folder twice would report each preset already loaded as a duplicate of
    // itself.
    if (UserFolder != BuiltInFolder) Load(UserFolder, false);
    return Presets;
}

// The result points into Presets and is valid only while that vector is neither changed nor
// destroyed. An empty NameZh is skipped, so an empty Name cannot match it.
const TPreset* FindPreset(const std::vector<TPreset>& Presets, std::string_view Name) {
    for (const TPreset& P : Presets)
        if (SamePresetName(P.Name, Name) || (!P.NameZh.empty() && P.NameZh == Name)) return &P;
    return nullptr;
}

TPreset PresetOfLabel(const TAALabelEngine& Label, const std::string& Name) {
    TPreset P;
    P.Name = Name;
    const TDesignState Now = TDesignState::Capture(Label);
    const TDesignState& Start = StartupDesign();
    // Written even when it equals the start-up face; the loop below skips it together with the
    // height and character set.
    P.Properties.emplace_back("Font.Name", Label.Font().Name);
    for (const std::string& Path : TDesignState::ValuePaths()) {
        if (KeptUnlessNamed(Path) || Now.Value(Path) == Start.Value(Path)) continue;
        const TPropValue& V = Now.Value(Path);
        std::string Text;
        if (const auto* I = std::get_if<std::int64_t>(&V)) {
            const TPropInfo* Info = FindLabelProperty(Path);
            // TColor keeps red in the lowest byte, so 0x0080FF becomes "#FF8000". Values outside
            // 0..0xFFFFFF, such as system colours, have no such form and are written as plain
            // numbers.
            if (Info->Kind == TPropKind::pkColor && *I >= 0 && *I <= 0xFFFFFF) {
                static const char Hex[] = "0123456789ABCDEF";
                const int R = int(*I & 0xFF), G = int((*I >> 8) & 0xFF), B = int((*I >> 16) & 0xFF);
                Text = {'#', Hex[R >> 4], Hex[R & 15], Hex[G >> 4], Hex[G & 15], Hex[B >> 4], Hex[B & 15]};
            } else {
                Text = std::to_string(*I);
            }
        } else if (const auto* B = std::get_if<bool>(&V)) {
            Text.assign(1, *B ? '1' : '0');
        } else if (const auto* S = std::get_if<std::string>(&V)) {
            Text = *S;
        } else if (const auto* L = std::get_if<std::vector<std::string>>(&V)) {
            // Joins the member names as "fsBold,fsItalic", a form the set properties accept back.
            // An empty set gives an empty text.
            for (const std::string& N : *L) {
                if (!Text.empty()) Text += ',';
                Text += N;
            }
        }
        P.Properties.emplace_back(Path, Text);
    }
    for (const std::string& Path : TDesignState::PicturePaths()) {
        const auto& G = Now.Picture(Path);
        if (G == Start.Picture(Path)) continue;
        if (!G) {
            // The empty value records that the start-up picture was removed; applying the preset
            // then clears it.
            P.Properties.emplace_back(Path, "");
            continue;
        }
        if (G->SourceData.empty())
            throw EPropertyError(Path + ": the picture has no file data to keep in a preset");
        P.Properties.emplace_back(Path, PictureDataUri(G->SourceData));
    }
    return P;
}

TBitmap24 PresetPicture(const TAALabelEngine& Label, const TPreset& Preset, int TextHeight) {
    // The preset is applied to SmallPicture's copy of the design, so Label is untouched while its
    // text and face still show unless the preset names a face.
    return SmallPicture(Label, [&](TAALabelEngine& Look) { ApplyPreset(Look, Preset); }, TextHeight);
}
