// The preview label's look as the main window's form sets it, before the scripts change it. The
// designer's AALabel1 and the headless render command both start from it, so they draw alike.
#pragma once

class TAALabel;

// Caption "?", "MS Sans Serif" 133 pixels high in the GB2312 character set and the window-text
// colour, own colour (window colour) and font, high quality, shadow blur 88 offset (8, 1), stretched
// texture mode, auto-size on.
void ApplyPreviewFormSettings(TAALabel& Label);
