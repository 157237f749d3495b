/*
 * Turns a fault's text into an entry of the exchange plan, keeping only the faults the virtual
 * board can make.
 */
#include "uhid/ExchangeFaults.h"

#include "sim/FaultText.h"

namespace uhid {

std::string ExchangeFaultPlan::Add(const std::string& text, uint64_t exchangesSoFar)
{
    const sim::ParsedFault parsed = sim::ParseFaultText(text, exchangesSoFar, CanMake);
    if (parsed.fault)
        m_planned.Add(parsed.fault->kind, parsed.fault->exchange);
    return parsed.error;
}

}  // namespace uhid
