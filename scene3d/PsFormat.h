// The number formats of the PostScript writers, the same in every locale: F (fixed, two decimals,
// halves rounded away from zero), G (at most 15 significant digits, no trailing zeros) and D.
#pragma once

#include <string>

std::string FormatF(double Value);
std::string FormatG(double Value);
std::string FormatD(long long Value);
