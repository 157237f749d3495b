/*
 * Finds the board interfaces the device layer lists and gives each one what a front end needs to
 * open it. Attach lists them once on a shared lister, then gives each board a device layer of its
 * own that lists the bus itself before probing the board's node. HardwareBoards keeps every such
 * layer, so the backend pointers in the boards it returns, and the boards opened on them, stay
 * valid while it lives.
 */
#include "boards/AttachedBoards.h"

#include <algorithm>

#include "link/BoardLink.h"
#include "platform/Platform.h"

namespace boards {

using hid::HidAccess;
using hid::HidHandle;
using hid::HidInterfaceInfo;

std::unique_ptr<board::Board> AttachedBoard::Open(const board::Clock& clock) const
{
    auto opened = std::make_unique<board::Board>(*backend, clock);
    opened->SetPlace(node);
    return opened;
}

std::vector<AttachedBoard> ListBoards(hid::HidBackend& lister)
{
    std::vector<AttachedBoard> boards;
    for (const HidInterfaceInfo& info : boardlink::InPortOrder(lister.EnumerateInterfaces()))
        if (boardlink::IsBoardInterface(info))
            boards.push_back({info.path, info.port, &lister, {}});
    return boards;
}

void SortByPort(std::vector<AttachedBoard>& boards)
{
    // Stable, so boards with equal ports keep the order of their listings.
    std::stable_sort(boards.begin(), boards.end(),
                     [](const AttachedBoard& a, const AttachedBoard& b) { return boardlink::PortBefore(a.port, b.port); });
}

std::string ProbeAccess(hid::HidBackend& backend, const std::string& node)
{
    // Write is tried before read, and the first failure's reason is returned; each handle opened
    // is closed again.
    for (HidAccess access : {HidAccess::Write, HidAccess::Read}) {
        const HidHandle handle = backend.Open(node, access);
        if (handle == hid::InvalidHidHandle)
            return backend.LastError();
        backend.Close(handle);
    }
    return {};
}

HardwareBoards::HardwareBoards() : m_lister(platform::NewHidBackend()) {}

HardwareBoards::~HardwareBoards() = default;

std::vector<AttachedBoard> HardwareBoards::Attach()
{
    std::vector<AttachedBoard> boards = ListBoards(*m_lister);
    for (AttachedBoard& board : boards) {
        // Each board's link runs on a device layer of its own, so that links on several
        // threads share no state. A device layer opens only what it has listed itself.
        auto backend = platform::NewHidBackend();
        backend->EnumerateInterfaces();
        board.backend = backend.get();
        board.accessError = ProbeAccess(*backend, board.node);
        m_boardBackends.push_back(std::move(backend));
    }
    return boards;
}

std::unique_ptr<board::Board> HardwareBoards::OpenFirst(const board::Clock& clock)
{
    auto backend = platform::NewHidBackend();
    auto first = std::make_unique<board::Board>(*backend, clock);
    m_boardBackends.push_back(std::move(backend));
    return first;
}

std::string PortText(const UsbPort& port)
{
    if (port.empty())
        return "-";
    // The first number is set off by a dash, each later one by a dot: {1, 2, 3} gives "1-2.3".
    std::string text = std::to_string(port.front());
    for (std::size_t i = 1; i < port.size(); ++i)
        text += (i == 1 ? "-" : ".") + std::to_string(port[i]);
    return text;
}

}  // namespace boards
