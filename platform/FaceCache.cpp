/*
 * Remembers font matches in a tab-separated text file and trusts that file only while the
 * environment and each watched path still look as they did when recorded. The lookups and stores
 * take the lock and then call Load, which reads the file at most once per object. Load, Watch and
 * Save take no lock themselves, so their caller must hold it. When the file was rejected, the
 * first store builds a new watch list through Watch. Each store that is accepted rewrites the
 * whole file, so the maps in memory are the source of what is on disk.
 */
#include "platform/FaceCache.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Together with fontconfig's version number this forms the first line, which Load compares
// exactly. Changing the layout of the records calls for a different text here, so that files in
// the older layout are dropped.
constexpr const char* Magic = "glyphora-fontconfig-answers 1";
constexpr std::size_t MaxFileBytes = 4 << 20;

// Fields are written without escaping, so a tab or line break inside one would be read back as a
// different record.
bool Plain(const std::string& Field) {
    return Field.find_first_of("\t\n\r") == std::string::npos;
}

// A relative or empty value counts as unset. For an empty string V[0] is the terminating zero, so
// the test needs no length check.
std::string EnvOr(const char* Name, const std::string& Fallback) {
    const char* V = std::getenv(Name);
    return V && V[0] == '/' ? std::string(V) : Fallback;
}

// Empty fields are kept and the result has at least one element, which lets Load read F[0] even
// for a blank line. A line ending in a tab gets an empty last field.
std::vector<std::string> Split(const std::string& Line) {
    std::vector<std::string> Fields;
    std::size_t At = 0;
    for (;;) {
        const std::size_t Tab = Line.find('\t', At);
        Fields.push_back(Line.substr(At, Tab == std::string::npos ? std::string::npos : Tab - At));
        if (Tab == std::string::npos) return Fields;
        At = Tab + 1;
    }
}

// Accepts a whole decimal number within a million either side of zero; "12x" fails because strtol
// stops at the x. Value is left untouched on failure.
bool ParseInt(const std::string& Text, int& Value) {
    if (Text.empty() || Text.size() > 10) return false;
    char* End = nullptr;
    errno = 0;
    const long V = std::strtol(Text.c_str(), &End, 10);
    if (errno || *End || V < -1000000 || V > 1000000) return false;
    Value = int(V);
    return true;
}

} // namespace

// Returns an empty name when neither variable holds an absolute path, and an empty name turns
// storing off. The order of Aliases matters, as it changes the hash.
std::string TFaceCache::FileFor(const std::vector<std::string>& Aliases) {
    const char* Home = std::getenv("HOME");
    const std::string Base = EnvOr("XDG_CACHE_HOME", Home && Home[0] == '/' ? std::string(Home) + "/.cache" : "");
    if (Base.empty()) return {};
    std::uint32_t Hash = 2166136261u; // FNV-1a of the alias files' places, each ended by a zero byte
    for (const std::string& Path : Aliases) {
        for (const char C : Path)
            Hash = (Hash ^ std::uint8_t(C)) * 16777619u;
        // Xor with zero changes nothing, so only the multiplication is left. The terminator keeps
        // the lists "ab", "c" and "a", "bc" from hashing the same bytes.
        Hash *= 16777619u; // the zero byte
    }
    char Name[40];
    std::snprintf(Name, sizeof Name, "fontconfig-answers-%08x", Hash);
    return Base + "/glyphora/" + Name;
}

TFaceCache::TFaceCache(std::string File) : FFile(std::move(File)) {}

// The unit separator keeps the parts apart and, unlike a tab, passes Plain. Family "Sans" without
// a language, weight 80 and upright becomes the four parts Sans, nothing, 80 and r.
std::string TFaceCache::KeyOf(const std::string& Family, const char* Lang, int FcWeight, bool Italic) {
    return Family + '\x1f' + (Lang ? Lang : "") + '\x1f' + std::to_string(FcWeight) + '\x1f' + (Italic ? "i" : "r");
}

// A dash means the path is known to be missing, a state that can match again later. A question
// mark means its state could not be learned, and Load rejects a file holding one. The change time
// also shows a file whose modification time was set back.
std::string TFaceCache::Stamp(const std::string& Path) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0) return errno == ENOENT || errno == ENOTDIR ? "-" : "?";
    std::ostringstream S;
    S << St.st_ctim.tv_sec << '.' << St.st_ctim.tv_nsec << ' ' << St.st_mtim.tv_sec << '.' << St.st_mtim.tv_nsec << ' '
      << St.st_size << ' ' << St.st_ino << ' ' << St.st_dev;
    return S.str();
}

