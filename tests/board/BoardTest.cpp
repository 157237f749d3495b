/*
 * Tests the board layer against a simulated device: downloads of configuration files, read-back
 * comparison, refused files, stop requests, the typed failures of each operation, a board that
 * goes silent, reading a configuration back out, the board texts and the simulator's report
 * record. Every fixture test gets a fresh simulated device, a board object on it with a fixed
 * clock, and an observer that records what the board reports. SetUp makes a folder of the test's
 * own and writes an information block; TearDown removes the folder. Files are written into that
 * folder and then read by ConfigurationImage::Read before a download.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardText.h"
#include "board/ConfigurationImage.h"
#include "board/Download.h"
#include "link/Reporter.h"
#include "link/Reports.h"
#include "sim/SimBackend.h"
#include "support/FixedTime.h"
#include "support/ReportRecorder.h"
#include "support/SystemWords.h"

namespace fs = std::filesystem;
using namespace board;

namespace {

// Without the i / 256 term, byte 256 would equal byte 0 (256 * 31 + 7 is 7 modulo 256); with it,
// byte 256 is 8, so a page written one page off no longer matches.
std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 256 + 7);
    return bytes;
}

// Records the events of an operation in order, and stops when asked after a number of pages.
struct RecordingObserver final : BoardObserver {
    void FileRead(std::size_t bytes) override { events.push_back("read " + std::to_string(bytes)); }
    // Each progress call counts as one page; the total is ignored and only the last done value is
    // kept.
    void Progress(std::size_t done, std::size_t) override { lastProgress = done; ++pages; }
    void BlockNotRead() override { events.push_back("block not read"); }
    void SerialGiven(uint16_t serial) override { events.push_back("serial " + std::to_string(serial)); }
    void BlockWriteFailed(const std::optional<BoardInfo>& readBack) override
    {
        events.push_back(readBack ? "block read back" : "block unknown");
    }
    // The end is logged as its enumerator's number, not its name.
    void FlashEnded(DownloadEnd end) override { events.push_back("end " + std::to_string(static_cast<int>(end))); }
    // An unset stopAfterPages never stops; once set, the stop is asked for as soon as that many
    // pages have been reported.
    bool StopRequested() override { return stopAfterPages && pages >= *stopAfterPages; }

    std::vector<std::string> events;
    std::size_t lastProgress = 0;
    int pages = 0;
    std::optional<int> stopAfterPages;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and separate tests out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("tarvik-board-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // Each test starts from an information block written from a default value, whatever the
        // simulator held before.
        dev.Board().WriteInfoBlock({});
        boardObject.SetObserver(&observer);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = m_dir / name;
        // The stream is a temporary, so it is closed and the file complete before the path is
        // returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    sim::SimBackend dev;
    // Declared after dev, so the board is built on a device that already exists and is destroyed
    // before it.
    Board boardObject{dev, FixedTime};
    RecordingObserver observer;
    fs::path m_dir;
};

TEST_F(BoardTest, DownloadWritesFlashRecordsAndReadsBackEqual)
{
    const std::vector<uint8_t> content = Pattern(1000);
    const std::string path = WriteFile("blink.rbf", content);
    const Result<ConfigurationImage> image = ConfigurationImage::Read(path);
    const Result<DownloadResult> result = boardObject.Download(image);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result->end, DownloadEnd::Configured);
    EXPECT_EQ(result->block, BlockEnd::Written);
    EXPECT_EQ(result->fileBytes, 1000u);
    EXPECT_FALSE(result->chain.has_value());
    ASSERT_TRUE(result->info.fileName.has_value());
    // The stored file name is the path cut to the block's maximum length.
    EXPECT_EQ(*result->info.fileName, path.substr(0, infoblock::MaxFileNameLength));
    EXPECT_EQ(text::Date(*result->info.lastProgrammed), "03/15/2026 at 14:05:09");
    EXPECT_TRUE(std::equal(content.begin(), content.end(), dev.Board().Flash().begin() + ConfigAreaAddress));
    // 256 progress calls for a 1000-byte file: the count follows the configuration area, not the
    // file's length.
    EXPECT_EQ(observer.pages, 256);

    const Result<Comparison> same = boardObject.ReadBack(*image);
    ASSERT_TRUE(same.Ok());
    // An empty comparison means every byte matched.
    EXPECT_FALSE(same->has_value());

    // One flipped bit is enough: the comparison names the first differing address and the byte the
    // file expected there.
    dev.Board().Flash()[ConfigAreaAddress + 517] ^= 0x10;
    const Result<Comparison> differs = boardObject.ReadBack(*image);
    ASSERT_TRUE(differs.Ok());
    ASSERT_TRUE(differs->has_value());
    EXPECT_EQ((*differs)->address, static_cast<unsigned>(ConfigAreaAddress + 517));
    EXPECT_EQ((*differs)->expected, content[517]);
}

TEST_F(BoardTest, BlankBoardTakesTheNumberEvenWhenTheFileCannotBeOpened)
{
    // Zeroing the first two bytes makes the board count as blank, so the serial given to Download
    // is written to it.
    dev.Board().Flash()[0] = dev.Board().Flash()[1] = 0;
    const Result<DownloadResult> result = boardObject.Download(ConfigurationImage::Read((m_dir / "missing.rbf").string()), 42);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, FailureKind::FileRefused);
    EXPECT_EQ(result.Error().cause, systemwords::NoSuchFile());
    // The serial is given before the file is refused, and nothing else is reported.
    EXPECT_EQ(observer.events, std::vector<std::string>{"serial 42"});
    EXPECT_EQ(infoblock::Serial(dev.Board().Flash()), 42);
}

// Files the system or the board's limits refuse, with the cause named as the system gives it.
TEST_F(BoardTest, RefusedFilesNameTheirCauseAndSendNothing)
{
    const std::string folder = (m_dir / "labs").string();
    fs::create_directories(folder);
    // The too-long row's file is MaxConfigFileBytes + 5 bytes, so with an area of 32767 bytes the
    // message reads 32772.
    const struct {
        std::string path;
        FileProblem problem;
        std::string cause;
    } rows[] = {
        {folder, FileProblem::CannotOpen, systemwords::IsAFolder()},
        {(m_dir / "none.rbf").string(), FileProblem::CannotOpen, systemwords::NoSuchFile()},
        {WriteFile("empty.rbf", {}), FileProblem::Empty, "the file is empty: it holds no configuration"},
        {WriteFile("big.rbf", Pattern(MaxConfigFileBytes + 5)), FileProblem::TooLong,
         "the file is 32772 bytes long; the board's configuration area holds 32767 bytes"},
    };
    dev.Board().Flash()[0] = 7;  // not blank: nothing to number
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Serial 1 is passed but never used, since the board is not blank.
        const Result<DownloadResult> result = boardObject.Download(ConfigurationImage::Read(row.path), 1);
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(result.Error().kind, FailureKind::FileRefused);
        EXPECT_EQ(result.Error().cause, row.cause);
        EXPECT_EQ(result.Error().file, row.problem);
    }
}

TEST_F(BoardTest, StopRequestEndsAfterThePageInFlightAndLeavesTheBlockAlone)
{
    // The first 256 bytes of flash are kept to show that a stopped download leaves them unchanged.
    const auto blockBefore = std::vector<uint8_t>(dev.Board().Flash().begin(), dev.Board().Flash().begin() + 256);
    observer.stopAfterPages = 3;
    const std::string path = WriteFile("blink.rbf", Pattern(1000));
    const Result<DownloadResult> result = boardObject.Download(ConfigurationImage::Read(path));
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result->end, DownloadEnd::Stopped);
    // Exactly three pages: the page in flight is finished and no further page is started.
    EXPECT_EQ(observer.pages, 3);
    EXPECT_TRUE(std::equal(blockBefore.begin(), blockBefore.end(), dev.Board().Flash().begin()));
    // After a stop the board stays in programming mode.
    EXPECT_TRUE(dev.Board().InProgrammingMode());
}

// Each operation's failure, by what the board did.
TEST_F(BoardTest, OperationsAnswerWithTypedFailures)
{
    EXPECT_TRUE(boardObject.CheckChain().Ok());
    dev.Board().SetJtagChainEnabled(false);
    EXPECT_EQ(boardObject.CheckChain().Error().kind, FailureKind::ChainNotUsable);
    dev.Board().SetJtagChainEnabled(true);

    // A refused capture fails only that one call; the next capture succeeds.
    dev.Board().RefuseNextCapture();
    EXPECT_EQ(boardObject.CapturePins().Error().kind, FailureKind::Refused);
    EXPECT_TRUE(boardObject.CapturePins().Ok());

    dev.Board().RefuseNextCommand();
    const Result<Done> refused = boardObject.DriveAll(true);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().kind, FailureKind::NotDone);
    EXPECT_EQ(refused.Error().command, boardlink::DriveAllHigh);

    // One dropped reply fails only the call that waited for it.
    dev.DropNextReply();
    EXPECT_EQ(boardObject.LeaveTestMode().Error().kind, FailureKind::NoReply);
    EXPECT_TRUE(boardObject.DrivePin(23, PinLevel::Low).Ok());

    dev.RefuseAccess(true);
    // Forgetting the board makes the next operation open the device again, where it meets the
    // refused access.
    boardObject.ForgetBoard();
    const Result<InfoBlock> cannotOpen = boardObject.ReadInfoBlock();
    ASSERT_FALSE(cannotOpen.Ok());
    EXPECT_EQ(cannotOpen.Error().kind, FailureKind::CannotOpen);
    EXPECT_EQ(cannotOpen.Error().node, dev.BoardPath());
    EXPECT_EQ(cannotOpen.Error().fix, systemwords::AccessFixBrief);

    dev.RefuseAccess(false);
    // An unplugged board is a missing board, a different failure from one that cannot be opened.
    dev.Unplug();
    EXPECT_EQ(boardObject.CheckChain().Error().kind, FailureKind::NoBoard);
}

// The board, not its link, knows the system's words for the fix: its log names the fix under
// the node that may not be opened, as its failure does.
TEST_F(BoardTest, UnopenableBoardLogsTheFixUnderTheNode)
{
    ReportRecorder window;
    boardObject.SetReporter(&window);
    dev.RefuseAccess(true);
    ASSERT_EQ(boardObject.CheckChain().Error().kind, FailureKind::CannotOpen);
    const auto named = std::find(window.log.begin(), window.log.end(),
                                 "Cannot open board device " + dev.BoardPath() + ": Permission denied");
    ASSERT_NE(named, window.log.end());
    // Checked before dereferencing: the fix must be the line right after the node's line.
    ASSERT_NE(named + 1, window.log.end());
    EXPECT_EQ(*(named + 1), "  Fix: " + systemwords::AccessFixBrief);
}

// A board that stops answering costs an operation at most two waits, and the chain check at
// the end says the board did not answer rather than that the chain is off.
TEST_F(BoardTest, SilentBoardCostsAtMostTwoTimeOuts)
{
    const std::string path = WriteFile("blink.rbf", Pattern(1000));
    // The board goes silent at the start, after a few exchanges and in the middle of the pages.
    for (std::size_t after : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
        SCOPED_TRACE(after);
        dev.StopAnsweringAfter(after);
        const uint64_t before = dev.ElapsedMs();
        const Result<DownloadResult> result = boardObject.Download(ConfigurationImage::Read(path));
        // Two read timeouts plus one second of slack bound the whole download.
        EXPECT_LE(dev.ElapsedMs() - before, 2u * boardlink::ReadTimeoutMs + 1000u);
        // The download still returns a result: the failure shows in its end and in the chain
        // check's NoReply.
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(result->end, DownloadEnd::FlashUpdateFailed);
        ASSERT_TRUE(result->chain.has_value());
        EXPECT_EQ(result->chain->kind, FailureKind::NoReply);
        // Answers resume for the next iteration.
        dev.StopAnsweringAfter(std::nullopt);
    }
}

// What a board holds, read out, is a file whose download writes the same configuration
// area: the file's bytes without the erased flash (0xFF) a download writes after them, which
// cannot be told apart from bytes 0xFF at the file's end.
TEST_F(BoardTest, ReadConfigurationGivesBackWhatADownloadWrote)
{
    std::vector<uint8_t> endsErased = Pattern(500);
    // A last byte other than 0xFF marks where the file really ends, so the 20 bytes 0xFF appended
    // after it must not come back.
    endsErased.back() = 0x11;
    const std::vector<uint8_t> readEndsErased = endsErased;
    endsErased.insert(endsErased.end(), 20, uint8_t{0xFF});
    std::vector<uint8_t> wholeArea = Pattern(MaxConfigFileBytes);
    // The whole-area and one-page files also end in a byte other than 0xFF, so nothing is cut from
    // what is read.
    wholeArea.back() = 0x22;
    std::vector<uint8_t> onePage = Pattern(FlashPageSize);
    onePage.back() = 0x33;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint8_t> read;
    } rows[] = {
        {"file ending in bytes 0xFF", endsErased, readEndsErased},
        {"file as long as the area takes", wholeArea, wholeArea},
        {"file of one page", onePage, onePage},
    };
    const auto area = [](sim::SimBackend& board) {
        const auto& flash = board.Board().Flash();
        return std::vector<uint8_t>(flash.begin() + ConfigAreaAddress, flash.begin() + ConfigAreaAddress + ConfigAreaSize);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = WriteFile("lab.rbf", row.file);
        ASSERT_EQ(boardObject.Download(ConfigurationImage::Read(path))->end, DownloadEnd::Configured);
        // Pages are reset so that only the read's progress is counted, again 256 pages up to
        // ConfigAreaSize.
        observer.pages = 0;
        const Result<std::vector<uint8_t>> read = boardObject.ReadConfiguration();
        ASSERT_TRUE(read.Ok());
        EXPECT_EQ(*read, row.read);
        EXPECT_EQ(observer.pages, 256);
        EXPECT_EQ(observer.lastProgress, ConfigAreaSize);

        // Downloaded into another board, the bytes read give the same configuration area.
        sim::SimBackend other;
        // A second simulated board, downloaded with the bytes read, must end with the same
        // configuration area byte for byte.
        Board second(other, FixedTime);
        const std::string saved = WriteFile("saved.rbf", *read);
        ASSERT_EQ(second.Download(ConfigurationImage::Read(saved))->end, DownloadEnd::Configured);
        EXPECT_EQ(area(other), area(dev));
    }
}

TEST_F(BoardTest, ReadConfigurationOfAnErasedBoardIsEmptyAndStopsWhenAsked)
{
    // A board whose configuration area is erased reads as an empty configuration.
    const Result<std::vector<uint8_t>> erased = boardObject.ReadConfiguration();
    ASSERT_TRUE(erased.Ok());
    EXPECT_TRUE(erased->empty());

    observer.pages = 0;
    observer.stopAfterPages = 3;
    // Unlike a stopped download, which succeeds with a Stopped end, a stopped read fails with
    // Stopped.
    const Result<std::vector<uint8_t>> stopped = boardObject.ReadConfiguration();
    ASSERT_FALSE(stopped.Ok());
    EXPECT_EQ(stopped.Error().kind, FailureKind::Stopped);
    EXPECT_EQ(observer.pages, 3);
}

TEST(BoardTextTest, TextsFromBoardData)
{
    EXPECT_EQ(text::Serial(42), "TRK_00042");
    EXPECT_EQ(text::Date({3, 5, 2026, 7, 8, 9}), "03/05/2026 at 07:08:09");
    EXPECT_EQ(text::FileName("caf\xc3\xa9.rbf"), "caf\xc3\xa9.rbf");
    // A file name byte that is not UTF-8 comes out as its UTF-8 character, while valid UTF-8
    // passes unchanged.
    EXPECT_EQ(text::FileName("caf\xe9.rbf"), "caf\xc3\xa9.rbf");
    EXPECT_EQ(text::PinLabel(0), "P023");
    EXPECT_EQ(text::PinLabel(39), "In92");
}

}  // namespace

namespace {

// A long run (a watch at a high rate) keeps a bounded record of the reports, and none at all
// when nobody asked for one.
TEST(SimRecordTest, RecordIsBoundedAndOnlyKeptWhenAsked)
{
    sim::SimBackend dev;
    Board boardObject(dev);
    // More than twice the record limit, so the record must have been cut back at least once.
    const std::size_t exchanges = 2 * sim::SimBackend::MaxRecordedReports + 10;
    for (std::size_t i = 0; i < exchanges; ++i)
        ASSERT_TRUE(boardObject.DriveAll(true).Ok());
    // The record stays between one and two limits long, with each received report matched by a
    // sent one and the newest command last.
    EXPECT_LT(dev.Received().size(), 2 * sim::SimBackend::MaxRecordedReports);
    EXPECT_GE(dev.Received().size(), sim::SimBackend::MaxRecordedReports);
    EXPECT_EQ(dev.Received().size(), dev.Sent().size());
    EXPECT_EQ(dev.Received().back()[boardlink::CommandByte], boardlink::DriveAllHigh);

    dev.ClearRecord();
    // With the record cleared and recording off, a further exchange leaves nothing recorded.
    dev.SetRecording(false);
    ASSERT_TRUE(boardObject.DriveAll(false).Ok());
    EXPECT_TRUE(dev.Received().empty());
}

}  // namespace
