// A recursive-descent JSON reader, strict to the grammar of RFC 8259.
#include "cli/JsonLine.h"

#include <cstdint>

// Turns one JSON text into a tree of TJsonValue, or throws EJsonError with the column where
// reading stopped. Document calls Value, which chooses a branch by the next character and calls
// itself for members and items. All of them advance one shared position, FPos: a value's reader
// starts on its first character and stops just past its last, so the callers skip the white space
// between tokens. KindName gives a value's kind as words that fit into a message.
const char* TJsonValue::KindName() const {
    switch (Kind) {
    case jkNull:
        return "null";
    case jkBool:
        return "a boolean";
    case jkNumber:
        return "a number";
    case jkString:
        return "a string";
    case jkArray:
        return "an array";
    case jkObject:
        return "an object";
    }
    return "";
}

namespace {

// Bounds the recursion of Value, which takes stack for each level. The outermost value has depth
// 0, so a value at depth 64 still passes and one at 65 fails.
constexpr int MaxDepth = 64;

// Holds only a view, so the text must outlive the reader. FPos is never reset, which makes a
// reader good for one document.
class TReader {
public:
    explicit TReader(std::string_view Text) : FText(Text) {}

    TJsonValue Document() {
        SkipSpace();
        TJsonValue V = Value(0);
        SkipSpace();
        // Without this test "1 2" would pass as the number 1.
        if (FPos != FText.size()) Fail("unexpected text after the value");
        return V;
    }

private:
    [[noreturn]] void Fail(const std::string& What) const {
        // FPos counts bytes from 0, so the column starts at 1 and counts bytes: right after one
        // three-byte character it is 4.
        throw EJsonError("column " + std::to_string(FPos + 1) + ": " + What);
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // The '\0' at the end matches no token, so callers can compare without asking AtEnd first. A
    // NUL byte in the text looks the same, which is why the choice of message in Value asks AtEnd.
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++FPos;
    }
    void Expect(char C, const char* What) {
        if (Peek() != C) Fail(std::string("expected ") + What);
        ++FPos;
    }

    TJsonValue Value(int Depth) {
        if (Depth > MaxDepth) Fail("nested too deeply");
        TJsonValue V;
        switch (Peek()) {
        case '{':
            V.Kind = TJsonValue::jkObject;
            ++FPos;
            SkipSpace();
            if (Peek() == '}') {
                ++FPos;
                return V;
            }
            for (;;) {
                SkipSpace();
                if (Peek() != '"') Fail("expected a key in double quotes");
                const std::size_t KeyAt = FPos;
                std::string Key = String();
                for (const auto& [Name, Item] : V.Members)
                    if (Name == Key) {
                        // Back to the second key's opening quote, so that the error names its
                        // column and not the one after it.
                        FPos = KeyAt;
                        Fail("the key \"" + Key + "\" is given twice");
                    }
                SkipSpace();
                Expect(':', "':' after the key");
                SkipSpace();
                V.Members.emplace_back(std::move(Key), Value(Depth + 1));
                SkipSpace();
                if (Peek() == ',') {
                    ++FPos;
                    // The loop now insists on another key, so a trailing comma as in {"a":1,}
                    // fails at the brace.
                    continue;
                }
                Expect('}', "',' or '}'");
                return V;
            }
        case '[':
            V.Kind = TJsonValue::jkArray;
            ++FPos;
            SkipSpace();
            if (Peek() == ']') {
                ++FPos;
                return V;
            }
            for (;;) {
                SkipSpace();
                V.Items.push_back(Value(Depth + 1));
                SkipSpace();
                if (Peek() == ',') {
                    ++FPos;
                    continue;
                }
                Expect(']', "',' or ']'");
                return V;
            }
        case '"':
            V.Kind = TJsonValue::jkString;
            V.Text = String();
            return V;
        case 't':
            Word("true");
            V.Kind = TJsonValue::jkBool;
            V.Bool = true;
            return V;
        case 'f':
            Word("false");
            V.Kind = TJsonValue::jkBool;
            return V;
        case 'n':
            Word("null");
            return V;
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                V.Kind = TJsonValue::jkNumber;
                // The number stays as it was written: nothing is rounded or checked for range
                // here, and converting it is left to whoever reads Text.
                V.Text = Number();
                return V;
            }
            if (AtEnd()) Fail("expected a value, found the end of the line");
            Fail("expected a value");
        }
    }

    void Word(std::string_view W) {
        // substr stops at the end of the text, so a cut "tru" compares unequal. A letter after the
        // word is not looked at here: "truex" fails in the caller, at the x.
        if (FText.substr(FPos, W.size()) != W) Fail("expected a value");
        FPos += W.size();
    }

