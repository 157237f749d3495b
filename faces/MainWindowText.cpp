/*
 * Turns the board object's answers into the texts the main window shows: the four
 * information-block boxes after an opening, an attach or a download, and the lines for a refused
 * file, a read-back and a chain check. None of the functions keeps state. DownloadFields takes the
 * boxes shown before and returns them changed, so the face passes its current fields in. Missing
 * values fall back to UnknownText, except that an opening with no board to open shows an empty
 * file name and the text of serial number zero.
 */
#include "faces/MainWindowText.h"

#include "board/BoardText.h"
#include "board/Download.h"

namespace faces {

using namespace board;

namespace {

// No board to read: the boxes show what an empty reply shows, a blank serial number and no
// file name.
bool NoBoard(const std::optional<Failure>& failure)
{
    // Only these two failure kinds count as no board; any other failure, or none, leaves missing
    // fields at UnknownText.
    return failure && (failure->kind == FailureKind::NoBoard || failure->kind == FailureKind::CannotOpen);
}

std::string DateOr(const std::optional<ProgrammingDate>& date) { return date ? text::Date(*date) : UnknownText; }

std::string CyclesOr(const std::optional<uint32_t>& cycles) { return cycles ? std::to_string(*cycles) : UnknownText; }

}  // namespace

BoardFields OpeningFields(const InfoRead& read)
{
    const BoardInfo& answered = read.answered;
    const bool noBoard = NoBoard(read.failure);
    BoardFields fields;
    fields.file = answered.fileName ? text::FileName(*answered.fileName) : noBoard ? "" : UnknownText;
    fields.serial = answered.serial ? text::Serial(*answered.serial) : noBoard ? text::Serial(0) : UnknownText;
    // Any failure, or a missing date or count, leaves both boxes at their UnknownText defaults,
    // even when one of them came back.
    if (!read.failure && read.read.lastProgrammed && read.read.cycles) {
        fields.lastProgrammed = text::Date(*read.read.lastProgrammed);
        // The count is shown as a signed 32-bit number, so a count of 4294967295 shows as -1.
        fields.cycles = std::to_string(static_cast<int32_t>(*read.read.cycles));
    }
    return fields;
}

BoardFields AttachFields(const InfoRead& read)
{
    const BoardInfo& answered = read.answered;
    BoardFields fields;
    fields.serial = answered.serial ? text::Serial(*answered.serial) : UnknownText;
    fields.lastProgrammed = DateOr(answered.lastProgrammed);
    fields.cycles = CyclesOr(answered.cycles);
    fields.file = answered.fileName ? text::FileName(*answered.fileName) : UnknownText;
    return fields;
}

BoardFields DownloadFields(const DownloadResult& done, BoardFields shown)
{
    // The file box is never touched here, and NotRead keeps the three other boxes as they were
    // shown.
    switch (done.block) {
    case BlockEnd::Written:
    case BlockEnd::ReadBack:
        shown.serial = done.info.serial ? text::Serial(*done.info.serial) : UnknownText;
        shown.lastProgrammed = DateOr(done.info.lastProgrammed);
        shown.cycles = CyclesOr(done.info.cycles);
        break;
    case BlockEnd::NotRead: break;
    case BlockEnd::Unknown:
        shown.serial = UnknownText;
        shown.lastProgrammed = UnknownText;
        shown.cycles = UnknownText;
        break;
    }
    return shown;
}

std::string FileRefusalText(const Failure& failure)
{
    switch (failure.file) {
    case FileProblem::Empty: return "The RBF file is empty: it holds no configuration to download";
    case FileProblem::TooLong:
        return "The RBF file is " + std::to_string(failure.fileBytes) + " bytes long; the board's configuration area holds " +
               std::to_string(MaxConfigFileBytes) + " bytes";
    case FileProblem::CannotOpen: break;
    }
    // CannotOpen, and any value the switch does not list, end here.
    return "Uable to open RBF file";
}

std::string ReadBackLine(const Result<Comparison>& readBack)
{
    if (!readBack)
        return "  Read-back: not read back";
    // A read-back that ran holds an optional difference: a value gives the first differing
    // address, none means verified.
    if (readBack->has_value())
        return "  Read-back: differs at " + text::Address((*readBack)->address);
    return "  Read-back: verified";
}

std::optional<std::string> ChainLine(const Result<Done>& check, const std::string& notEnabled)
{
    if (check.Ok())
        return std::nullopt;
    // A board that did not answer has not said that its chain is off.
    if (check.Error().kind == FailureKind::NoReply)
        return "JTAG boundary scan chain not checked: the board did not answer";
    return notEnabled;
}

}  // namespace faces
