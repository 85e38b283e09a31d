// The manifest's grammar: each key of a line and what it may hold, checked before anything renders.
#include "cli/BatchManifest.h"

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/LabelProperties.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"

#include <charconv>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TJsonKind = TJsonValue::TKind;

// Supplies the "not ..." half of the readers' error messages, article included, as in "needs a
// string, not an array".
const char* KindName(const TJsonValue& V) {
    switch (V.Kind()) {
    case TJsonKind::jkNull:
        return "null";
    case TJsonKind::jkBool:
        return "a boolean";
    case TJsonKind::jkNumber:
        return "a number";
    case TJsonKind::jkString:
        return "a string";
    case TJsonKind::jkArray:
        return "an array";
    case TJsonKind::jkObject:
        return "an object";
    }
    // Reached only if Kind() holds a value outside the cases above; it keeps every path returning
    // a string.
    return "a value";
}

// Joins a manifest path to the manifest's folder: with Folder "jobs", "fu.png" becomes
// "jobs/fu.png", while "/tmp/fu.png" stays as it is. An empty path stays empty instead of becoming
// "jobs/", which the "doc" reader relies on to notice a missing name.
std::string Resolve(const std::string& Folder, const std::string& Path) {
    if (Path.empty() || Path[0] == '/' || Folder.empty() || Folder == ".") return Path;
    return Folder + "/" + Path;
}

// Returns a reference to the text held by V, so a caller that needs it after the parsed line is
// gone must copy it.
const std::string& RequireString(const TJsonValue& V, const std::string& Key) {
    if (V.Kind() != TJsonKind::jkString) throw EUsage("\"" + Key + "\" needs a string, not " + KindName(V));
    return V.String();
}

// A string as written, or a number or boolean spelled as the command line would take it.
std::string ScalarText(const TJsonValue& V, const std::string& Key) {
    switch (V.Kind()) {
    case TJsonKind::jkString:
    case TJsonKind::jkNumber:
        return V.String();
    case TJsonKind::jkBool:
        return V.Bool() ? "1" : "0";
    default:
        throw EUsage("\"" + Key + "\" needs a string, number or boolean, not " + KindName(V));
    }
}

// The parsed colour is thrown away: only the failure matters here, passed on as EUsage with its
// message kept. The options carry the text itself.
void CheckColor(const std::string& Text, const std::string& Key) {
    try {
        ParseColor(Text, Key);
    } catch (const EPropertyError& E) {
        throw EUsage(E.what());
    }
}

// The output's folder must be there and writable: a job is refused before any rendering, so that a
// typing error in one line costs nothing and leaves nothing.
void CheckOutputFolder(const std::string& Output) {
    // Only the folder is examined; whether the output file already exists plays no part in
    // accepting the line.
    const std::string Folder = FolderOf(Output);
    struct stat St {};
    if (::stat(Folder.c_str(), &St) != 0 || !S_ISDIR(St.st_mode))
        throw EUsage("the output folder \"" + Folder + "\" does not exist");
    if (::access(Folder.c_str(), W_OK) != 0) throw EUsage("the output folder \"" + Folder + "\" is not writable");
}

using TKeyReader = std::function<void(const TJsonValue&, TRenderOptions&, const std::string& Folder)>;
// Read both validates the value and stores it in the options, throwing EUsage on a bad one. It
// sees a single key, so rules between keys belong in ParseManifestLine.
struct TManifestKey {
    const char* Name;
    TKeyReader Read;
};

