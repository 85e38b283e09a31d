// A recursive-descent reader over the text in memory; nesting is limited so that a hostile file
// cannot exhaust the stack.
#include "platform/Json.h"
#include "platform/TextRasterizer.h"

#include <cstdint>

namespace {
// Turns JSON text into a tree of TJsonValue and, in the other direction, quotes text as a JSON
// string. ParseJson runs Document, which calls Value; Value picks a branch by the first character
// and calls itself for members and items, while String and Number read the leaves. All of them
// move one shared cursor, P, forward through the text, and any error leaves through Fail as an
// EJsonError with the position. There is no recovery, so a caller gets a complete tree or an
// exception.
constexpr int MaxDepth = 64;
} // namespace

// Holds only a view, so the text must outlive the parser. A reading method starts with P on the
// first character of its token and leaves it just past the last one.
class TJsonParser {
public:
    explicit TJsonParser(std::string_view Text) : T(Text) {}

    TJsonValue Document() {
        Space();
        TJsonValue V = Value(0);
        Space();
        // Refuses input such as "1 2", where a complete value is followed by more text.
        if (P != T.size()) Fail("unexpected text after the value");
        return V;
    }

private:
    std::string_view T;
    std::size_t P = 0;

    // The position is worked out only here, by counting from the start up to P, so P must stand at
    // the offending place when this is called. UTF-8 continuation bytes (10xxxxxx) are not
    // counted, so a two-byte letter advances the column by one.
    [[noreturn]] void Fail(const std::string& Why) const {
        int Line = 1, Column = 1;
        for (std::size_t I = 0; I < P && I < T.size(); ++I) {
            if (T[I] == '\n') {
                ++Line;
                Column = 1;
            } else if ((static_cast<unsigned char>(T[I]) & 0xC0) != 0x80) {
                ++Column;
            }
        }
        throw EJsonError("line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " + Why);
    }

    void Space() {
        while (P < T.size() && (T[P] == ' ' || T[P] == '\t' || T[P] == '\n' || T[P] == '\r'))
            ++P;
    }

    // Moves P only on a match. What follows the word is not examined: for "truex" the value is
    // read and the caller then stops at the x.
    bool Literal(std::string_view Word) {
        if (T.substr(P, Word.size()) != Word) return false;
        P += Word.size();
        return true;
    }

    TJsonValue Value(int Depth) {
        // The outermost value has depth 0, so 65 nested arrays pass and a value inside the
        // innermost one, at depth 65, fails.
        if (Depth > MaxDepth) Fail("nested too deeply");
        if (P >= T.size()) Fail("a value is expected");
        TJsonValue V;
        const char C = T[P];
        if (C == '{') {
            V.FKind = TJsonValue::TKind::jkObject;
            ++P;
            Space();
            // The empty object is handled before the loop, so a closing brace after a comma, as in
            // {"a":1,}, fails at the demand for a member name.
            if (P < T.size() && T[P] == '}') {
                ++P;
                return V;
            }
            for (;;) {
                Space();
                if (P >= T.size() || T[P] != '"') Fail("a member name in double quotes is expected");
                std::string Key = String();
                for (const auto& M : V.FMembers)
                    if (M.first == Key) Fail("the member \"" + Key + "\" appears twice");
                Space();
                if (P >= T.size() || T[P] != ':') Fail("':' is expected after a member name");
                ++P;
                Space();
                TJsonValue Member = Value(Depth + 1);
                V.FMembers.emplace_back(std::move(Key), std::move(Member));
                Space();
                if (P < T.size() && T[P] == ',') {
                    ++P;
                    continue;
                }
                if (P < T.size() && T[P] == '}') {
                    ++P;
                    return V;
                }
                Fail("',' or '}' is expected");
            }
        }
        if (C == '[') {
            V.FKind = TJsonValue::TKind::jkArray;
            ++P;
            Space();
            // As with objects, only a bracket right after the opening one ends an empty array; in
            // [1,] Value meets the bracket and fails.
            if (P < T.size() && T[P] == ']') {
                ++P;
                return V;
            }
            for (;;) {
                Space();
                V.FItems.push_back(Value(Depth + 1));
                Space();
                if (P < T.size() && T[P] == ',') {
                    ++P;
                    continue;
                }
                if (P < T.size() && T[P] == ']') {
                    ++P;
                    return V;
                }
                Fail("',' or ']' is expected");
            }
        }
        if (C == '"') {
            V.FKind = TJsonValue::TKind::jkString;
            V.FText = String();
            return V;
        }
        if (Literal("true")) {
            V.FKind = TJsonValue::TKind::jkBool;
            V.FBool = true;
            return V;
        }
        if (Literal("false")) {
            V.FKind = TJsonValue::TKind::jkBool;
            return V;
        }
        // Nothing is set here, so null relies on the kind a default-constructed TJsonValue has,
        // just as false above relies on the default of FBool.
        if (Literal("null")) return V;
        if (C == '-' || (C >= '0' && C <= '9')) {
            V.FKind = TJsonValue::TKind::jkNumber;
            // The number stays as its source text, so no precision is lost here and no range is
            // checked.
            V.FText = Number();
            return V;
        }
        Fail("a value is expected");
    }

