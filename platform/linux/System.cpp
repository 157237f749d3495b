/*
 * Supplies the Linux side of the platform functions. The HID backend is the hidapi one reading
 * sysfs, local time comes from the reentrant localtime_r, and error codes become strerror text.
 * The help and access-fix wording names hidraw nodes and the installed udev rule. Identities sent
 * by the device watcher go through the same sysfs path parser that gives enumerated interfaces
 * their identity.
 */
#include <unistd.h>

#include <cstring>

#include "platform/Platform.h"
#include "platform/linux/HidapiBackend.h"
#include "platform/linux/HidrawSysfs.h"
#include "platform/linux/UdevRule.h"

namespace platform {

std::unique_ptr<hid::HidBackend> NewHidBackend() { return std::make_unique<HidapiBackend>(); }

std::tm LocalTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

// Progress is drawn only when isatty reports a terminal; it returns 0 for a pipe or file.
bool ErrorTerminalDrawsProgress() { return ::isatty(STDERR_FILENO) == 1; }

// Skips argv[0], the program name, so a run without arguments gives an empty list.
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

AccessFix BoardAccessFix()
{
    const std::string rule(BoardUdevRuleFile);
    return {"install " + rule + " (sudo cmake --install <build dir>), replug the board",
            "install the udev rule " + rule +
                " (sudo cmake --install <build directory>, or the package), then unplug the board and plug it in again"};
}

HelpWords SystemHelpWords()
{
    return {"/dev/hidraw3 or hidraw3", "Ctrl-C or SIGTERM",
            "\"No such file or directory\", \"Is a directory\", \"Permission denied\"", "as without the udev rule",
            "reached through its hidraw node; the udev rule installed with the program lets the user logged in "
            "at the seat open it"};
}

std::string NotifiedDeviceIdentity(std::string_view systemDevicePath) { return HidrawDeviceIdentity(systemDevicePath); }

std::string SystemErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

std::string Utf8FromWide(std::wstring_view wide)
{
    std::string utf8;
    for (const wchar_t unit : wide) {
        auto code = static_cast<char32_t>(unit);
        // Negative units cast to huge values and land here too, so every unit yields valid UTF-8,
        // if only as U+FFFD.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

}  // namespace platform
