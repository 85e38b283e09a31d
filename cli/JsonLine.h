// A strict reader of one JSON text (RFC 8259), for the lines of a batch manifest: objects, arrays,
// strings (escapes and surrogate pairs decoded to UTF-8), numbers (kept as written), true, false and
// null. Anything else (comments, trailing commas, single quotes, bare words, invalid UTF-8, control
// characters in strings, duplicate keys, nesting past 64) is an error naming the column.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EJsonError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

struct TJsonValue {
    enum TKind { jkNull, jkBool, jkNumber, jkString, jkArray, jkObject };
    TKind Kind = jkNull;
    bool Bool = false;
    std::string Text; // a string's characters, or a number as written
    std::vector<TJsonValue> Items;
    std::vector<std::pair<std::string, TJsonValue>> Members; // in the order written

    const char* KindName() const;
};

// The one value of Text (surrounding white space allowed); EJsonError("column N: ...") otherwise.
TJsonValue ParseJson(std::string_view Text);