    static bool Digit(char C) { return C >= '0' && C <= '9'; }

    std::string Number() {
        const std::size_t Start = P;
        if (T[P] == '-') ++P;
        // A leading zero stands alone: for "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (P < T.size() && T[P] == '0')
            ++P;
        else if (P < T.size() && Digit(T[P]))
            while (P < T.size() && Digit(T[P]))
                ++P;
        else
            Fail("a digit is expected");
        if (P < T.size() && T[P] == '.') {
            ++P;
            if (P >= T.size() || !Digit(T[P])) Fail("a digit is expected after '.'");
            while (P < T.size() && Digit(T[P]))
                ++P;
        }
        if (P < T.size() && (T[P] == 'e' || T[P] == 'E')) {
            ++P;
            if (P < T.size() && (T[P] == '+' || T[P] == '-')) ++P;
            if (P >= T.size() || !Digit(T[P])) Fail("a digit is expected in the exponent");
            while (P < T.size() && Digit(T[P]))
                ++P;
        }
        return std::string(T.substr(Start, P - Start));
    }

    unsigned Hex4() {
        if (P + 4 > T.size()) Fail("four hex digits are expected after \\u");
        unsigned U = 0;
        for (int I = 0; I < 4; ++I) {
            const char C = T[P++];
            // Each digit shifts the earlier ones up by four bits: 00e9 gives 0, 0, 0xE and then
            // 0xE9.
            U <<= 4;
            if (C >= '0' && C <= '9')
                U |= unsigned(C - '0');
            else if (C >= 'a' && C <= 'f')
                U |= unsigned(C - 'a' + 10);
            else if (C >= 'A' && C <= 'F')
                U |= unsigned(C - 'A' + 10);
            else
                Fail("four hex digits are expected after \\u");
        }
        return U;
    }

