// The script unscrambler on arbitrary text: the bytes or EScriptFileError; and whatever unscrambles
// scrambles back to text that unscrambles the same.
#include "FuzzTarget.h"

#include "platform/Types.h"
#include "scripting/ScriptLoader.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const std::string_view Key = Size && (Data[0] & 1) ? std::string_view() : std::string_view("gly7ph0ra");
    try {
        const std::string Plain = UnscrambleText(Text, Key);
        if (UnscrambleText(ScrambleText(Plain, Key), Key) != Plain) std::abort();
    } catch (const EGlyphora&) {
    }
    return 0;
}