// The order of the names is part of the file format, since Load compares the entries by position.
std::vector<std::string> TFaceCache::Environment() {
    // What fontconfig reads: its own variables, the locale (the default languages) and the places
    // its configuration names by prefix.
    static constexpr const char* Names[] = {
        "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",         "LC_ALL",
        "LC_CTYPE",        "LC_MESSAGES",     "LANG",               "LANGUAGE",        "HOME",
        "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME",     "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
    };
    std::vector<std::string> Env;
    for (const char* Name : Names) {
        const char* V = std::getenv(Name);
        // An unset variable is recorded without the equals sign, so it differs from one set to an
        // empty value: "LANG" against "LANG=".
        Env.push_back(V ? std::string(Name) + "=" + V : std::string(Name));
    }
    return Env;
}

// Everything is parsed into locals and moved to the members only after the last check, so an early
// return leaves the maps empty and FValid false.
void TFaceCache::Load() {
    if (FLoaded) return;
    // Set before reading, so that a failed attempt is not repeated at each lookup.
    FLoaded = true;
    if (FFile.empty()) return;
    std::string Text;
    try {
        Text = ReadRegularFileText(FFile, MaxFileBytes, "font answers");
    } catch (const std::exception&) {
        return; // missing, not a file or too large: ignored like a damaged one
    }

    std::istringstream In(Text);
    std::string Line;
    if (!std::getline(In, Line) || Line != std::string(Magic) + " " + std::to_string(FcGetVersion())) return;
    const std::vector<std::string> Env = Environment();
    std::size_t EnvSeen = 0;
    std::map<std::string, std::string> Watched;
    std::map<std::string, TFaceAnswer> Faces;
    std::map<std::string, bool> Known;
    while (std::getline(In, Line)) {
        const std::vector<std::string> F = Split(Line);
        if (F[0] == "env" && F.size() == 2) {
            if (EnvSeen >= Env.size() || Env[EnvSeen] != F[1]) return;
            ++EnvSeen;
        } else if (F[0] == "watch" && F.size() == 3) {
            Watched[F[1]] = F[2];
        } else if (F[0] == "face" && F.size() == 6) {
            TFaceAnswer A;
            A.File = F[2];
            if (!ParseInt(F[3], A.Index) || !ParseInt(F[4], A.Weight) || !ParseInt(F[5], A.Slant)) return;
            Faces[F[1]] = A;
        } else if (F[0] == "known" && F.size() == 3 && (F[2] == "0" || F[2] == "1")) {
            Known[F[1]] = F[2] == "1";
        } else {
            // One unknown or malformed record discards the whole file, because the records around
            // it can no longer be relied on.
            return;
        }
    }
    // Too few environment lines, as in a file cut short, or no watched path at all would leave the
    // answers without their conditions.
    if (EnvSeen != Env.size() || Watched.empty()) return;
    // A question mark is refused even if the path gives one again: two failures to look do not
    // show that nothing changed.
    for (const auto& [Path, Was] : Watched)
        if (Was == "?" || Stamp(Path) != Was) return;
    FWatched = std::move(Watched);
    FFaces = std::move(Faces);
    FKnown = std::move(Known);
    FValid = true;
}

bool TFaceCache::Usable() {
    std::lock_guard<std::mutex> Guard(FLock);
    Load();
    return FValid;
}

// Returns a copy, so the result stays valid after the lock is released and a later store changes
// the map.
std::optional<TFaceAnswer> TFaceCache::Face(const std::string& Key) {
    std::lock_guard<std::mutex> Guard(FLock);
    Load();
    if (!FValid) return std::nullopt;
    const auto It = FFaces.find(Key);
    if (It == FFaces.end()) return std::nullopt;
    return It->second;
}

// An empty result means nothing is stored for the family; a stored false means that fontconfig was
// asked and did not know it.
std::optional<bool> TFaceCache::Known(const std::string& Family) {
    std::lock_guard<std::mutex> Guard(FLock);
    Load();
    if (!FValid) return std::nullopt;
    const auto It = FKnown.find(Family);
    if (It == FKnown.end()) return std::nullopt;
    return It->second;
}

