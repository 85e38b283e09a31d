// The translate command: the English word's symbols from the application scripts' dictionary, one a
// line: the Chinese text, its pinyin with tone marks and its meaning, separated by tabs.
#include "cli/CliScriptHost.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/UserMessage.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Looks up a phrase in the scripts' dictionary and prints the rows found, or an error with
// suggestions. The arguments are parsed and checked first, so a usage error is thrown before the
// script host starts. The host then answers Translate and, only when that yields no rows, Suggest.
// Both outcomes finalize the host before returning: 0 with rows on stdout, 1 with a message on
// stderr.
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
    // HaveWord alone isn't enough: an empty or blank argument sets it, yet leaves nothing to look
    // up.
    if (!HaveWord || Word.find_first_not_of(" \t") == std::string::npos)
        throw EUsage("translate needs an English WORD");
    if (!IsValidUtf8(Word)) throw EUsage("the WORD of translate is not valid UTF-8");
    return Word;
}

} // namespace

int RunTranslateCommand(const std::vector<std::string>& Args) {
    const std::string Word = ParseTranslate(Args);
    TCliScriptEvents Events;
    std::unique_ptr<TScriptHost> Host = StartCliScriptHost(Events);
    const TScriptObject Dictionary = Host->Import("dictionary");
    const TScriptValue Rows = Dictionary.CallMethod("Translate", {Word}).ToValue();
    // A result that is no array counts as no translation, just like an empty one; the kind is
    // tested first because AsArray follows.
    if (Rows.Kind() != TScriptValue::TKind::Array || Rows.AsArray().empty()) {
        std::string Message = "glyphora: no translation found for \"" + OneLine(Word, 60) + "\"";
        const TScriptValue Near = Dictionary.CallMethod("Suggest", {Word}).ToValue();
        if (Near.Kind() == TScriptValue::TKind::Array && !Near.AsArray().empty()) {
            Message += "; did you mean ";
            // The first pass only opens a quote, later ones put a comma before it: "good", "luck".
            for (std::size_t K = 0; K < Near.AsArray().size(); ++K)
                Message += (K ? ", \"" : "\"") + OneLine(Near.AsArray()[K].ToText(), 60) + "\"";
            Message += "?";
        }
        std::fprintf(stderr, "%s\n", Message.c_str());
        Host->Finalize();
        return 1;
    }
    // Collected whole before writing, so that an exception while converting a field leaves no
    // partial list on stdout.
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
