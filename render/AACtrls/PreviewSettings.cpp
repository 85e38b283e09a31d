/*
 * Puts a label into a fixed starting look by changing a copy of its font, setting that back whole,
 * and then setting colour, effect and caption.
 */
#include "render/AACtrls/PreviewSettings.h"

#include "render/AACtrls/AALabel.h"

void ApplyPreviewFormSettings(TAALabel& Label) {
    TFont Font = Label.Font();
    Font.Name = "MS Sans Serif";
    Font.Height = -133;
    Font.Charset = GB2312_CHARSET;
    Font.Color = clWindowText;
    Label.SetFont(Font);
    // While this flag is on, AdoptParentFont may replace the font just set.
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