// Starts over: answers held so far go, since they belonged to the old list. A path reached twice
// keeps its first stamp, because emplace does not overwrite.
void TFaceCache::Watch(FcConfig* Config, const std::vector<std::string>& Also) {
    FWatched.clear();
    FFaces.clear();
    FKnown.clear();
    auto Add = [&](const std::string& Path) {
        if (!Path.empty()) FWatched.emplace(Path, Stamp(Path));
    };
    // The strings belong to fontconfig, so each is copied; FcStrListDone then releases the list
    // itself.
    auto AddList = [&](FcStrList* List, bool WithFolder) {
        if (!List) return;
        while (FcChar8* Item = FcStrListNext(List)) {
            const std::string Path = reinterpret_cast<const char*>(Item);
            Add(Path);
            if (WithFolder) Add(FolderOf(Path));
        }
        FcStrListDone(List);
    };
    AddList(FcConfigGetConfigFiles(Config), true);
    AddList(FcConfigGetConfigDirs(Config), false);
    AddList(FcConfigGetFontDirs(Config), false);
    for (const std::string& Path : Also)
        Add(Path);
    // The user's places, watched while they do not exist, so that creating one counts.
    const char* HomeVar = std::getenv("HOME");
    const std::string Home = HomeVar && HomeVar[0] == '/' ? HomeVar : "";
    const std::string ConfigHome = EnvOr("XDG_CONFIG_HOME", Home.empty() ? "" : Home + "/.config");
    const std::string DataHome = EnvOr("XDG_DATA_HOME", Home.empty() ? "" : Home + "/.local/share");
    if (!ConfigHome.empty()) {
        Add(ConfigHome + "/fontconfig");
        Add(ConfigHome + "/fontconfig/fonts.conf");
        Add(ConfigHome + "/fontconfig/conf.d");
    }
    if (!DataHome.empty()) Add(DataHome + "/fonts");
    if (!Home.empty()) {
        Add(Home + "/.fonts.conf");
        Add(Home + "/.fonts.conf.d");
        Add(Home + "/.fonts");
    }
    // From here on lookups are served from memory, and later stores add to this list instead of
    // building it again.
    FValid = true;
}

// An answer that cannot be written on one line is dropped silently. Load has to come before the
// FValid test: without it a good file from an earlier run would be taken for a rejected one and
// overwritten.
void TFaceCache::StoreFace(const std::string& Key, const TFaceAnswer& Answer, FcConfig* Config,
                           const std::vector<std::string>& Also) {
    if (!Plain(Key) || !Plain(Answer.File)) return;
    std::lock_guard<std::mutex> Guard(FLock);
    Load();
    if (FFile.empty()) return;
    if (!FValid) Watch(Config, Also);
    // Several answers can name the same font file, for instance different faces of a collection;
    // the stamp taken first stays.
    FWatched.emplace(Answer.File, Stamp(Answer.File));
    FFaces[Key] = Answer;
    Save();
}

void TFaceCache::StoreKnown(const std::string& Family, bool IsKnown, FcConfig* Config,
                            const std::vector<std::string>& Also) {
    if (!Plain(Family)) return;
    std::lock_guard<std::mutex> Guard(FLock);
    Load();
    if (FFile.empty()) return;
    if (!FValid) Watch(Config, Also);
    FKnown[Family] = IsKnown;
    Save();
}

// Writes the environment in the order Load expects. Keys, families and font file names were
// checked by the stores, so only the variables and watched paths are tested here.
void TFaceCache::Save() {
    const std::vector<std::string> Env = Environment();
    std::string Text = std::string(Magic) + " " + std::to_string(FcGetVersion()) + "\n";
    for (const std::string& E : Env) {
        if (!Plain(E)) return; // a variable no line can hold: nothing is kept
        Text += "env\t" + E + "\n";
    }
    for (const auto& [Path, Was] : FWatched) {
        if (!Plain(Path)) return;
        Text += "watch\t" + Path + "\t" + Was + "\n";
    }
    for (const auto& [Key, A] : FFaces)
        Text += "face\t" + Key + "\t" + A.File + "\t" + std::to_string(A.Index) + "\t" + std::to_string(A.Weight) +
                "\t" + std::to_string(A.Slant) + "\n";
    for (const auto& [Family, IsKnown] : FKnown)
        Text += "known\t" + Family + "\t" + (IsKnown ? "1" : "0") + "\n";
    // A cache that cannot be written (a read-only home, a full disk) costs the next run its time only.
    try {
        // Creates the cache folder first and then the program's folder inside it. The results are
        // ignored because the folders usually exist already.
        const std::string Dir = FolderOf(FFile);
        ::mkdir(FolderOf(Dir).c_str(), 0700);
        ::mkdir(Dir.c_str(), 0700);
        WriteFileAtomically(FFile, Text);
    } catch (...) {
    }
}
