#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/Faults.h"

// A fault of one exchange as a command line or an input line names it, one grammar for every
// simulated board (tarvik-cli --sim-fault, tarvik-uhid-board --fault and its fault line):
//   KIND@N      at exchange N counted from the board's start (1 is its first exchange)
//   KIND:AFTER  at the exchange after AFTER more exchanges from now (0 is the next one)
//   KIND        at the next exchange (KIND:0)
// KIND is spelt as LinkFaultNames spells it.
namespace sim {

// A fault at an exchange counted from the board's start (the first exchange is 1).
struct PlannedFault {
    LinkFault kind = LinkFault::NoReply;
    uint64_t exchange = 1;
};

struct ParsedFault {
    std::optional<PlannedFault> fault;
    // Why the text was refused, naming it: fault "TEXT": ...
    std::string error;
};

// Allows every kind; a board behind a real device allows fewer (it cannot fail a write).
constexpr bool AnyLinkFault(LinkFault) { return true; }

// The text read for a board that has made exchangesSoFar exchanges. A kind canMake refuses
// is refused as an unknown one, and the kinds named in the refusal are the ones it allows;
// an exchange N that has passed is refused too.
ParsedFault ParseFaultText(std::string_view text, uint64_t exchangesSoFar = 0,
                           bool (*canMake)(LinkFault) = AnyLinkFault);

}  // namespace sim
