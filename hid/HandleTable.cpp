/*
 * Builds the refusal texts the device layers give when a call meets a handle or path they cannot
 * serve, each naming the operation or the path.
 */
#include "hid/HandleTable.h"

namespace hid {

std::string UnknownHandle(std::string_view operation, HidHandle handle)
{
    return std::string(operation) + ": no open device has handle " + std::to_string(handle);
}

std::string NotListed(const std::string& path) { return path + " is not among the HID devices present"; }

std::string QueriesOnly(std::string_view operation, const std::string& path)
{
    return std::string(operation) + ": " + path + " is open for queries only";
}

std::string NoInputReport(const std::string& path) { return "read: " + path + " has no input report"; }

}  // namespace hid
