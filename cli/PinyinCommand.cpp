// The pinyin command: the reading of a Chinese text by words, from the application scripts (the same
// reading the pronunciation panel shows), on one line.
#include "cli/CliScriptHost.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the scripts read at once (pinyin_simple.MAX_TEXT); longer texts are refused before the
// interpreter starts.
constexpr std::size_t MaxCharacters = 10000;

struct TPinyinArgs {
    std::string Text;
    bool Numbers = false;
};

TPinyinArgs ParsePinyin(const std::vector<std::string>& Args) {
    TPinyinArgs P;
    bool HaveText = false;
    TArgReader R(Args, "pinyin");
    while (R.Next()) {
        if (!R.Positional()) {
            if (R.Name() != "--numbers") R.Unknown();
            P.Numbers = true;
            continue;
        }
        // Several words are one text, as the shell split it.
        if (HaveText) P.Text.push_back(' ');
        P.Text.append(R.Name());
        HaveText = true;
    }
    if (!HaveText) throw EUsage("pinyin needs a TEXT");
    if (!IsValidUtf8(P.Text)) throw EUsage("the TEXT of pinyin is not valid UTF-8");
    std::size_t Characters = 0;
    for (const char C : P.Text)
        Characters += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    if (Characters > MaxCharacters)
        throw EUsage("pinyin reads at most " + std::to_string(MaxCharacters) + " characters of TEXT");
    return P;
}

} // namespace

int RunPinyinCommand(const std::vector<std::string>& Args) {
    const TPinyinArgs P = ParsePinyin(Args);
    std::string Line;
    if (P.Text.find_first_not_of(" \t") == std::string::npos) {
        Line = P.Text; // nothing to read: printed as it is, like any text without Chinese
    } else {
        TCliScriptEvents Events;
        std::unique_ptr<TScriptHost> Host = StartCliScriptHost(Events);
        Line = Host->Import("pinyin_simple").CallMethod("reading", {P.Text, P.Numbers}).ToValue().ToText();
        Host->Finalize();
    }
    Line.push_back('\n');
    std::fwrite(Line.data(), 1, Line.size(), stdout);
    return 0;
}
