/*
 * Drives BoardLink's report exchange against a simulated board through the SimLinkTest fixture,
 * whose board, link and window members every test here uses. The board records what it received
 * and can be unplugged, refused, made to drop, delay or fail, while the window collects log lines
 * and counts registrations. Each test sets a command with SetCommand, presets the reply's status
 * byte, calls ExchangeReports, then checks the reply buffer, the bytes the board got, the log and
 * whether the device counts as found. Together they pin down the order of board search, write and
 * read, and what each failure leaves for the next exchange.
 */
#include <gtest/gtest.h>

#include "support/RecordingWindow.h"

using namespace boardlink;

namespace {

// Adds nothing to SimLinkTest; it only gives these tests their group name.
class ExchangeTest : public SimLinkTest {};

TEST_F(ExchangeTest, NoBoardIsSilentAndLeavesTheReplyUntouched)
{
    // Unplugged before any exchange, so the search finds no board at all.
    board.Unplug();
    // Every byte is preset, report id byte 0 included, so any write by the exchange would show;
    // with no board not even byte 0 changes, unlike after a timed-out read.
    link.ReplyReport().fill(0x5A);
    link.ReplyReport()[StatusByte] = StatusPreset;
    const ReportBuffer before = link.ReplyReport();
    link.SetCommand(JtagCheck, 1, 0);
    link.ExchangeReports();
    EXPECT_EQ(link.ReplyReport(), before);
    // A missing board is not logged, and nothing is registered.
    EXPECT_TRUE(window.log.empty());
    EXPECT_FALSE(link.DeviceFound());
}

TEST_F(ExchangeTest, SendsTheOutputReportLengthWithReportIdZero)
{
    // Byte 0 is set to 0x77 to show that the link puts report id 0 there before sending, whatever
    // the caller left.
    link.CommandReport()[0] = 0x77;
    link.SetCommand(JtagCheck, 1, 0);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    ASSERT_EQ(board.Received().size(), 1u);
    const auto& sent = board.Received()[0];
    // The whole report goes out at ReportByteLength bytes, id byte included, not just the part the
    // command uses.
    EXPECT_EQ(sent.size(), sim::SimBackend::ReportByteLength);
    EXPECT_EQ(sent[0], 0);
    // SetCommand's arguments fill bytes 1 to 4: the command, then 1, then two zero bytes.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 1, sent.begin() + 5), (std::vector<uint8_t>{JtagCheck, 1, 0, 0}));
    // The board answered, so the preset status was replaced by StatusSuccess.
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusSuccess);
    EXPECT_TRUE(link.DeviceFound());
    EXPECT_EQ(link.BoardDevicePath(), sim::SimBackend::DefaultBoardPath);
    // Finding the board the first time made one registration with the window.
    EXPECT_EQ(window.registrations, 1);
}

TEST_F(ExchangeTest, JtagCheckAfterWriteMemoryCarriesTheLeftoverData)
{
    // The 56 data bytes are written from DataByte on, after SetCommand has laid out the header.
    link.SetCommand(WriteMemory, 56, PageBufferAddress);
    for (int i = 0; i < 56; ++i)
        link.CommandReport()[DataByte + i] = static_cast<uint8_t>(i + 1);
    link.ExchangeReports();
    // This SetCommand changes only the header, so the 56 bytes from the write are still in the
    // report and reach the board again.
    link.SetCommand(JtagCheck, 1, 0);
    link.ExchangeReports();
    // at(1) is the second report the board received; at throws if it never arrived.
    const auto& check = board.Received().at(1);
    EXPECT_EQ(check[1], JtagCheck);
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(check[DataByte + i], i + 1) << "data byte " << i;
}