    std::string Number() {
        const std::size_t Start = FPos;
        auto Digits = [&] {
            const std::size_t From = FPos;
            while (Peek() >= '0' && Peek() <= '9')
                ++FPos;
            return FPos > From;
        };
        if (Peek() == '-') ++FPos;
        // A leading zero stands alone: "012" ends after the 0, and the caller then fails on the 1.
        if (Peek() == '0')
            ++FPos;
        else if (!Digits())
            Fail("a number needs digits");
        if (Peek() == '.') {
            ++FPos;
            if (!Digits()) Fail("a number needs digits after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FPos;
            if (Peek() == '+' || Peek() == '-') ++FPos;
            if (!Digits()) Fail("a number needs digits in its exponent");
        }
        return std::string(FText.substr(Start, FPos - Start));
    }

    unsigned Hex4() {
        unsigned V = 0;
        for (int I = 0; I < 4; ++I) {
            const char C = Peek();
            unsigned D;
            if (C >= '0' && C <= '9')
                D = unsigned(C - '0');
            else if (C >= 'a' && C <= 'f')
                D = unsigned(C - 'a' + 10);
            else if (C >= 'A' && C <= 'F')
                D = unsigned(C - 'A' + 10);
            else
                Fail("\\u needs four hexadecimal digits");
            V = V * 16 + D;
            ++FPos;
        }
        return V;
    }

    // U+5B8B takes the three-byte branch and becomes E5 AE 8B. Surrogates must not get here;
    // String pairs or refuses them first.
    static void PutUtf8(std::string& Out, char32_t C) {
        if (C < 0x80) {
            Out += char(C);
        } else if (C < 0x800) {
            Out += char(0xC0 | (C >> 6));
            Out += char(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            Out += char(0xE0 | (C >> 12));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        } else {
            Out += char(0xF0 | (C >> 18));
            Out += char(0x80 | ((C >> 12) & 0x3F));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        }
    }

    // One UTF-8 sequence copied as it is, after checking it is well formed.
    void CopyUtf8(std::string& Out) {
        const auto B = static_cast<unsigned char>(Peek());
        int Len = 0;
        char32_t C = 0;
        // C0 and C1 could only begin overlong forms, and F5 and above only code points past
        // U+10FFFF, so they are refused as lead bytes. A two-byte sequence therefore needs no
        // range check afterwards.
        if (B >= 0xC2 && B <= 0xDF)
            Len = 2, C = B & 0x1F;
        else if (B >= 0xE0 && B <= 0xEF)
            Len = 3, C = B & 0x0F;
        else if (B >= 0xF0 && B <= 0xF4)
            Len = 4, C = B & 0x07;
        else
            Fail("invalid UTF-8");
        if (FPos + std::size_t(Len) > FText.size()) Fail("invalid UTF-8");
        for (int I = 1; I < Len; ++I) {
            const auto N = static_cast<unsigned char>(FText[FPos + std::size_t(I)]);
            if ((N & 0xC0) != 0x80) Fail("invalid UTF-8");
            C = (C << 6) | (N & 0x3F);
        }
        // The lead byte alone does not rule these out: ED A0 80 has a valid form but decodes to
        // the surrogate D800.
        if ((Len == 3 && (C < 0x800 || (C >= 0xD800 && C <= 0xDFFF))) || (Len == 4 && (C < 0x10000 || C > 0x10FFFF)))
            Fail("invalid UTF-8");
        Out.append(FText.substr(FPos, std::size_t(Len)));
        FPos += std::size_t(Len);
    }

    std::string String() {
        ++FPos; // the opening quote
        std::string Out;
        for (;;) {
            if (AtEnd()) Fail("the string has no closing quote");
            const auto C = static_cast<unsigned char>(Peek());
            if (C == '"') {
                ++FPos;
                return Out;
            }
            if (C < 0x20) Fail("a control character in a string must be escaped");
            if (C >= 0x80) {
                CopyUtf8(Out);
                continue;
            }
            ++FPos;
            if (C != '\\') {
                Out += char(C);
                continue;
            }
            const char E = Peek();
            ++FPos;
            switch (E) {
            case '"':
            case '\\':
            case '/':
                Out += E;
                break;
            case 'b':
                Out += '\b';
                break;
            case 'f':
                Out += '\f';
                break;
            case 'n':
                Out += '\n';
                break;
            case 'r':
                Out += '\r';
                break;
            case 't':
                Out += '\t';
                break;
            case 'u': {
                char32_t U = Hex4();
                if (U >= 0xD800 && U <= 0xDBFF) {
                    if (FText.substr(FPos, 2) != "\\u") Fail("a high surrogate needs its low surrogate");
                    FPos += 2;
                    const unsigned Low = Hex4();
                    if (Low < 0xDC00 || Low > 0xDFFF) Fail("a high surrogate needs its low surrogate");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    U = 0x10000 + ((U - 0xD800) << 10) + (Low - 0xDC00);
                } else if (U >= 0xDC00 && U <= 0xDFFF) {
                    Fail("a low surrogate without its high surrogate");
                }
                PutUtf8(Out, U);
                break;
            }
            default:
                // Back onto the offending character for the column. After a backslash at the very
                // end, this also undoes the step past the text.
                --FPos;
                Fail("unknown escape in a string");
            }
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
};

} // namespace

TJsonValue ParseJson(std::string_view Text) {
    return TReader(Text).Document();
}
