/*
 * Reads a fault text into a kind and an exchange counted from the board's start, or into an error
 * that quotes the text. The kind is the text before '@' or ':', and it must be named in
 * LinkFaultNames and allowed by canMake. With '@N' the exchange N is used as given. With ':AFTER',
 * or with nothing after the kind, the exchange is counted on from exchangesSoFar.
 */
#include "sim/FaultText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace sim {
namespace {

// The whole text as a number, or nothing (no digits, a sign, anything after them, too big).
std::optional<uint64_t> Number(std::string_view text)
{
    uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // A sign or an empty text fails here, and so does any character left after the digits.
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

}  // namespace

ParsedFault ParseFaultText(std::string_view text, uint64_t exchangesSoFar, bool (*canMake)(LinkFault))
{
    const std::string quoted = "fault \"" + std::string(text) + "\": ";
    const std::size_t at = text.find('@');
    // The colon is looked for only when there is no '@'. So in "KIND@3:1" the kind ends at '@',
    // and "3:1" is then refused as a number.
    const std::size_t colon = at == std::string_view::npos ? text.find(':') : std::string_view::npos;
    // When neither is found, min(npos, npos) is npos and the whole text is the kind.
    const std::string_view kindText = text.substr(0, std::min(at, colon));

    const std::optional<LinkFault> kind = LinkFaultNamed(kindText);
    // A kind that canMake refuses gets the same message as an unknown one. The message lists only
    // the allowed names, separated by commas.
    if (!kind || !canMake(*kind)) {
        std::string known;
        for (const LinkFaultName& entry : LinkFaultNames)
            if (canMake(entry.fault))
                known += std::string(known.empty() ? "" : ", ") + std::string(entry.name);
        return {std::nullopt, quoted + "no such fault (" + known + ")"};
    }

    if (at != std::string_view::npos) {
        const std::optional<uint64_t> exchange = Number(text.substr(at + 1));
        if (!exchange || *exchange == 0)
            return {std::nullopt, quoted + "the exchange is a number from 1 (the first exchange of the run)"};
        // Only a board that is already running (the fault line of tarvik-uhid-board) has a past.
        if (*exchange <= exchangesSoFar)
            return {std::nullopt, quoted + "exchange " + std::to_string(*exchange) + " has passed (the board has made " +
                                      std::to_string(exchangesSoFar) + " exchanges)"};
        return {PlannedFault{*kind, *exchange}, {}};
    }

    uint64_t after = 0;
    if (colon != std::string_view::npos) {
        const std::string_view count = text.substr(colon + 1);
        const std::optional<uint64_t> number = Number(count);
        // This bound keeps exchangesSoFar + after + 1 from overflowing. With exchangesSoFar 5, the
        // largest accepted AFTER is max − 6, which gives exactly max.
        if (!number || *number >= std::numeric_limits<uint64_t>::max() - exchangesSoFar)
            return {std::nullopt, quoted + "\"" + std::string(count) + "\" is not a count of exchanges"};
        after = *number;
    }
    // For example, after 4 exchanges "KIND:2" plans exchange 7 and a plain "KIND" plans exchange
    // 5.
    return {PlannedFault{*kind, exchangesSoFar + after + 1}, {}};
}

}  // namespace sim
