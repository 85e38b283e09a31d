/*
 * Puts a label into its initial state in two layers: fixed settings made through the setters, then
 * path and value pairs written through the property table. The pairs are parsed from an included
 * text on first use and cached. ApplyStartupLook runs both layers in that order, so a pair
 * overrides a fixed setting of the same property.
 */
#include "render/AAEngine/PreviewSettings.h"

#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/LabelProperties.h"

#include <string_view>

namespace {
#include "StartupLook.inc"

// Dropping '\r' as well lets text with CRLF line ends parse the same.
std::string_view Trim(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t' || S.front() == '\r'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r'))
        S.remove_suffix(1);
    return S;
}
} // namespace

void ApplyPreviewFormSettings(TAALabelEngine& Label) {
    TFont Font = Label.Font();
    Font.Name = "MS Sans Serif";
    Font.Height = -133;
    Font.Charset = GB2312_CHARSET;
    Font.Color = clWindowText;
    Label.SetFont(Font);
    Label.SetParentFont(false);
    Label.SetColor(clWindow);
    Label.SetParentColor(false);
    Label.Effect().SetQuality(aqHigh);
    TAAEffect& Effect = Label.Effect().FontEffect();
    Effect.Shadow().SetBlur(88);
    Effect.Shadow().SetOffsetX(8);
    Effect.Shadow().SetOffsetY(1);
    Effect.Texture().SetMode(tmStretched);
    Label.SetAutoSize(true);
    Label.SetCaption(u"?");
}

const std::vector<std::pair<std::string, std::string>>& StartupLook() {
    static const std::vector<std::pair<std::string, std::string>> Look = [] {
        std::vector<std::pair<std::string, std::string>> L;
        std::string_view Text = StartupLookText;
        while (!Text.empty()) {
            const auto End = Text.find('\n');
            const std::string_view Line = Trim(Text.substr(0, End));
            // Without a further newline the rest becomes empty, which ends the loop after the last
            // line.
            Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
            if (Line.empty() || Line.front() == '#') continue;
            const auto Eq = Line.find('=');
            if (Eq == std::string_view::npos) continue;
            // Only the first '=' splits the line, so a value may itself contain '=' or start with
            // '#'.
            L.emplace_back(std::string(Trim(Line.substr(0, Eq))), std::string(Trim(Line.substr(Eq + 1))));
        }
        return L;
    }();
    return Look;
}

void ApplyStartupLook(TAALabelEngine& Label) {
    ApplyPreviewFormSettings(Label);
    for (const auto& [Path, Value] : StartupLook())
        SetLabelPropertyFromText(Label, Path, Value);
}
