// Failures in plain words: what a user reads when a job or the designer fails. An exception that
// carries the name of a library's or the interpreter's error kind ("std::bad_alloc",
// "OperationalError: database or disk is full", "PermissionError: [Errno 13] ...") is told as a
// sentence from one table; the result is one line, its control characters escaped, and a long
// text (a 100 KB word echoed back) shortened with "…".
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// The sentence for an exception, by its C++ type first, then by the error kind its text names.
std::string PlainMessage(const std::exception& E);
// The sentence for an error text ("Kind: detail" or any text).
std::string PlainMessage(std::string_view What);

// Text as one printable line: control characters as \n, \t, \x1b ...; invalid UTF-8 bytes as \xNN;
// more than MaxChars characters cut to MaxChars with "…" at the end.
std::string OneLine(std::string_view Text, std::size_t MaxChars = 1000);
