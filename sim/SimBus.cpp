/*
 * Presents several simulated boards as one HID backend. Enumeration joins each board's listing in
 * board order and records which board listed each path. Open goes only through that latest
 * listing, so EnumerateInterfaces must come first. Each opened device gets a route, which pairs
 * its board with the board's own handle and is stored under a handle of the bus. Every other call
 * looks up the route and passes the board's handle on to that board.
 */
#include "sim/SimBus.h"

#include <optional>

#include "sim/SimBackend.h"

namespace sim {

using hid::HidHandle;
using hid::HidInterfaceInfo;
using hid::InvalidHidHandle;

std::vector<HidInterfaceInfo> SimBus::EnumerateInterfaces()
{
    std::vector<HidInterfaceInfo> listed;
    // The map is cleared first, so a path that a board no longer lists cannot be opened.
    m_listedBy.clear();
    for (SimBackend* board : m_boards)
        for (HidInterfaceInfo& info : board->EnumerateInterfaces()) {
            m_listedBy.emplace(info.path, board);
            listed.push_back(std::move(info));
        }
    return listed;
}

HidHandle SimBus::Open(const std::string& path, hid::HidAccess access)
{
    // A device layer opens what it listed last, as the platform's does.
    const auto listed = m_listedBy.find(path);
    // A path missing from the latest listing is refused without asking any board.
    if (listed == m_listedBy.end()) {
        m_lastError = "No such device";
        return InvalidHidHandle;
    }
    SimBackend* board = listed->second;
    const HidHandle inner = board->Open(path, access);
    if (inner == InvalidHidHandle) {
        // The board's reason is copied so that the bus's LastError reports it.
        m_lastError = board->LastError();
        return InvalidHidHandle;
    }
    // Callers only ever see this bus handle. The board's own handle stays inside the route.
    return m_routes.Add({board, inner});
}

SimBus::Route SimBus::Find(HidHandle handle) const
{
    const Route* route = m_routes.Find(handle);
    // An unknown handle gives a route with a null board, and every caller checks for that before
    // forwarding.
    return route == nullptr ? Route{} : *route;
}

bool SimBus::GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId)
{
    const Route route = Find(handle);
    return route.board != nullptr && route.board->GetAttributes(route.inner, vendorId, productId);
}

bool SimBus::GetCaps(HidHandle handle, hid::HidCaps& caps)
{
    const Route route = Find(handle);
    return route.board != nullptr && route.board->GetCaps(route.inner, caps);
}

bool SimBus::Write(HidHandle handle, const uint8_t* report, std::size_t length)
{
    const Route route = Find(handle);
    if (route.board == nullptr)
        return false;
    if (route.board->Write(route.inner, report, length))
        return true;
    // Only a failed write copies the board's reason. A successful write leaves the last error as
    // it was.
    m_lastError = route.board->LastError();
    return false;
}

hid::HidReadResult SimBus::Read(HidHandle handle, uint8_t* buffer, std::size_t length, int timeoutMs)
{
    const Route route = Find(handle);
    if (route.board == nullptr)
        return hid::HidReadResult::Failed;
    return route.board->Read(route.inner, buffer, length, timeoutMs);
}

void SimBus::Cancel(HidHandle handle)
{
    if (const Route route = Find(handle); route.board != nullptr)
        route.board->Cancel(route.inner);
}

void SimBus::Drain(HidHandle handle)
{
    if (const Route route = Find(handle); route.board != nullptr)
        route.board->Drain(route.inner);
}

void SimBus::Close(HidHandle handle)
{
    // Take removes the route, so closing the same handle a second time finds nothing and does not
    // reach the board again.
    if (const std::optional<Route> route = m_routes.Take(handle))
        route->board->Close(route->inner);
}

}  // namespace sim
