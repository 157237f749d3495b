/*
 * Finds where a device is plugged in from a location path given by the setup API.
 * ParseLocationPath splits the path at each '#'. It skips elements until the first USBROOT(n) and
 * keeps the path up to that element as the controller. It then collects each USB(n) that follows
 * as a port, and stops at the first element of any other kind. NumberBuses gives each distinct
 * controller a bus number from 1 and puts that number in front of the device's ports.
 */
#include "platform/windows/UsbLocation.h"

#include <algorithm>
#include <charconv>

namespace platform::windows {
namespace {

// The number in "NAME(n)" when the element is of that name; nullopt otherwise.
std::optional<int> ElementNumber(std::string_view element, std::string_view name)
{
    // An element needs NAME, '(', at least one digit and ')'. For the name "USB", "USBROOT(0)"
    // fails because its fourth character is 'R', not '('.
    if (element.size() < name.size() + 3 || element.substr(0, name.size()) != name || element[name.size()] != '(' ||
        element.back() != ')')
        return std::nullopt;
    const std::string_view digits = element.substr(name.size() + 1, element.size() - name.size() - 2);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The digits must all be used, so "USB(2x)" is refused. "USB(-1)" parses as -1 and is refused
    // by the sign check.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0)
        return std::nullopt;
    return number;
}

}  // namespace

std::optional<UsbLocation> ParseLocationPath(std::string_view path)
{
    UsbLocation location;
    bool belowRoot = false;
    std::size_t start = 0;
    // Using <= lets the last element be read too: the one after the final '#', or the whole path
    // when it has no '#'.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('#', start), path.size());
        const std::string_view element = path.substr(start, end - start);
        if (!belowRoot) {
            if (ElementNumber(element, "USBROOT")) {
                belowRoot = true;
                // The controller keeps the elements above the root hub as well, so root hubs under
                // different PCI functions get different strings.
                location.controller = std::string(path.substr(0, end));
            }
        } else if (const std::optional<int> port = ElementNumber(element, "USB")) {
            location.ports.push_back(*port);
        } else {
            // A function of a composite device (USBMI) or anything past the port chain.
            break;
        }
        start = end + 1;
    }
    // A path with no USBROOT, or with no USB(n) right after it, names no port.
    if (location.ports.empty())
        return std::nullopt;
    return location;
}

std::vector<hid::UsbPort> NumberBuses(const std::vector<std::optional<UsbLocation>>& locations)
{
    std::vector<std::string> controllers;
    for (const std::optional<UsbLocation>& location : locations)
        if (location)
            controllers.push_back(location->controller);
    // Sorting and removing duplicates makes a bus number depend only on which controllers are
    // present, not on the order devices are listed in.
    std::sort(controllers.begin(), controllers.end());
    controllers.erase(std::unique(controllers.begin(), controllers.end()), controllers.end());

    std::vector<hid::UsbPort> ports;
    for (const std::optional<UsbLocation>& location : locations) {
        hid::UsbPort port;
        if (location) {
            const auto bus = std::lower_bound(controllers.begin(), controllers.end(), location->controller);
            // For example, with controllers "A" and "B", a device under "B" at ports 2, 3 gets {2,
            // 2, 3}.
            port.push_back(static_cast<int>(bus - controllers.begin()) + 1);
            port.insert(port.end(), location->ports.begin(), location->ports.end());
        }
        // Each location gets one entry, in input order, and an empty one when the location is
        // absent.
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace platform::windows