TEST_F(ExchangeTest, TimeoutLogsClosesAndTheNextExchangeSearchesAgain)
{
    // Opening the board first makes the timeout below hit a device that is open.
    link.ExchangeReports();  // opens the board
    link.ReplyReport().fill(0x33);
    link.ReplyReport()[StatusByte] = StatusPreset;
    // The board swallows the reply to the next command, so the read waits out its full time.
    board.DropNextReply();
    link.SetCommand(JtagCheck, 1, 0);
    link.ExchangeReports();
    // A timeout gives two lines: the read's own and the link's summary.
    EXPECT_EQ(window.log, (std::vector<std::string>{"ReadFile timeout", "Can't read from device"}));
    EXPECT_FALSE(link.DeviceFound());
    // The expected reply is the preset with only byte 0 set to 0: nothing from the board was
    // copied in.
    ReportBuffer expected;
    expected.fill(0x33);
    expected[0] = 0;
    expected[StatusByte] = StatusPreset;
    EXPECT_EQ(link.ReplyReport(), expected);
    // After the timeout the link holds no handle on the board.
    EXPECT_EQ(board.OpenHandleCount(), 0u);
    EXPECT_EQ(board.ElapsedMs(), 6000u) << "the read waits 6000 ms, no more";

    // The next exchange searches again, registers a second time and gets an answer as before.
    link.ExchangeReports();
    EXPECT_TRUE(link.DeviceFound());
    EXPECT_EQ(window.registrations, 2);
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusSuccess);
}

// A reply that arrives after its read gave up waits in the device's queue; it is discarded
// before the next command, so that command gets its own reply, not the stale one.
TEST_F(ExchangeTest, LateReplyIsNeverTakenForTheNextCommandsReply)
{
    // A known byte at flash 0x40 lets the later ReadMemory reply be told from any other.
    board.Board().Flash()[0x40] = 0x99;
    board.InjectFault(sim::LinkFault::LateReply);
    link.SetCommand(ProgramMode, 8, 1);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    // ProgramMode's read gave up, so the preset status is still in place.
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusPreset);
    EXPECT_EQ(window.log, (std::vector<std::string>{"ReadFile timeout", "Can't read from device"}));

    link.SetCommand(ReadMemory, 16, 0x40);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusRead);
    // Byte 2 of the reply holds the command it answers, which tells the read's reply from
    // ProgramMode's.
    EXPECT_EQ(link.ReplyReport()[2], ReadMemory) << "the reply is the read's, not the late one of ProgramMode";
    EXPECT_EQ(link.ReplyReport()[DataByte], 0x99);
    // Discarding the stale reply sent nothing to the board: only the two commands arrived.
    EXPECT_EQ(board.Received().size(), 2u);
}

TEST_F(ExchangeTest, WriteFailureLogsTimeLineAndTheReadStepReopens)
{
    // The board is opened first so that the failing write meets an open device.
    link.ExchangeReports();
    board.FailNextWrite();
    // Empties the board's record so Received shows only this exchange.
    board.ClearRecord();
    link.SetCommand(JtagCheck, 1, 0);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    // The failed write is not repeated; the read step found the board again and waited
    // for a reply to a command that never went out.
    EXPECT_EQ(window.log, (std::vector<std::string>{"<time>", "  Can't write to device", "ReadFile timeout",
                                                    "Can't read from device"}));
    EXPECT_TRUE(board.Received().empty());
    // One registration from the first exchange and one from the read step's new search.
    EXPECT_EQ(window.registrations, 2);
}

TEST_F(ExchangeTest, FirstMatchingInterfaceIsTheBoard)
{
    // Both added interfaces carry the board's vendor id; by the opened paths below, the first is
    // listed before the board with another product id and the second after it with the board's
    // ids.
    board.AddOtherDevice({"/dev/hidraw-other", BoardVendorId, 0x1300, {}}, true);
    board.AddOtherDevice({"/dev/hidraw-second", BoardVendorId, BoardProductId, {}}, false);
    link.ExchangeReports();
    EXPECT_EQ(link.BoardDevicePath(), sim::SimBackend::DefaultBoardPath);
    EXPECT_EQ(board.OpenHandleCount(), 3u);  // query, write and read handles of the board only
    // The other interface is opened once to read its ids and is not kept, since only the board's
    // three handles stay open.
    EXPECT_EQ(board.OpenedPaths(), (std::vector<std::string>{"/dev/hidraw-other", sim::SimBackend::DefaultBoardPath,
                                                             sim::SimBackend::DefaultBoardPath,
                                                             sim::SimBackend::DefaultBoardPath}))
        << "the interface after the board is never examined";
}

