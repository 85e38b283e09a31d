// fontconfig's answers kept between runs. Loading fontconfig's configuration (some sixty XML files)
// costs more than drawing a small picture, and every command draws with one or two faces that the
// last run asked for already. So the face a description matched, and whether a family is known, are
// kept in $XDG_CACHE_HOME/glyphora/fontconfig-answers-* together with what they depend on:
// - the environment fontconfig reads (its own variables, the locale, the home and XDG folders);
// - every configuration file fontconfig read and the folder each lies in (so that a file added
//   beside them counts), the user's configuration places even while they do not exist, and every
//   font folder (fontconfig's own rule for noticing new fonts);
// - the matched font files themselves.
// Each is recorded with its change time, modification time, size and inode (or as missing). At the
// first use in a process all of them are looked at again (a few hundred stat calls, well under a
// millisecond); if anything differs, the whole file is ignored and fontconfig answers, and the
// answers it gives are kept afresh. A file that cannot be read or parsed is ignored the same way.
#pragma once

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TFaceAnswer {
    std::string File;
    int Index = 0;
    int Weight = 0, Slant = 0; // fontconfig's values for the matched face
    bool operator==(const TFaceAnswer&) const = default;
};

class TFaceCache {
public:
    // The file on the user's cache folder for a program whose alias files are Aliases (empty when
    // neither XDG_CACHE_HOME nor HOME is set). Each installation (and build tree) has a file of its
    // own, named by its alias files' places, because the answers depend on which aliases it loads.
    static std::string FileFor(const std::vector<std::string>& Aliases);
    // A cache on File; an empty name keeps nothing.
    explicit TFaceCache(std::string File);

    // True when the file was read and everything it depends on is as it was.
    bool Usable();
    std::optional<TFaceAnswer> Face(const std::string& Key);
    std::optional<bool> Known(const std::string& Family);

    // Keeps an answer given with Config and writes the file at once (whole, by rename). Also names
    // further files the answers depend on (the program's alias files, where they are or would be).
    void StoreFace(const std::string& Key, const TFaceAnswer& Answer, FcConfig* Config,
                   const std::vector<std::string>& Also);
    void StoreKnown(const std::string& Family, bool Known, FcConfig* Config, const std::vector<std::string>& Also);

    // The key of a description, as the rasteriser builds its pattern.
    static std::string KeyOf(const std::string& Family, const char* Lang, int FcWeight, bool Italic);

private:
    void Load();
    void Watch(FcConfig* Config, const std::vector<std::string>& Also);
    void Save();
    static std::string Stamp(const std::string& Path);
    static std::vector<std::string> Environment();

    std::mutex FLock;
    std::string FFile;
    bool FLoaded = false, FValid = false;
    std::map<std::string, std::string> FWatched; // path -> stamp
    std::map<std::string, TFaceAnswer> FFaces;
    std::map<std::string, bool> FKnown;
};
