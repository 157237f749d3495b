#pragma once

#include <optional>
#include <string>

#include "board/Board.h"

// The main window's words for what the board object answers: the four boxes of the
// information block by the rules of the opening, an attach and a download, the message of a
// file the download cannot use, the read-back's line and the chain check's line. Every face
// that draws the main window shows these texts.
namespace faces {

// What the boxes show of a board when they cannot show its data: before the board has been
// read, after it went away, or a field that did not come back.
inline constexpr const char* UnknownText = "<unknown>";

// The four texts that show the information block.
struct BoardFields {
    std::string serial = UnknownText;
    std::string lastProgrammed = UnknownText;
    std::string file = UnknownText;
    std::string cycles = UnknownText;
    bool operator==(const BoardFields&) const = default;
};

// On opening: serial number and file name as they came back, whatever the reads' status;
// date and cycles (signed) only when the whole block came back as read.
BoardFields OpeningFields(const board::InfoRead& read);
// On attach: every field that came back, cycles unsigned.
BoardFields AttachFields(const board::InfoRead& read);
// At the end of a download that did not refuse its file: the boxes before (shown) with the
// serial number, date and cycles as the board now holds its block; the file text stays.
BoardFields DownloadFields(const board::DownloadResult& done, BoardFields shown);

// The message box of a file the download cannot use, and its caption.
std::string FileRefusalText(const board::Failure& failure);
inline constexpr const char* FileRefusalCaption = "Open Error";

// The read-back's line: verified, the first differing address, or not read.
std::string ReadBackLine(const board::Result<board::Comparison>& readBack);

// The chain line the opening logs when the chain is not usable, and an attach's.
inline constexpr const char* OpeningChainOffText = "JTAG boundary scan not enabled .... board tests will not work!";
inline constexpr const char* AttachChainOffText = "JTAG boundary scan chain disabled .... board tests will not work!";
// The log line of a chain check that did not find the chain usable: notEnabled when the
// board said so or there is no board to ask, another line when it did not answer.
std::optional<std::string> ChainLine(const board::Result<board::Done>& check, const std::string& notEnabled);

}  // namespace faces
