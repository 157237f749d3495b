/*
 * Checks the functions that turn what the board object read into box texts and log lines:
 * OpeningFields and AttachFields for an InfoRead, DownloadFields for a download's result against
 * the boxes as they stood, and ChainLine for the chain check. Blocks are built byte by byte with
 * MakeBlock and read back through a simulated board. The texts are thus checked against the board
 * object's own decoding, including lost replies and reads answered with another status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "board/Board.h"
#include "faces/MainWindowText.h"
#include "link/Reports.h"
#include "sim/SimBackend.h"

using namespace boardlink;
using namespace board;
using namespace faces;

namespace {

// Lays out a block: serial low byte first in bytes 0 and 1, six date bytes from byte 2, cycles
// little-endian in bytes 8 to 11, and the name from byte 12 with a closing zero. For example,
// serial 300 is 0x012C, which puts 0x2C at byte 0 and 0x01 at byte 1.
InfoBlock MakeBlock(uint16_t serial, std::array<uint8_t, 6> date, uint32_t cycles, const char* name)
{
    InfoBlock block{};
    // Bytes that no field sets keep 0xEE, so a null name leaves the name area with no zero byte.
    block.fill(0xEE);
    block[0] = static_cast<uint8_t>(serial & 0xFF);
    block[1] = static_cast<uint8_t>(serial >> 8);
    std::copy(date.begin(), date.end(), block.begin() + 2);
    for (int i = 0; i < 4; ++i)
        block[8 + i] = static_cast<uint8_t>(cycles >> (8 * i));
    if (name != nullptr) {
        std::memcpy(block.data() + 12, name, std::strlen(name));
        block[12 + std::strlen(name)] = 0;
    }
    return block;
}

// Compares the boxes one by one, so a failure names the box that differs.
void ExpectBoxes(const BoardFields& shown, const BoardFields& expected, const char* what)
{
    EXPECT_EQ(shown.serial, expected.serial) << what;
    EXPECT_EQ(shown.lastProgrammed, expected.lastProgrammed) << what;
    EXPECT_EQ(shown.file, expected.file) << what;
    EXPECT_EQ(shown.cycles, expected.cycles) << what;
}

struct DisplayCase {
    const char* what;
    InfoBlock block;
    uint8_t status;
    BoardFields opening;
    BoardFields attach;
};

// The block as the board object reads it from a board that holds it and answers its reads
// with status.
InfoRead ReadFromBoard(const InfoBlock& block, uint8_t status)
{
    // Copies the block to the start of the simulated flash. Any status other than StatusRead is
    // set as the answer to every ReadMemory.
    sim::SimBackend dev;
    std::copy(block.begin(), block.end(), dev.Board().Flash().begin());
    if (status != StatusRead)
        dev.Board().OverrideStatus(ReadMemory, status);
    Board board(dev);
    return board.ReadInfo();
}

TEST(MainWindowText, OpeningAttachAndDownloadTexts)
{
    const std::string longName(99, 'x');
    InfoBlock noZero = MakeBlock(1, {1, 2, 3, 4, 5, 6}, 9, nullptr);
    // Writes 115 'n' bytes from byte 12 with no zero; the expected file box holds 99 of them.
    std::memset(noZero.data() + 12, 'n', 115);
    // The date bytes read as month, day, years after 2000, hour, minute and second: {3, 15, 6, 14,
    // 5, 9} gives 03/15/2006 at 14:05:09, and a year byte of 255 gives 2255. The cycle count
    // 0xFFFFFFFF shows as -1 on opening and as 4294967295 on attach. With status 'R', the opening
    // leaves the date and count unknown, while the attach shows them.
    const DisplayCase cases[] = {
        {"serial 300", MakeBlock(300, {3, 15, 6, 14, 5, 9}, 7, "a.rbf"), 'S',
         {"TRK_00300", "03/15/2006 at 14:05:09", "a.rbf", "7"},
         {"TRK_00300", "03/15/2006 at 14:05:09", "a.rbf", "7"}},
        {"erased count", MakeBlock(65535, {12, 31, 255, 23, 59, 59}, 0xFFFFFFFF, ""), 'S',
         {"TRK_65535", "12/31/2255 at 23:59:59", "", "-1"},
         {"TRK_65535", "12/31/2255 at 23:59:59", "", "4294967295"}},
        {"year 0, month 0", MakeBlock(42, {0, 0, 0, 0, 0, 0}, 1, "b"), 'S',
         {"TRK_00042", "00/00/2000 at 00:00:00", "b", "1"},
         {"TRK_00042", "00/00/2000 at 00:00:00", "b", "1"}},
        {"name without zero byte", noZero, 'S',
         {"TRK_00001", "01/02/2003 at 04:05:06", std::string(99, 'n'), "9"},
         {"TRK_00001", "01/02/2003 at 04:05:06", std::string(99, 'n'), "9"}},
        {"reads not answered with S", MakeBlock(300, {3, 15, 6, 14, 5, 9}, 7, "a.rbf"), 'R',
         {"TRK_00300", "<unknown>", "a.rbf", "<unknown>"},
         {"TRK_00300", "03/15/2006 at 14:05:09", "a.rbf", "7"}},
    };
    for (const DisplayCase& c : cases) {
        const InfoRead read = ReadFromBoard(c.block, c.status);
        ExpectBoxes(OpeningFields(read), c.opening, c.what);
        ExpectBoxes(AttachFields(read), c.attach, c.what);

        // A download result with this block shows the attach texts, except that the file box keeps
        // what was typed.
        DownloadResult done;
        done.info = InfoOf(c.block);
        BoardFields typed;
        typed.file = "typed";
        BoardFields expected = c.attach;
        expected.file = "typed";
        ExpectBoxes(DownloadFields(done, typed), expected, c.what);
    }
}

// What the boxes show of a block that did not come back whole: nothing of a reply that was
// lost is taken from stale bytes, and no board at all shows as on the first opening.
TEST(MainWindowText, FieldsThatDidNotComeBack)
{
    struct Case {
        const char* what;
        std::function<void(sim::SimBackend&)> fault;
        BoardFields opening;
        BoardFields attach;
    };
    const Case cases[] = {
        {"no board", [](sim::SimBackend& dev) { dev.Unplug(); },
         {"TRK_00000", "<unknown>", "", "<unknown>"},
         {"<unknown>", "<unknown>", "<unknown>", "<unknown>"}},
        {"first read of page 0 lost", [](sim::SimBackend& dev) { dev.DropNextReply(0); },
         {"<unknown>", "<unknown>", "<unknown>", "<unknown>"},
         {"<unknown>", "<unknown>", "<unknown>", "<unknown>"}},
        {"second read of page 0 lost, the name runs into it", [](sim::SimBackend& dev) {
             // Static, so the pointer passed as the file name stays valid after the lambda
             // returns.
             static const std::string longName(60, 'n');
             dev.Board().WriteInfoBlock({.fileName = longName.c_str()});
             dev.DropNextReply(1);
         },
         {"TRK_00042", "<unknown>", "<unknown>", "<unknown>"},
         {"TRK_00042", "11/28/2026 at 09:30:05", "<unknown>", "7"}},
        {"a read of page 1 lost", [](sim::SimBackend& dev) { dev.DropNextReply(4); },
         {"TRK_00042", "<unknown>", "/home/student/morvane/blink.rbf", "<unknown>"},
         {"TRK_00042", "11/28/2026 at 09:30:05", "/home/student/morvane/blink.rbf", "7"}},
    };
    for (const Case& c : cases) {
        sim::SimBackend dev;
        Board board(dev);
        // An earlier reply leaves its bytes in the reply buffer, where a board was found.
        if (std::string(c.what) != "no board") {
            ASSERT_TRUE(board.CapturePins().Ok());
        }
        c.fault(dev);
        const InfoRead read = board.ReadInfo();
        // Every case here ends in a failure, yet some boxes can still be filled from the replies
        // that arrived.
        EXPECT_TRUE(read.failure) << c.what;
        ExpectBoxes(OpeningFields(read), c.opening, c.what);
        ExpectBoxes(AttachFields(read), c.attach, c.what);
    }
}

// The boxes after a download whose information block write failed: read back, they show what
// the board holds; not read back, the board's block is not known; not read at all, the boxes
// stay as they were.
TEST(MainWindowText, DownloadFieldsByWhatTheBlockEndedWith)
{
    const BoardFields before{"TRK_00042", "11/28/2026 at 09:30:05", "typed", "7"};
    DownloadResult done;
    done.info = {.serial = 42, .lastProgrammed = std::nullopt, .cycles = 8, .fileName = std::nullopt};
    // Read back, the boxes show the block's fields, with a missing date as unknown, and the file
    // box keeps the typed text.
    done.block = BlockEnd::ReadBack;
    ExpectBoxes(DownloadFields(done, before), {"TRK_00042", "<unknown>", "typed", "8"}, "read back");
    // Unknown blanks every box except the file box.
    done.block = BlockEnd::Unknown;
    ExpectBoxes(DownloadFields(done, before), {"<unknown>", "<unknown>", "typed", "<unknown>"}, "unknown");
    // NotRead leaves the boxes exactly as they were.
    done.block = BlockEnd::NotRead;
    ExpectBoxes(DownloadFields(done, before), before, "not read");
}

TEST(MainWindowText, ChainLineByTheCheck)
{
    // Builds a failed Result<Done> that holds only the given failure kind.
    auto failed = [](FailureKind kind) {
        Failure failure;
        failure.kind = kind;
        return Result<Done>(failure);
    };
    // Success gives no line. ChainNotUsable and NoBoard give the chain-off text passed in, and
    // NoReply gives its own not-checked line.
    EXPECT_EQ(ChainLine(Done{}, AttachChainOffText), std::nullopt);
    EXPECT_EQ(ChainLine(failed(FailureKind::ChainNotUsable), AttachChainOffText), AttachChainOffText);
    EXPECT_EQ(ChainLine(failed(FailureKind::NoBoard), OpeningChainOffText), OpeningChainOffText)
        << "no board to ask reads as a chain not enabled";
    EXPECT_EQ(ChainLine(failed(FailureKind::NoReply), OpeningChainOffText),
              "JTAG boundary scan chain not checked: the board did not answer");
}

}  // namespace
