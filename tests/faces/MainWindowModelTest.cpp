/*
 * Drives MainWindowModel against a simulated board and a fixed clock, and checks its boxes, log
 * lines, progress bar, message boxes and the requests it returns. The model does not call the
 * board itself. DeviceChanged, Download and WorkerIdle return Request values, and a test runs them
 * with MainWindowModel::Run, RunOpening or RunDownload on a board::Board, then feeds the result
 * back through Answered or DownloadEnded. TakeChanges tells which parts changed, and tests call it
 * first so that a later check sees only new changes. BoardBusy and the workerIdle flag say whether
 * the board works, and notifications that come while it works wait for WorkerIdle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Download.h"
#include "faces/MainWindowModel.h"
#include "link/DeviceWatcher.h"
#include "link/Reporter.h"
#include "link/Reports.h"
#include "sim/SimBackend.h"
#include "support/FixedTime.h"
#include "support/TempFolder.h"

using faces::BoardFields;
using faces::MainWindowModel;
using Request = MainWindowModel::Request;
using Operation = Request::Operation;
using Box = MainWindowModel::Box;

namespace {

// Every stamped log line these tests expect begins with this text, the moment FixedTime holds,
// followed by a space.
constexpr const char* Stamp = "03/15/2026 14:05:09 ";
// The boxes for the simulated board's default information block: serial, last programmed, file and
// cycle count.
const BoardFields SimBoardFields{"TRK_00042", "11/28/2026 at 09:30:05", "/home/student/morvane/blink.rbf", "7"};
// Default fields: after a detach the model's fields equal these, and an attach with no board shows
// them too.
const BoardFields Unknown{};
// The path the simulator reports for its board, so IsBoardNotification accepts it; OtherNode's
// path is not the board's.
const boardlink::DeviceNotification BoardNode{boardlink::DeviceTypeInterface, sim::SimBackend::DefaultBoardPath};
const boardlink::DeviceNotification OtherNode{boardlink::DeviceTypeInterface, "/dev/hidraw7"};

// The model on a simulated board, run as a face with one thread runs it: each request at
// once, its answer handed back; the board's lines go into the model's log.
class MainWindowModelTest : public ::testing::Test, public boardlink::Reporter {
protected:
    // The board object reports through this fixture, so the board's lines end up in the model's
    // log as they would under a face.
    MainWindowModelTest() { boardObject.SetReporter(this); }

    void LogLine(std::string text) override { model.LogLine(std::move(text)); }
    void LogTimestamped() override { model.LogTimestamped(); }

    // Opening, then RunOpening, in the same order the table tests use; after both, the log begins
    // with the initialized line.
    void Open()
    {
        model.Opening();
        MainWindowModel::RunOpening(boardObject, model);
    }
    // The log's lines from the index from.
    std::vector<std::string> LogFrom(std::size_t from) const
    {
        // from must not exceed the log's size, or the iterator would run past the end.
        return {model.Log().begin() + static_cast<std::ptrdiff_t>(from), model.Log().end()};
    }
    // workerIdle false means the board is working, so the tests expect the model to hold the
    // notification and return no requests.
    std::vector<Request> Notify(uint32_t event, const boardlink::DeviceNotification& node, bool workerIdle = true)
    {
        return model.DeviceChanged(event, node, workerIdle, IsBoard());
    }
    MainWindowModel::IsBoard IsBoard()
    {
        // Asks the board object whether a notification names its board, so here only BoardNode
        // counts as the board.
        return [this](const boardlink::DeviceNotification& n) { return boardObject.IsBoardNotification(n); };
    }
    // Runs each request on the board in the order given and hands its result back to the model, so
    // the next WorkerIdle sees the earlier work finished.
    void Answer(const std::vector<Request>& requests)
    {
        for (const Request& request : requests)
            model.Answered(request, MainWindowModel::Run(request, boardObject));
    }
    // board is declared before boardObject because the board object is built on it, and members
    // are built in declaration order.
    sim::SimBackend board;
    board::Board boardObject{board, FixedTime};
    MainWindowModel model{FixedTime};
};

// The opening and an attach on boards that answer whole, in part, or not at all: the boxes,
// the bar, and the log's lines after the attach's stamp.
TEST(MainWindowModel, OpeningAndAttachShowWhatTheBoardAnswered)
{
    // One kind of board: how it is set up, and the boxes and log lines expected after the opening
    // and after an attach.
    struct Case {
        const char* what;
        std::function<void(sim::SimBackend&)> setUp;
        BoardFields opening;
        std::vector<std::string> openingLines;  // after the first line
        BoardFields attach;
        std::vector<std::string> attachLines;  // after the attached line
    };
    // The chain-off texts differ between opening and attach for the same check. With reads
    // answered by another status, the opening knows only the serial and file, but the later attach
    // fills every box. With no board, the opening shows TRK_00000 and an empty file, and the
    // attach shows every box unknown.
    const Case cases[] = {
        {"every field", [](sim::SimBackend&) {}, SimBoardFields, {}, SimBoardFields, {}},
        {"chain off", [](sim::SimBackend& b) { b.Board().SetJtagChainEnabled(false); }, SimBoardFields,
         {"JTAG boundary scan not enabled .... board tests will not work!"}, SimBoardFields,
         {"JTAG boundary scan chain disabled .... board tests will not work!"}},
        {"reads not answered as reads", [](sim::SimBackend& b) { b.Board().OverrideStatus(boardlink::ReadMemory, 'R'); },
         {"TRK_00042", "<unknown>", "/home/student/morvane/blink.rbf", "<unknown>"}, {}, SimBoardFields, {}},
        {"no board", [](sim::SimBackend& b) { b.Unplug(); }, {"TRK_00000", "<unknown>", "", "<unknown>"},
         {"JTAG boundary scan not enabled .... board tests will not work!"}, Unknown,
         {"JTAG boundary scan chain disabled .... board tests will not work!"}},
    };
    // Each case builds its own board, board object and model, so no state carries over between
    // cases.
    for (const Case& c : cases) {
        sim::SimBackend board;
        c.setUp(board);
        board::Board boardObject(board, FixedTime);
        MainWindowModel model(FixedTime);
        model.Opening();
        MainWindowModel::RunOpening(boardObject, model);
        EXPECT_TRUE(model.TakeChanges().fields) << c.what;
        EXPECT_EQ(model.Fields(), c.opening) << c.what;
        EXPECT_EQ(model.Log().front(), std::string(Stamp) + "Tarvik (V1.02) initialized") << c.what;
        EXPECT_EQ(std::vector<std::string>(model.Log().begin() + 1, model.Log().end()), c.openingLines) << c.what;
        // After an opening, the progress bar's upper limit is 0x7FFF.
        EXPECT_EQ(model.ProgressUpper(), 0x7FFF) << c.what;

        // The log's size before the attach lets its lines be sliced off. The bar is set to 500 so
        // that the check at the end sees the attach reset it to 0.
        const std::size_t before = model.Log().size();
        model.SetProgressPos(500);
        // This predicate takes every notification as the board's, so even the no-board case gets
        // its attach request.
        const std::vector<Request> requests = model.DeviceChanged(
            boardlink::DeviceArrival, BoardNode, true, [](const auto&) { return true; });
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].operation, Operation::Attach) << c.what;
        // The attached line is written when the notification is taken, before the request has run.
        EXPECT_EQ(model.Log()[before], std::string(Stamp) + "Morvane FPGA board attached") << c.what;
        model.Answered(requests[0], MainWindowModel::Run(requests[0], boardObject));
        EXPECT_EQ(model.Fields(), c.attach) << c.what;
        // The lines after the attached line come only from answering the attach.
        EXPECT_EQ(std::vector<std::string>(model.Log().begin() + static_cast<std::ptrdiff_t>(before) + 1, model.Log().end()),
                  c.attachLines)
            << c.what;
        EXPECT_EQ(model.ProgressPos(), 0) << c.what;
    }
}

// A download's lines, boxes and message box: a whole file, a page the board refused, a file
// that cannot be opened, and a blank board that takes the file's number.
TEST(MainWindowModel, DownloadShowsItsOutcome)
{
    struct Case {
        const char* what;
        std::function<void(sim::SimBackend&)> setUp;
        std::string file;  // in the current folder; empty: a file that is not there
        std::vector<std::string> lines;
        BoardFields fields;  // the file box: the file's path
        std::vector<std::string> boxes;
    };
    // The line a 1000-byte file gives, matching the 1000 bytes written for each case that has a
    // file.
    const std::string read = "  Read 1000 bytes from RBF file";
    // A whole file moves the cycle count from 7 to 8 and the date to FixedTime's moment. A refused
    // page keeps the old date and count. A blank board, with serial 0, takes its number from the
    // file name 123.rbf and shows TRK_00123.
    const Case cases[] = {
        {"whole file", [](sim::SimBackend&) {}, "a.rbf", {read, std::string(Stamp) + "FPGA configuration successful"},
         {"TRK_00042", "03/15/2026 at 14:05:09", "", "8"}, {}},
        {"refused page", [](sim::SimBackend& b) { b.Board().RefusePage(board::ConfigAreaAddress); }, "a.rbf",
         {read, std::string(Stamp) + "Flash memory update unsuccessful"},
         {"TRK_00042", "11/28/2026 at 09:30:05", "", "7"}, {}},
        {"no such file", [](sim::SimBackend&) {}, "", {}, SimBoardFields, {"Open Error: Uable to open RBF file"}},
        {"blank board", [](sim::SimBackend& b) { b.Board().WriteInfoBlock({.serial = 0}); }, "123.rbf",
         {read, std::string(Stamp) + "FPGA configuration successful"},
         {"TRK_00123", "03/15/2026 at 14:05:09", "", "8"}, {}},
    };
    // The file text names the file and, for a blank board, its number: relative names.
    const TempFolder folder;
    // The working folder moves to the temporary folder so the relative names resolve there, and it
    // is put back after the loop.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    for (const Case& c : cases) {
        sim::SimBackend board;
        c.setUp(board);
        board::Board boardObject(board, FixedTime);
        MainWindowModel model(FixedTime);
        model.Opening();
        MainWindowModel::RunOpening(boardObject, model);
        const std::size_t before = model.Log().size();

        // The case without a file uses a name that is never written.
        const std::string path = c.file.empty() ? "missing.rbf" : c.file;
        if (!c.file.empty())
            std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
        // The boxes as the user would have them, with the file box set to this case's path.
        BoardFields taken = model.Fields();
        taken.file = path;
        // Clears the change flags so the check after the download sees only what the download
        // changed.
        model.TakeChanges();
        const std::optional<Request> request = model.Download(taken, false);
        ASSERT_TRUE(request) << c.what;
        EXPECT_EQ(request->fileText, path);
        // Sums the progressPos change flags over the download's events; it stays 0 when no file
        // was read.
        int bar = 0;
        // The first callback applies each change to the model and counts progress changes; the
        // second callback always answers false.
        faces::MainWindowDownloadEvents events(
            FixedTime, [&](const auto& change) { change(model); bar += model.TakeChanges().progressPos; },
            [] { return false; });
        // Each result goes to DownloadEnded, and a call to the read-back callback fails the test.
        MainWindowModel::RunDownload(
            *request, boardObject, events, [&](const auto& result) { model.DownloadEnded(result); },
            [&](const auto&) { ADD_FAILURE() << "read back unasked"; });
        // The boxes stay as they were until DownloadFinished, even though DownloadEnded already
        // has the result.
        EXPECT_FALSE(model.TakeChanges().fields) << c.what << ": the boxes wait for the end of the work";
        model.DownloadFinished();
        EXPECT_TRUE(model.TakeChanges().fields) << c.what;

        BoardFields expected = c.fields;
        expected.file = path;
        EXPECT_EQ(model.Fields(), expected) << c.what;
        EXPECT_EQ(std::vector<std::string>(model.Log().begin() + static_cast<std::ptrdiff_t>(before), model.Log().end()),
                  c.lines)
            << c.what;
        std::vector<std::string> boxes;
        // Takes every queued message box as caption and text.
        while (const std::optional<Box> box = model.TakeBox())
            boxes.push_back(box->caption + ": " + box->text);
        EXPECT_EQ(boxes, c.boxes) << c.what;
        EXPECT_EQ(bar > 0, !c.file.empty()) << c.what;
    }
    std::filesystem::current_path(cwd);
}

// While the board works nothing else starts; closing then asks, and a yes stops the
// download and closes the window once the work has ended.
TEST_F(MainWindowModelTest, WhileTheBoardWorks)
{
    Open();
    model.TakeChanges();
    // The download is granted but not run, and BoardBusy(true) marks the board as working, which
    // turns off the board controls.
    ASSERT_TRUE(model.Download(model.Fields(), false));
    model.BoardBusy(true);
    EXPECT_TRUE(model.TakeChanges().controls);
    EXPECT_FALSE(model.BoardControlsEnabled());
    EXPECT_FALSE(model.Download(model.Fields(), false)) << "a second download while the first runs";

    // A close while a download runs refuses and asks a StopAndClose question.
    EXPECT_FALSE(model.Close());
    EXPECT_FALSE(model.Close()) << "one question at a time is enough";
    std::optional<Box> question = model.TakeBox();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->kind, Box::Kind::StopAndClose);
    // A no leaves the download running.
    model.CloseAnswered(false);
    EXPECT_FALSE(model.StopRequested());

    EXPECT_FALSE(model.Close());
    question = model.TakeBox();
    ASSERT_TRUE(question);
    // A yes asks the download to stop, but the window closes only after both DownloadFinished and
    // BoardBusy(false).
    model.CloseAnswered(true);
    EXPECT_TRUE(model.StopRequested());
    EXPECT_FALSE(model.Closed()) << "the page in flight ends first";
    EXPECT_FALSE(model.Close());
    EXPECT_FALSE(model.TakeBox()) << "asked once";
    model.DownloadFinished();
    model.BoardBusy(false);
    EXPECT_TRUE(model.Closed());
    EXPECT_TRUE(model.BoardControlsEnabled());
}

TEST_F(MainWindowModelTest, ClosingAfterTheDownloadEndedClosesAtOnce)
{
    // BoardBusy is never set here, yet the granted download still makes Close refuse and ask.
    // After DownloadFinished, a yes has nothing to stop, and the next Close closes.
    Open();
    ASSERT_TRUE(model.Download(model.Fields(), false));
    EXPECT_FALSE(model.Close());
    model.DownloadFinished();
    model.CloseAnswered(true);
    EXPECT_FALSE(model.StopRequested()) << "nothing left to stop";
    EXPECT_TRUE(model.Close());
}

// A detach while idle blanks the boxes at once; notifications while the board works are held
// and handled in order once it is idle, the attach's reads holding back what came after them.
TEST_F(MainWindowModelTest, DetachAndAttach)
{
    Open();
    // The bar is moved off 0 so the check after the detach can see the detach reset it.
    model.SetProgressPos(900);
    std::size_t before = model.Log().size();
    std::vector<Request> requests = Notify(boardlink::DeviceRemoveComplete, BoardNode);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, Operation::Forget);
    // A Forget is marked to run at once, not left waiting for the board to be idle.
    EXPECT_TRUE(requests[0].AtOnce());
    Answer(requests);
    EXPECT_FALSE(boardObject.Found());
    EXPECT_EQ(model.Fields(), Unknown);
    EXPECT_EQ(model.ProgressPos(), 0);
    EXPECT_EQ(LogFrom(before), std::vector<std::string>{std::string(Stamp) + "Morvane FPGA board detached"});

    // Another device's removal changes nothing, but the boxes show the stored texts again.
    model.TakeChanges();
    before = model.Log().size();
    // Another device's notification returns no requests and adds no log line, yet it marks the
    // fields as changed.
    EXPECT_TRUE(Notify(boardlink::DeviceRemoveComplete, OtherNode).empty());
    EXPECT_TRUE(model.TakeChanges().fields);
    EXPECT_TRUE(Notify(boardlink::DeviceArrival, OtherNode).empty());
    EXPECT_EQ(model.Log().size(), before);

    // Held: a removal, an arrival and another removal while the board works.
    for (uint32_t event : {boardlink::DeviceArrival, boardlink::DeviceRemoveComplete, boardlink::DeviceArrival,
                           boardlink::DeviceRemoveComplete})
        EXPECT_TRUE(Notify(event, BoardNode, false).empty());
    EXPECT_EQ(model.Log().size(), before) << "nothing handled while the board works";
    // The first held event is an attach, and WorkerIdle returns it alone: the events after it wait
    // until its reads are answered.
    requests = model.WorkerIdle(IsBoard());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, Operation::Attach);
    Answer(requests);
    EXPECT_EQ(model.Fields(), SimBoardFields);
    // Next, the removal and the attach that follows it come out together, the removal first, and
    // then the attach's reads hold back the last removal.
    requests = model.WorkerIdle(IsBoard());
    ASSERT_EQ(requests.size(), 2u) << "the removal at once, then the next attach";
    EXPECT_EQ(requests[0].operation, Operation::Forget);
    EXPECT_EQ(requests[1].operation, Operation::Attach);
    Answer(requests);
    requests = model.WorkerIdle(IsBoard());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, Operation::Forget);
    // All four held events have been handled, so another WorkerIdle returns nothing.
    EXPECT_TRUE(model.WorkerIdle(IsBoard()).empty());
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{std::string(Stamp) + "Morvane FPGA board attached",
                                                         std::string(Stamp) + "Morvane FPGA board detached",
                                                         std::string(Stamp) + "Morvane FPGA board attached",
                                                         std::string(Stamp) + "Morvane FPGA board detached"}));
}

// A window that closes after its download reads no board attached meanwhile.
TEST_F(MainWindowModelTest, ClosingWindowHandlesNoHeldNotification)
{
    // Once the user has said yes to closing, an arrival held during the download is dropped, and
    // WorkerIdle then returns no attach.
    Open();
    ASSERT_TRUE(model.Download(model.Fields(), false));
    model.BoardBusy(true);
    EXPECT_FALSE(model.Close());
    model.TakeBox();
    model.CloseAnswered(true);
    EXPECT_TRUE(Notify(boardlink::DeviceArrival, BoardNode, false).empty());
    model.DownloadFinished();
    model.BoardBusy(false);
    EXPECT_TRUE(model.WorkerIdle(IsBoard()).empty());
}

}  // namespace
