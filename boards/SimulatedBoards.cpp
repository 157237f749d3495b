#include "boards/SimulatedBoards.h"

#include <algorithm>

#include "board/Download.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"

namespace boards {
namespace {

bool Listed(const std::vector<int>& boards, std::size_t index)
{
    return std::find(boards.begin(), boards.end(), static_cast<int>(index + 1)) != boards.end();
}

}  // namespace

std::string SimulatedBoards::NodeOf(std::size_t index) { return "/dev/hidraw-sim" + std::to_string(index); }

SimulatedBoards::SimulatedBoards(const SimSetup& setup)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(setup.count, 0)); ++i) {
        auto backend = std::make_unique<sim::SimBackend>();
        backend->Plug(NodeOf(i));
        const std::size_t port = setup.portsReversed ? static_cast<std::size_t>(setup.count) - i : i + 1;
        backend->SetPort(hid::UsbPort{1, static_cast<int>(port)});
        sim::SimBoard::Info info;
        info.serial = Listed(setup.blank, i) ? uint16_t{0} : static_cast<uint16_t>(FirstSerial + i);
        if (setup.fileName)
            info.fileName = setup.fileName->c_str();
        backend->Board().WriteInfoBlock(info);
        std::copy(setup.configuration.begin(), setup.configuration.end(),
                  backend->Board().Flash().begin() + board::ConfigAreaAddress);
        backend->RefuseAccess(Listed(setup.noPermission, i));
        // Only a dump reads the reports; a long watch would otherwise keep every one of them.
        backend->SetRecording(setup.record);
        backend->SetLatencyMicroseconds(setup.latencyUs);
        m_backends.push_back(std::move(backend));
    }
    // The faults are the first board's; its writes are the exchanges counted from 1.
    if (!m_backends.empty())
        for (const sim::PlannedFault& fault : setup.faults)
            m_backends.front()->Faults().Add(fault.kind, fault.exchange);
}

SimulatedBoards::~SimulatedBoards() = default;

std::vector<AttachedBoard> SimulatedBoards::Attach()
{
    // Each simulated board is a device layer of its own, listed as the platform's boards are;
    // together they are put in the order of their ports.
    std::vector<AttachedBoard> boards;
    for (const auto& backend : m_backends)
        for (AttachedBoard& board : ListBoards(*backend)) {
            board.accessError = ProbeAccess(*backend, board.node);
            boards.push_back(std::move(board));
        }
    SortByPort(boards);
    return boards;
}

std::unique_ptr<board::Board> SimulatedBoards::OpenFirst(const board::Clock& clock)
{
    auto bus = std::make_unique<sim::SimBus>();
    for (const auto& backend : m_backends)
        bus->Add(*backend);
    auto first = std::make_unique<board::Board>(*bus, clock);
    m_buses.push_back(std::move(bus));
    return first;
}

}  // namespace boards
