/*
 * Tests sim::ParseFaultText, which reads a fault spelling into the kind of fault and the exchange
 * it hits, counted against the exchanges already made, or else gives an error saying why not. The
 * third argument decides which kinds a caller can make, and a refusal lists only those.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/FaultText.h"

namespace {

using sim::LinkFault;

// Stands for a caller that cannot make failed writes, so failed-write is refused like an unknown
// name.
constexpr bool NoFailedWrite(LinkFault fault) { return fault != LinkFault::WriteFails; }

// One grammar for tarvik-cli's --sim-fault (a run counts from its start: no exchange has been
// made) and tarvik-uhid-board's --fault and fault line (a running board has made some).
TEST(FaultText, EachSpellingNamesOneExchangeOrSaysWhyNot)
{
    struct Row {
        const char* text;
        uint64_t exchangesSoFar;
        bool (*canMake)(LinkFault);
        std::optional<sim::PlannedFault> fault;
        const char* error;  // words the refusal holds
    };
    // name@N hits exchange N, which must lie after those made; a bare name hits the next one;
    // name:K skips K, so late-reply:2 after 10 exchanges hits 13 and drop-out:0 after 3 hits 4.
    const Row rows[] = {
        {"no-reply@17", 0, sim::AnyLinkFault, sim::PlannedFault{LinkFault::NoReply, 17}, ""},
        {"hang@5", 4, sim::AnyLinkFault, sim::PlannedFault{LinkFault::Hang, 5}, ""},
        {"failed-write@1", 0, sim::AnyLinkFault, sim::PlannedFault{LinkFault::WriteFails, 1}, ""},
        {"no-reply", 0, sim::AnyLinkFault, sim::PlannedFault{LinkFault::NoReply, 1}, ""},
        {"refused", 10, sim::AnyLinkFault, sim::PlannedFault{LinkFault::Refused, 11}, ""},
        {"late-reply:2", 10, sim::AnyLinkFault, sim::PlannedFault{LinkFault::LateReply, 13}, ""},
        {"drop-out:0", 3, sim::AnyLinkFault, sim::PlannedFault{LinkFault::DropOut, 4}, ""},

        {"smoke@3", 0, sim::AnyLinkFault, std::nullopt,
         "fault \"smoke@3\": no such fault (no-reply, late-reply, failed-write, refused"},
        {"No-Reply@3", 0, sim::AnyLinkFault, std::nullopt, "no such fault"},
        {"@3", 0, sim::AnyLinkFault, std::nullopt, "no such fault"},
        {"no-reply:3@4", 0, sim::AnyLinkFault, std::nullopt, "no such fault"},
        {"no-replies", 0, NoFailedWrite, std::nullopt,
         "no such fault (no-reply, late-reply, refused, garbled-status, unplug, drop-out, hang)"},
        {"failed-write", 0, NoFailedWrite, std::nullopt, "no such fault (no-reply, late-reply, refused,"},

        {"no-reply@0", 0, sim::AnyLinkFault, std::nullopt, "the exchange is a number from 1"},
        {"no-reply@", 0, sim::AnyLinkFault, std::nullopt, "from 1"},
        {"no-reply@-3", 0, sim::AnyLinkFault, std::nullopt, "from 1"},
        {"no-reply@3x", 0, sim::AnyLinkFault, std::nullopt, "from 1"},
        {"no-reply@99999999999999999999", 0, sim::AnyLinkFault, std::nullopt, "from 1"},
        {"no-reply@10", 10, sim::AnyLinkFault, std::nullopt, "exchange 10 has passed (the board has made 10 exchanges)"},

        {"no-reply:", 0, NoFailedWrite, std::nullopt, "fault \"no-reply:\": \"\" is not a count of exchanges"},
        {"no-reply:two", 0, NoFailedWrite, std::nullopt, "\"two\" is not a count of exchanges"},
        {"no-reply:-1", 0, NoFailedWrite, std::nullopt, "\"-1\" is not a count of exchanges"},
        {"no-reply:3x", 0, NoFailedWrite, std::nullopt, "\"3x\" is not a count of exchanges"},
        {"no-reply:18446744073709551615", 0, NoFailedWrite, std::nullopt, "is not a count of exchanges"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Errors are matched by containment, so each row holds only the words that matter.
        const sim::ParsedFault parsed = sim::ParseFaultText(row.text, row.exchangesSoFar, row.canMake);
        // ASSERT stops a row before an empty result would be dereferenced below.
        ASSERT_EQ(parsed.fault.has_value(), row.fault.has_value()) << parsed.error;
        if (row.fault) {
            EXPECT_EQ(parsed.fault->kind, row.fault->kind);
            EXPECT_EQ(parsed.fault->exchange, row.fault->exchange);
            EXPECT_EQ(parsed.error, "");
        } else {
            EXPECT_NE(parsed.error.find(row.error), std::string::npos) << parsed.error;
        }
    }
}

// Every kind's one spelling is read back as that kind.
TEST(FaultText, EveryKindIsReadBySpelling)
{
    // Each entry of LinkFaultNames must parse back to its own kind, so the table and the parser
    // can't drift apart.
    for (const sim::LinkFaultName& entry : sim::LinkFaultNames) {
        const sim::ParsedFault parsed = sim::ParseFaultText(std::string(entry.name) + "@17");
        ASSERT_TRUE(parsed.fault) << entry.name << ": " << parsed.error;
        EXPECT_EQ(parsed.fault->kind, entry.fault);
    }
}

}  // namespace
