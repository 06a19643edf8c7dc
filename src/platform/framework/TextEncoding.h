// Conversions between the program's UTF-8 text and the encodings found in
// stored files: Windows-1252 (the Windows build's narrow strings) and UTF-16LE.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Each byte is a Windows-1252 character; the five undefined bytes map to
// the C1 controls of the same value, so no byte is lost.
std::string Utf8FromCp1252(std::string_view bytes);
// Characters outside Windows-1252 become '?'.
std::string Cp1252FromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);
// Bytes that are not valid UTF-8 are taken as Windows-1252 characters.
std::u16string Utf16FromUtf8(std::string_view utf8);
// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);