// One row a key; a render option becomes a manifest key by a row here.
const std::vector<TManifestKey>& ManifestKeys() {
    // Built on the first call and kept for the whole run, so pointers to its rows stay valid.
    static const std::vector<TManifestKey> Keys = {
        {"text", [](const TJsonValue& V, TRenderOptions& O, const std::string&) { O.Text = RequireString(V, "text"); }},
        {"doc",
         [](const TJsonValue& V, TRenderOptions& O, const std::string& F) {
             O.Document = Resolve(F, RequireString(V, "doc"));
             // Tested after Resolve, which leaves an empty name empty.
             if (O.Document.empty()) throw EUsage("\"doc\" needs a file name");
         }},
        {"output",
         [](const TJsonValue& V, TRenderOptions& O, const std::string& F) {
             const std::string& Out = RequireString(V, "output");
             if (Out.empty()) throw EUsage("\"output\" needs a file name");
             O.Output = Resolve(F, Out);
         }},
        {"font", [](const TJsonValue& V, TRenderOptions& O, const std::string&) { O.FontName = RequireString(V, "font"); }},
        {"size",
         [](const TJsonValue& V, TRenderOptions& O, const std::string&) {
             int Size = 0;
             const auto R = std::from_chars(V.String().data(), V.String().data() + V.String().size(), Size);
             // The number's text must be used up to its end: 12.5 stops at the point and is
             // refused, 99999999999 overflows int and sets R.ec, and 40000 parses but fails the
             // range. A quoted "12" would parse too, so the kind is tested as well.
             if (V.Kind() != TJsonKind::jkNumber || R.ec != std::errc() || R.ptr != V.String().data() + V.String().size() ||
                 Size < 1 || Size > 32767)
                 throw EUsage("\"size\" needs a whole number from 1 to 32767, not " +
                              (V.Kind() == TJsonKind::jkNumber ? V.String() : std::string(KindName(V))));
             O.Size = Size;
         }},
        {"color",
         [](const TJsonValue& V, TRenderOptions& O, const std::string&) {
             // Stored before it is checked; a throw discards the whole options object, so a bad
             // colour goes no further.
             O.Color = ScalarText(V, "color");
             CheckColor(*O.Color, "color");
         }},
        {"background",
         [](const TJsonValue& V, TRenderOptions& O, const std::string&) {
             O.Background = ScalarText(V, "background");
             CheckColor(*O.Background, "background");
         }},
        {"preset",
         [](const TJsonValue& V, TRenderOptions& O, const std::string&) {
             O.Preset = ScalarText(V, "preset");
             OfferedPreset(*O.Preset);
         }},
        {"alpha",
         [](const TJsonValue& V, TRenderOptions& O, const std::string&) {
             if (V.Kind() != TJsonKind::jkBool) throw EUsage("\"alpha\" needs true or false, not " + std::string(KindName(V)));
             O.Alpha = V.Bool();
         }},
        {"set",
         [](const TJsonValue& V, TRenderOptions& O, const std::string& F) {
             if (V.Kind() != TJsonKind::jkObject)
                 throw EUsage("\"set\" needs an object of PATH: VALUE, not " + std::string(KindName(V)));
             // Each value is tried on a label of its own, so that a bad one is found before rendering.
             TAALabelEngine Trial;
             // The values are applied to the same trial label one after another, so each is tried
             // with the earlier ones already in place. Settings keeps that order.
             for (const auto& [Path, Value] : V.Members()) {
                 const TPropInfo* Info = FindLabelProperty(Path);
                 // Caption is accepted although the property lookup may not find it, which is why
                 // Info can be null below.
                 if (!Info && Path != "Caption") throw EUsage("\"set\": no property \"" + Path + "\" (see render --list-properties)");
                 std::string Text = ScalarText(Value, "set." + Path);
                 if (Info && Info->Kind == TPropKind::pkPicture) {
                     // A picture's path is only resolved, not tried on the label, so a missing
                     // picture file goes unnoticed at this point.
                     Text = Resolve(F, Text);
                 } else {
                     try {
                         SetLabelPropertyFromText(Trial, Path, Text);
                     } catch (const EPropertyError& E) {
                         throw EUsage(std::string("\"set\": ") + E.what());
                     }
                 }
                 // Keeps the text, not a typed value: true is stored as "1".
                 O.Settings.push_back({Path, Text});
             }
         }},
    };
    return Keys;
}

// Read from the table, so a new row appears in the unknown-key message without a change here.
std::string KeyList() {
    std::string R;
    for (const TManifestKey& K : ManifestKeys())
        R += (R.empty() ? "" : ", ") + std::string(K.Name);
    return R;
}

} // namespace

// Each key goes to its row's reader in turn; the checks that compare keys wait until all are read,
// since a line may give them in any order.
TRenderOptions ParseManifestLine(std::string_view Line, const std::string& Folder) {
    TJsonValue Object;
    try {
        Object = ParseJson(Line);
    } catch (const EJsonError& E) {
        // One line of the manifest is one JSON text: its own line number is the manifest's.
        std::string Why = E.what();
        // The prefix is 8 characters long and is cut only when the message starts with it.
        if (Why.rfind("line 1, ", 0) == 0) Why.erase(0, 8);
        throw EUsage("not JSON: " + Why);
    }
    if (Object.Kind() != TJsonKind::jkObject) throw EUsage(std::string("a line holds one JSON object, not ") + KindName(Object));
    TRenderOptions O;
    // Records that the key was given, not what it holds: "text": "" still counts as text.
    bool HaveText = false;
    for (const auto& [Key, Value] : Object.Members()) {
        const TManifestKey* Found = nullptr;
        for (const TManifestKey& K : ManifestKeys())
            if (Key == K.Name) Found = &K;
        if (!Found) throw EUsage("unknown key \"" + Key + "\" (the keys: " + KeyList() + ")");
        Found->Read(Value, O, Folder);
        HaveText = HaveText || Key == "text";
    }
    // The reader refuses an empty name, so an empty Output here means the key was absent.
    if (O.Output.empty()) throw EUsage("no \"output\": each line names its output file");
    if (!HaveText && O.Document.empty()) throw EUsage("no \"text\" (or \"doc\") to draw");
    if (HaveText && !O.Document.empty()) throw EUsage("\"doc\" takes its text from the document; give \"text\" or \"doc\"");
    CheckRenderOptions(O, HaveText);
    CheckOutputFolder(O.Output);
    return O;
}

TShard ParseShard(const std::string& Text) {
    const std::size_t Slash = Text.find('/');
    TShard S;
    auto Whole = [](std::string_view T, int& V) {
        const auto R = std::from_chars(T.data(), T.data() + T.size(), V);
        return !T.empty() && R.ec == std::errc() && R.ptr == T.data() + T.size();
    };
    // The missing slash is tested first, as the substr calls need a real position. Count must be
    // at least 1 because TShard::Takes uses it as a divisor.
    if (Slash == std::string::npos || !Whole(std::string_view(Text).substr(0, Slash), S.Index) ||
        !Whole(std::string_view(Text).substr(Slash + 1), S.Count) || S.Count < 1 || S.Index < 1 || S.Index > S.Count)
        throw EUsage("--shard needs K/N with 1 <= K <= N (this machine's share of N), not '" + Text + "'");
    return S;
}