TEST_F(ExchangeTest, MouseUsageGivesTheSystemDeviceNoticeAndIsStillUsed)
{
    // The link logs the notice block for this usage, yet the exchange goes on and the board's
    // success status arrives.
    board.SetBoardCaps({0x0001, 0x0002, 65, 65});
    link.SetCommand(JtagCheck, 1, 0);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    EXPECT_EQ(window.log, (std::vector<std::string>{"", "*************************", "The device is a system mouse.",
                                                    "Windows 2000 and Windows XP don't allow applications",
                                                    "to directly request Input reports from or ",
                                                    "write Output reports to these devices.",
                                                    "*************************", ""}));
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusSuccess);
}

TEST_F(ExchangeTest, ReportLengthsOutsideTheBuffersRefuseTheBoard)
{
    // Each length lies outside what the link's buffers take, so the board is refused before any
    // write.
    for (const uint16_t length : {uint16_t{60}, uint16_t{257}}) {
        // A fresh link each round, so a board found in an earlier round does not carry over.
        BoardLink fresh(board, &window);
        window.log.clear();
        board.SetBoardCaps({0xFF00, 1, length, 65});
        board.ClearRecord();
        fresh.ExchangeReports();
        EXPECT_FALSE(fresh.DeviceFound()) << length;
        EXPECT_TRUE(board.Received().empty()) << length;
        ASSERT_EQ(window.log.size(), 1u) << length;
        // The single log line says the board was refused and names its node.
        EXPECT_NE(window.log[0].find("refused"), std::string::npos) << window.log[0];
        EXPECT_NE(window.log[0].find(sim::SimBackend::DefaultBoardPath), std::string::npos);
    }
}

TEST_F(ExchangeTest, UnopenableBoardNamesTheNodeAndFailsWithoutWaiting)
{
    // Opening the node fails with permission denied; SetAccessFix gives the text logged after
    // "Fix:".
    board.RefuseAccess(true);
    link.SetAccessFix("replug the board");
    link.SetCommand(JtagCheck, 1, 0);
    link.ReplyReport()[StatusByte] = StatusPreset;
    link.ExchangeReports();
    // The node and the reason, then the fix its owner gave, said once although the write
    // step and the read step each searched.
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "Cannot open board device /dev/hidraw-sim0: Permission denied",
                              "  Fix: replug the board",
                              "<time>",
                              "  Can't write to device",
                              "Undefined error",
                              "Can't read from device",
                          }));
    // No time passes, since no device was open to wait on.
    EXPECT_EQ(board.ElapsedMs(), 0u);
    EXPECT_EQ(link.ReplyReport()[StatusByte], StatusPreset);
    EXPECT_FALSE(link.DeviceFound());
}

TEST_F(ExchangeTest, OpenFailureIsSaidAgainOnlyWhenSomethingChanged)
{
    // Counts the open-failure lines and clears the log, so each step sees only its own exchange's
    // lines.
    auto permissionLines = [this] {
        std::size_t count = 0;
        for (const std::string& line : window.log)
            count += line.starts_with("Cannot open board device ") ? 1 : 0;
        window.log.clear();
        return count;
    };
    board.RefuseAccess(true);
    link.ExchangeReports();
    EXPECT_EQ(permissionLines(), 1u);
    link.ExchangeReports();
    EXPECT_EQ(permissionLines(), 0u) << "the same node, the same reason";

    board.Unplug();
    // The same board under a new node name.
    board.Plug("/dev/hidraw-sim1");
    link.ExchangeReports();
    EXPECT_EQ(permissionLines(), 1u) << "another node";

    // Once the board opens, nothing about access is logged.
    board.RefuseAccess(false);
    link.ExchangeReports();
    EXPECT_EQ(permissionLines(), 0u);
    board.RefuseAccess(true);
    board.FailNextWrite();
    link.ExchangeReports();  // the write fails, and the search of the read step may not open
    EXPECT_EQ(permissionLines(), 1u) << "the board opened in between";
}

}  // namespace