    // One UTF-8 sequence, checked (no overlong forms, no surrogates, nothing past U+10FFFF).
    void Utf8(std::string& S) {
        const auto B = [&](std::size_t I) { return static_cast<unsigned char>(T[I]); };
        const unsigned char C = B(P);
        int Length = 0;
        std::uint32_t U = 0;
        // The lead byte gives the length and the top bits. C0 and C1 could only start overlong
        // forms and F5 upwards would pass U+10FFFF, so they fall to the error with stray
        // continuation bytes.
        if (C >= 0xC2 && C <= 0xDF) {
            Length = 2;
            U = C & 0x1F;
        } else if (C >= 0xE0 && C <= 0xEF) {
            Length = 3;
            U = C & 0x0F;
        } else if (C >= 0xF0 && C <= 0xF4) {
            Length = 4;
            U = C & 0x07;
        } else {
            Fail("the text is not valid UTF-8");
        }
        if (P + std::size_t(Length) > T.size()) Fail("the text is not valid UTF-8");
        for (int I = 1; I < Length; ++I) {
            if ((B(P + std::size_t(I)) & 0xC0) != 0x80) Fail("the text is not valid UTF-8");
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82 and then 0x20AC.
            U = (U << 6) | (B(P + std::size_t(I)) & 0x3F);
        }
        // Catches what the lead byte cannot show: E0 80 80 decodes to 0, an overlong form, and ED
        // A0 80 to the surrogate 0xD800.
        if ((Length == 3 && (U < 0x800 || (U >= 0xD800 && U <= 0xDFFF))) || (Length == 4 && (U < 0x10000 || U > 0x10FFFF)))
            Fail("the text is not valid UTF-8");
        // The source bytes are copied as they are; U serves only the checks.
        S.append(T.substr(P, std::size_t(Length)));
        P += std::size_t(Length);
    }

    // Expects P on the opening quote, which the callers have tested, and returns the text with its
    // escapes decoded.
    std::string String() {
        ++P; // the opening quote
        std::string S;
        for (;;) {
            if (P >= T.size()) Fail("the string is not closed");
            const char C = T[P];
            if (C == '"') {
                ++P;
                return S;
            }
            if (static_cast<unsigned char>(C) < 0x20) Fail("a control character must be escaped in a string");
            if (static_cast<unsigned char>(C) >= 0x80) {
                Utf8(S);
                continue;
            }
            if (C != '\\') {
                S += C;
                ++P;
                continue;
            }
            if (++P >= T.size()) Fail("the string is not closed");
            const char E = T[P++];
            switch (E) {
            case '"': S += '"'; break;
            case '\\': S += '\\'; break;
            case '/': S += '/'; break;
            case 'b': S += '\b'; break;
            case 'f': S += '\f'; break;
            case 'n': S += '\n'; break;
            case 'r': S += '\r'; break;
            case 't': S += '\t'; break;
            case 'u': {
                std::uint32_t U = Hex4();
                if (U >= 0xD800 && U <= 0xDBFF) {
                    if (!Literal("\\u")) Fail("a lone surrogate escape");
                    const unsigned Low = Hex4();
                    if (Low < 0xDC00 || Low > 0xDFFF) Fail("a lone surrogate escape");
                    U = 0x10000 + ((U - 0xD800) << 10) + (Low - 0xDC00);
                } else if (U >= 0xDC00 && U <= 0xDFFF) {
                    Fail("a lone surrogate escape");
                }
                AppendUtf8(S, char32_t(U));
                break;
            }
            default:
                // Steps back onto the escape letter so that the reported column points at it.
                --P;
                Fail(std::string("unknown escape \\") + E);
            }
        }
    }
};

// Returns a pointer into this value, good only while the value lives and its members are
// unchanged, or nullptr when the key is absent.
const TJsonValue* TJsonValue::Find(std::string_view Key) const {
    for (const auto& M : FMembers)
        if (M.first == Key) return &M.second;
    return nullptr;
}

TJsonValue ParseJson(std::string_view Text) {
    return TJsonParser(Text).Document();
}

// Bytes from 0x80 up are copied unchanged and not checked, so the result is valid UTF-8 only if
// Text is.
std::string JsonQuote(std::string_view Text) {
    static const char Hex[] = "0123456789abcdef";
    std::string R = "\"";
    for (const char C : Text) {
        switch (C) {
        case '"': R += "\\\""; break;
        case '\\': R += "\\\\"; break;
        case '\n': R += "\\n"; break;
        case '\r': R += "\\r"; break;
        case '\t': R += "\\t"; break;
        default:
            if (static_cast<unsigned char>(C) < 0x20) {
                R += "\\u00";
                R += Hex[(C >> 4) & 0xF];
                R += Hex[C & 0xF];
            } else {
                R += C;
            }
        }
    }
    return R + "\"";
}
