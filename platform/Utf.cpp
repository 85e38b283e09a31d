// UTF-8 <-> UTF-16 conversion; malformed input becomes U+FFFD instead of failing, since texts come
// from files and scripts the program does not control.
#include "platform/TextRasterizer.h"

// Writes one to four bytes by the size of C: U+20AC becomes E2 82 AC. C is not checked here, so
// callers must replace surrogates and values past U+10FFFF first.
void AppendUtf8(std::string& Out, char32_t C) {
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

namespace {

void AppendUtf16(std::u16string& Out, char32_t C) {
    if (C < 0x10000) {
        Out += char16_t(C);
    } else {
        // The 20 bits left are split ten and ten: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        C -= 0x10000;
        Out += char16_t(0xD800 + (C >> 10));
        Out += char16_t(0xDC00 + (C & 0x3FF));
    }
}
} // namespace

std::u16string Utf8ToUtf16(std::string_view Text) {
    std::u16string Out;
    Out.reserve(Text.size());
    std::size_t i = 0;
    while (i < Text.size()) {
        const auto B = static_cast<unsigned char>(Text[i]);
        int Len = 0;
        char32_t C = 0;
        if (B < 0x80) {
            Len = 1, C = B;
        } else if ((B & 0xE0) == 0xC0) {
            Len = 2, C = B & 0x1F;
        } else if ((B & 0xF0) == 0xE0) {
            Len = 3, C = B & 0x0F;
        } else if ((B & 0xF8) == 0xF0) {
            Len = 4, C = B & 0x07;
        }
        // Len stays 0 for a stray continuation byte or a byte from F8 up; the length test keeps a
        // sequence cut off at the end of the text from being read past it.
        bool Ok = Len > 0 && i + Len <= Text.size();
        for (int k = 1; Ok && k < Len; ++k) {
            const auto Next = static_cast<unsigned char>(Text[i + k]);
            if ((Next & 0xC0) != 0x80) Ok = false;
            C = (C << 6) | (Next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t MinOf[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80, for one, decodes to 0, below the two-byte minimum of 0x80, and is refused.
        if (Ok && (C < MinOf[Len] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Ok = false;
        if (!Ok) {
            Out += u'\uFFFD';
            // One U+FFFD stands for the bad byte and the continuation bytes after it: E2 82 41
            // gives U+FFFD and then "A".
            ++i;
            while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80)
                ++i;
            continue;
        }
        AppendUtf16(Out, C);
        i += Len;
    }
    return Out;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
    std::string Out;
    Out.reserve(Text.size() * 3);
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char32_t C = Text[i];
        if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
            Text[i + 1] <= 0xDFFF) {
            // Undoes the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        } else if (C >= 0xD800 && C <= 0xDFFF) {
            // Left as it is, a surrogate without its partner would come out as three bytes that
            // are not valid UTF-8.
            C = 0xFFFD;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}
