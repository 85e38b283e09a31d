// A small strict JSON reader and the quoting a writer needs (RFC 8259): no comments, no trailing
// commas, no duplicate keys, valid UTF-8 and escapes only. Files the program reads that people
// also edit (presets, job lists) are refused on the first fault with its line and column, rather
// than half understood. No toolkit.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EJsonError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

class TJsonValue {
public:
    enum class TKind { jkNull, jkBool, jkNumber, jkString, jkArray, jkObject };

    TKind Kind() const { return FKind; }
    bool IsString() const { return FKind == TKind::jkString; }
    bool IsObject() const { return FKind == TKind::jkObject; }
    bool Bool() const { return FBool; }
    // A number as written in the file ("12", "-0.5"), so integers keep every digit.
    const std::string& NumberText() const { return FText; }
    const std::string& String() const { return FText; }
    const std::vector<TJsonValue>& Items() const { return FItems; }
    // Members in file order.
    const std::vector<std::pair<std::string, TJsonValue>>& Members() const { return FMembers; }
    // nullptr when the object has no member Key (or this is no object).
    const TJsonValue* Find(std::string_view Key) const;

private:
    friend class TJsonParser;
    TKind FKind = TKind::jkNull;
    bool FBool = false;
    std::string FText;
    std::vector<TJsonValue> FItems;
    std::vector<std::pair<std::string, TJsonValue>> FMembers;
};

// Reads one JSON text (surrounding white space allowed). EJsonError names the line and column.
TJsonValue ParseJson(std::string_view Text);

// Text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view Text);
