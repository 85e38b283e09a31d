// Presets on the effect label: applying a preset's look, checking a preset file against the property
// table, the list of presets the program offers, a preset made from a label's look, and the small
// pictures of the gallery.
//
// A preset is a whole look, not a change on top of the last one: applying it first puts every design
// setting back to the start-up look and then writes the preset's values, so presets never pile up.
// The text, the face and the size stay as the user has them (Caption, Font.Name, Font.Height,
// Font.Charset) unless the preset names them.
#pragma once

#include "platform/Bitmap.h"
#include "render/Presets/Preset.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TAALabelEngine;

// True for the paths a preset may name: the design's (Font.* and Effect.*, pictures included).
bool IsPresetPath(std::string_view Path);

// The preset's look on Label as one change with one render. EPropertyError names a bad path or value;
// the label then keeps the look it had.
void ApplyPreset(TAALabelEngine& Label, const TPreset& Preset);

// Every path and value of the preset written to a scratch label: EPropertyError on the first path
// that is unknown or no design path, a value the property table refuses, an integer outside the
// property's range, or a picture that cannot be read.
void CheckPreset(const TPreset& Preset);

// The built-in presets (name order of their files), then the user's. A file that cannot be read or
// checked, or a user preset with the name of one before it, is left out with one line naming the file
// and the fault given to Report.
std::vector<TPreset> LoadPresets(const std::function<void(const std::string&)>& Report,
                                 const std::string& BuiltInFolder = BuiltInPresetFolder(),
                                 const std::string& UserFolder = UserPresetFolder());
// By Name (ASCII case ignored) or by NameZh; nullptr when none is called so.
const TPreset* FindPreset(const std::vector<TPreset>& Presets, std::string_view Name);

// Label's look as a preset called Name: the face (always) and every other design value that differs
// from the start-up look, pictures carried inside the file as data: URIs. EPropertyError when a
// picture has no file data to carry (it was made in code).
TPreset PresetOfLabel(const TAALabelEngine& Label, const std::string& Name);

// The picture of Label's text in the preset's look, drawn by the engine with the font scaled to about
// TextHeight pixels (never enlarged): what the gallery's thumbnails show.
TBitmap24 PresetPicture(const TAALabelEngine& Label, const TPreset& Preset, int TextHeight);
