// The translate command: the English word's symbols from the application scripts' dictionary, one a
// line: the Chinese text, its pinyin with tone marks and its meaning, separated by tabs.
#include "cli/CliScriptHost.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ParseTranslate(const std::vector<std::string>& Args) {
    std::string Word;
    bool HaveWord = false;
    TArgReader R(Args, "translate");
    while (R.Next()) {
        if (!R.Positional()) R.Unknown();
        // Several words are one phrase ("good luck").
        if (HaveWord) Word.push_back(' ');
        Word.append(R.Name());
        HaveWord = true;
    }
    if (!HaveWord || Word.find_first_not_of(" \t") == std::string::npos)
        throw EUsage("translate needs an English WORD");
    if (!IsValidUtf8(Word)) throw EUsage("the WORD of translate is not valid UTF-8");
    return Word;
}

// The word as the one-line message quotes it: a long one cut at a character boundary, control
// characters shown as '?'.
std::string Shortened(const std::string& Word) {
    constexpr std::size_t Keep = 60;
    std::string Out;
    for (std::size_t I = 0; I < Word.size(); ++I) {
        const auto B = static_cast<unsigned char>(Word[I]);
        if (Out.size() >= Keep && (B & 0xC0) != 0x80) return Out + "...";
        Out.push_back(B < 0x20 || B == 0x7F ? '?' : Word[I]);
    }
    return Out;
}

} // namespace

int RunTranslateCommand(const std::vector<std::string>& Args) {
    const std::string Word = ParseTranslate(Args);
    TCliScriptEvents Events;
    std::unique_ptr<TScriptHost> Host = StartCliScriptHost(Events);
    const TScriptObject Dictionary = Host->Import("dictionary");
    const TScriptValue Rows = Dictionary.CallMethod("Translate", {Word}).ToValue();
    if (Rows.Kind() != TScriptValue::TKind::Array || Rows.AsArray().empty()) {
        std::string Message = "glyphora: no translation found for \"" + Shortened(Word) + "\"";
        const TScriptValue Near = Dictionary.CallMethod("Suggest", {Word}).ToValue();
        if (Near.Kind() == TScriptValue::TKind::Array && !Near.AsArray().empty()) {
            Message += "; did you mean ";
            for (std::size_t K = 0; K < Near.AsArray().size(); ++K)
                Message += (K ? ", \"" : "\"") + Near.AsArray()[K].ToText() + "\"";
            Message += "?";
        }
        std::fprintf(stderr, "%s\n", Message.c_str());
        Host->Finalize();
        return 1;
    }
    std::string Out;
    for (const TScriptValue& Row : Rows.AsArray()) {
        const auto& Fields = Row.AsArray();
        for (std::size_t K = 0; K < Fields.size(); ++K) {
            if (K) Out.push_back('\t');
            Out.append(Fields[K].ToText());
        }
        Out += '\n';
    }
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    Host->Finalize();
    return 0;
}
