#pragma once

#include <nlohmann/json.hpp>

#include "boards/SimulatedBoards.h"

namespace cli {

// What --sim-dump writes: each simulated board's state as the run left it and every command it
// received, in order.
nlohmann::ordered_json SimDump(boards::SimulatedBoards& boards);

}  // namespace cli
