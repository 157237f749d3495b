/*
 * Checks the command-line tool's text output: the per-board summary table, the progress bar, the
 * console that keeps a progress block below printed lines only on a terminal, and the pin changes
 * found between two captures.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/Console.h"
#include "cli/DownloadSummary.h"
#include "cli/PinWatch.h"
#include "cli/Session.h"
#include "cli/BoardAccess.h"

// The command-line tool's parts that talk to no board.
namespace {

using namespace cli;

TEST(SummaryTest, SaysWhichBoardGotWhichNumberAndCounts)
{
    std::vector<BoardDownload> boards(3);
    boards[0] = {"/dev/hidraw3", 42, std::nullopt, "TRK_00042", true, "FPGA configuration successful",
                 VerifyState::Matches, std::nullopt, {}, "1-1", false, ""};
    // The second row shows its old number 0 and new number 100 as two serials marked new; the
    // third has no serial and failed.
    boards[1] = {"/dev/hidraw10", 0, 100, "TRK_00100", true, "FPGA configuration successful",
                 VerifyState::NotAsked, std::nullopt, {}, "1-2", false, ""};
    boards[2] = {"/dev/hidraw11", std::nullopt, std::nullopt, "", false, "Flash memory update unsuccessful",
                 VerifyState::NotAsked, std::nullopt, {}, "1-3", false, "no-reply"};
    const std::vector<std::string> lines = SummaryLines(boards);
    // A header, one line per board, then the totals.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "BOARD          SERIAL                        RESULT");
    EXPECT_EQ(lines[1], "/dev/hidraw3   TRK_00042                     ok: FPGA configuration successful; verified");
    EXPECT_EQ(lines[2], "/dev/hidraw10  TRK_00000 -> TRK_00100 (new)  ok: FPGA configuration successful");
    EXPECT_EQ(lines[3], "/dev/hidraw11  TRK_?????                     FAILED: Flash memory update unsuccessful");
    EXPECT_EQ(lines[4], "3 boards: 2 programmed, 1 failed");

    EXPECT_EQ(VerifyText(VerifyState::Differs, 0x0185), "differs at 0x0185");
}

TEST(ConsoleTest, ProgressBarStaysInsideItsCells)
{
    EXPECT_EQ(ProgressLine("b", 0, 100, 10), "b [..........]   0%");
    EXPECT_EQ(ProgressLine("b", 50, 100, 10), "b [#####.....]  50%");
    // 32640 of 32767 is 99.6%, shown as 99% with 9 cells filled, so both the percentage and the
    // cells round down.
    EXPECT_EQ(ProgressLine("b", 32640, 32767, 10), "b [#########.]  99%");
    EXPECT_EQ(ProgressLine("b", 200, 100, 10), "b [##########] 100%");
    // A negative count and a zero total both show an empty bar, and a count over the total shows a
    // full one.
    EXPECT_EQ(ProgressLine("b", -5, 100, 10), "b [..........]   0%");
    EXPECT_EQ(ProgressLine("b", 5, 0, 10), "b [..........]   0%");
}

TEST(ConsoleTest, ProgressBlockOnlyOnATerminalAndAlwaysBelowTheLines)
{
    std::ostringstream out, err;
    // The third argument says the output is a terminal; only then is the progress block drawn.
    Console terminal(out, err, true);
    terminal.Progress({"a [..]", "b [..]"});
    terminal.Out("line");
    terminal.EndProgress();
    EXPECT_EQ(out.str(), "line\n");
    // Drawn, then taken away (two lines up, cleared) for the line and drawn again, then removed.
    EXPECT_EQ(err.str(), "a [..]\nb [..]\n\x1b[2F\x1b[Ja [..]\nb [..]\n\x1b[2F\x1b[J");

    std::ostringstream pipeOut, pipeErr;
    Console pipe(pipeOut, pipeErr, false);
    // Not on a terminal, so the progress block is never written and err holds only the message.
    pipe.Progress({"a [..]"});
    pipe.Err("message");
    pipe.EndProgress();
    EXPECT_EQ(pipeErr.str(), "message\n");
}

TEST(PinWatchTest, ChangesByHeaderPosition)
{
    PinCapture before;
    before.fill(0xFF);  // every pin undriven, high
    PinCapture after = before;
    // Pin 1 at position 13 is cell group 17: bits 51-53 in byte 6 (masks 0x10, 0x08, 0x04).
    after[6] = static_cast<uint8_t>(after[6] & ~0x18);  // driven (0x08 clear), low (0x10 clear)
    after[6] = static_cast<uint8_t>(after[6] | 0x04);   // driven to high
    // The bits changed in one cell group, so exactly one change is reported, at position 13.
    const std::vector<PinChange> changes = PinChanges(before, after);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].position, 13);
    // The change line gives the time, the header pin as P001, and the state from undriven high to
    // driven high.
    EXPECT_EQ(ChangeLine("14:05:09.123", changes[0]), "14:05:09.123 P001 1 -> H");
    EXPECT_TRUE(PinChanges(before, before).empty());
}

}  // namespace
