// The preview label's look: the form settings of the main window's label, and the start-up look that
// the designer's scripts put on it (scripts/Libs/startup_look.txt, the one definition). The designer's
// AALabel1 and the headless render command both start from them, so they draw alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TAALabelEngine;

// Caption "?", "MS Sans Serif" 133 pixels high in the GB2312 character set and the window-text
// colour, own colour (window colour) and font, high quality, shadow blur 88 offset (8, 1), stretched
// texture mode, auto-size on.
void ApplyPreviewFormSettings(TAALabelEngine& Label);

// The start-up look as (path, value) pairs in the vocabulary of the property table, in file order.
const std::vector<std::pair<std::string, std::string>>& StartupLook();

// The form settings, then the start-up look: what the designer shows before the user changes anything.
void ApplyStartupLook(TAALabelEngine& Label);
