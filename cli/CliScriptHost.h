// The interpreter for the headless commands that need the application scripts (translate, render
// --doc): started on the program folder's Libs, quiet, with the script console kept for a failure.
#pragma once

#include "scripting/ScriptHost.h"

#include <memory>
#include <string>
#include <vector>

class TCliScriptEvents : public TScriptHostEvents {
public:
    // Kept for a failure; a line the scripts address to the user ("glyphora: ...", such as the cache
    // folder's fallback warning) goes to the terminal at once.
    void ConsoleLine(const std::string& Line) override;
    // The first run builds the character data, which takes a while: say so once.
    void ShowProgress(const QString& Text, int Percent) override;

    std::vector<std::string> Lines;

private:
    bool FAnnounced = false;
};

// Starts the interpreter on the program's folder (GLYPHORA_PROGRAM_FOLDER when set) and routes the
// scripts' progress reports to Events.
std::unique_ptr<TScriptHost> StartCliScriptHost(TCliScriptEvents& Events);
