#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

// The system's wide text as UTF-8, each character at its full length; a code unit that is
// no character (a surrogate, or past U+10FFFF) becomes U+FFFD instead of bytes no reader takes.
TEST(SystemText, Utf8FromWide)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } rows[] = {
        {L"", ""},
        {L"/dev/hidraw3", "/dev/hidraw3"},
        {L"Ger\u00e4t", "Ger\xC3\xA4t"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\U0001F50C", "\xF0\x9F\x94\x8C"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::Utf8FromWide(row.wide), row.utf8) << row.utf8;
}
