/*
 * Builds a JSON report of the simulated boards: one entry per board in index order, with its node,
 * serial, plug and mode states and the names of the commands it received.
 */
#include "cli/SimDump.h"

#include "boards/FailureWords.h"
#include "sim/SimBackend.h"

namespace cli {

nlohmann::ordered_json SimDump(boards::SimulatedBoards& simulated)
{
    nlohmann::ordered_json boards = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < simulated.Count(); ++i) {
        sim::SimBackend& backend = simulated.Backend(i);
        const auto& flash = backend.Board().Flash();
        nlohmann::ordered_json commands = nlohmann::ordered_json::array();
        for (const std::vector<uint8_t>& report : backend.Received())
            commands.push_back(boards::CommandName(report.size() > 1 ? report[1] : 0));
        boards.push_back({
            {"node", boards::SimulatedBoards::NodeOf(i)},
            {"serial", flash[0] | (flash[1] << 8)},
            {"plugged", backend.Plugged()},
            {"programming_mode", backend.Board().InProgrammingMode()},
            {"test_mode", backend.Board().InTestMode()},
            {"commands", commands},
        });
    }
    return {{"boards", boards}};
}

}  // namespace cli
