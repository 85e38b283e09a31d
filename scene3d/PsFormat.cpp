// Locale-free number formatting. printf's %.2f rounds the binary value half to even and follows
// LC_NUMERIC; PostScript wants a full stop and the writer's rounding, halves away from zero
// (0.125 -> 0.13). Values come from single floats: times 100 is exact in double for them, so the
// rounding decision is made on the exact value.
#include "scene3d/PsFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string FormatF(double Value) {
    if (!std::isfinite(Value)) return "0.00";
    const double Scaled = std::round(Value * 100.0); // std::round: halves away from zero
    if (std::fabs(Scaled) < 9e15) {
        const auto Cents = static_cast<std::int64_t>(Scaled);
        const std::uint64_t Abs = Cents < 0 ? std::uint64_t(-Cents) : std::uint64_t(Cents);
        std::string Out = Cents < 0 ? "-" : "";
        Out += std::to_string(Abs / 100);
        Out += '.';
        Out += char('0' + Abs % 100 / 10);
        Out += char('0' + Abs % 10);
        return Out;
    }
    char Buf[400];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::fixed, 2);
    return std::string(Buf, R.ptr);
}

std::string FormatG(double Value) {
    if (!std::isfinite(Value)) return "0";
    char Buf[64];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::general, 15);
    return std::string(Buf, R.ptr);
}

std::string FormatD(long long Value) {
    return std::to_string(Value);
}
