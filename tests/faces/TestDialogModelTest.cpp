#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "faces/TestDialogModel.h"
#include "link/Reports.h"
#include "pins/PinTables.h"
#include "sim/SimBackend.h"

using faces::TestDialogModel;
using Request = TestDialogModel::Request;
using Choice = TestDialogModel::Choice;
using Test = TestDialogModel::Test;

namespace {

// The FPGA pin at header position 0.
constexpr int FirstHeaderPin = 23;
constexpr const char* Untouched = "<no tests performed yet>";

board::Failure Failed(board::FailureKind kind)
{
    board::Failure failure;
    failure.kind = kind;
    return failure;
}

// The model on a simulated board, run as a face runs it: each request on the board, then
// its answer back.
class TestDialogModelTest : public ::testing::Test {
protected:
    std::optional<Request> Execute(const Choice& choice)
    {
        return model.ExecuteTest([&] { return std::optional<Choice>(choice); });
    }
    // Runs request on the board and hands its answer to the model.
    void Answer(const std::optional<Request>& request)
    {
        ASSERT_TRUE(request.has_value());
        model.Answered(*request, TestDialogModel::Run(*request, boardObject));
    }
    std::vector<uint8_t> Sent() const
    {
        std::vector<uint8_t> commands;
        for (const std::vector<uint8_t>& report : board.Received())
            commands.push_back(report[1]);
        return commands;
    }
    // The first watch capture, answered: the watch then knows the board.
    void WatchOnce()
    {
        model.WatchPins(true);
        Answer(model.WatchStep(true, [] { return true; }));
        model.TakeChanges();
    }

    sim::SimBackend board;
    board::Board boardObject{board};
    TestDialogModel model;
};

TEST_F(TestDialogModelTest, StartsAsTheDialogOpens)
{
    EXPECT_EQ(model.ResultText(), Untouched);
    EXPECT_EQ(model.Chosen().test, 0);
    EXPECT_EQ(model.Chosen().pinNumber, 1);
    EXPECT_EQ(model.Chosen().level, "Hi-Z");
    EXPECT_TRUE(model.BoardControlsEnabled());
    EXPECT_FALSE(model.Watching());
    EXPECT_EQ(pins::DecodePinState(model.ShownCapture(), 0), '1') << "every pin undriven and high";
}

// Each choice: the commands it sends and the result it leaves, shown with the choice once
// the test has ended; a pin off the header and the tests never offered send nothing.
TEST_F(TestDialogModelTest, ExecuteRunsTheChosenTestAndSaysWhatItDid)
{
    using namespace boardlink;
    struct Case {
        int test;
        int pin;
        const char* level;
        std::vector<uint8_t> sent;
        const char* result;
    };
    const Case cases[] = {
        {0, 1, "Hi-Z", {DriveAllHigh}, "Now driving all pins HIGH"},
        {1, 1, "Hi-Z", {DriveAllLow}, "Now driving all pins LOW"},
        {5, 89, "Low", {DrivePinLow}, "Pin 89 should now be Low."},
        {5, FirstHeaderPin, "Hi-Z", {FloatPin}, "Pin 23 should now be Hi-Z."},
        {5, FirstHeaderPin, "High", {DrivePinHigh}, "Pin 23 should now be High."},
        {5, 4, "Low", {}, "Illegal pin choice ... must be a labeled integer pin number.\r\nCommand ignored."},
        {2, 1, "Hi-Z", {}, Untouched},
        {3, 1, "Hi-Z", {}, Untouched},
        {-1, 1, "Hi-Z", {}, Untouched},
    };
    for (const Case& c : cases) {
        model = TestDialogModel();
        board.ClearRecord();
        const std::optional<Request> request = Execute({c.test, c.pin, c.level});
        EXPECT_EQ(request.has_value(), !c.sent.empty()) << c.result;
        if (request) {
            EXPECT_EQ(model.ResultText(), Untouched) << "the result comes with the answer";
            Answer(request);
        }
        EXPECT_EQ(Sent(), c.sent) << c.result;
        EXPECT_EQ(model.ResultText(), c.result);
        EXPECT_EQ(model.Chosen().pinNumber, c.pin) << c.result;
        const TestDialogModel::Changes changes = model.TakeChanges();
        EXPECT_TRUE(changes.choice) << c.result << ": the fields show the values the test ran on";
        EXPECT_FALSE(changes.capture) << c.result;
    }
}

TEST_F(TestDialogModelTest, CapturePinsListsAndShowsTheCapture)
{
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    Answer(Execute({4, 1, "Hi-Z"}));
    EXPECT_EQ(model.ResultText().rfind("Capture result:     H,L => driven    1,0 => not driven\r\n\r\n P023:0 ", 0), 0u)
        << model.ResultText();
    EXPECT_EQ(pins::DecodePinState(model.ShownCapture(), 0), '0');
    const TestDialogModel::Changes changes = model.TakeChanges();
    EXPECT_TRUE(changes.capture && changes.choice);
}

// What each request shows when the board did not give what it was asked for; a drive's
// result says what should now be the case, whatever the board answered.
TEST_F(TestDialogModelTest, FailedAnswersShowTheirText)
{
    using enum Request::Operation;
    using enum board::FailureKind;
    struct Case {
        const char* what;
        Request::Operation operation;
        Request::Purpose purpose;
        board::FailureKind failure;
        const char* result;
    };
    const Case cases[] = {
        {"capture test refused", CapturePins, Request::Purpose::Test, Refused, "JTAG error: capture did not occur..."},
        {"capture test lost", CapturePins, Request::Purpose::Test, NoReply, "JTAG error: capture did not occur..."},
        {"click refused", CapturePins, Request::Purpose::Click, Refused, "Capture did not occur .... "},
        {"drive lost", DriveAll, Request::Purpose::Test, NoReply, "Now driving all pins LOW"},
    };
    for (const Case& c : cases) {
        model = TestDialogModel();
        Request request;
        request.operation = c.operation;
        request.purpose = c.purpose;
        const board::Failure failure = Failed(c.failure);
        if (c.operation == CapturePins)
            model.Answered(request, board::Result<pins::Capture>(failure));
        else
            model.Answered(request, board::Result<board::Done>(failure));
        EXPECT_EQ(model.ResultText(), c.result) << c.what;
        EXPECT_FALSE(model.TakeChanges().capture) << c.what << ": the board view keeps what it showed";
    }
}

// On the simulated board: a capture the board refuses, and one whose reply is lost.
TEST_F(TestDialogModelTest, ACaptureTheBoardDoesNotGiveKeepsTheShownCapture)
{
    Answer(model.ClickHeaderPosition(0));
    const pins::Capture shown = model.ShownCapture();
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    board.Board().RefuseNextCapture();
    Answer(Execute({4, 1, "Hi-Z"}));
    EXPECT_EQ(model.ResultText(), "JTAG error: capture did not occur...");
    board.DropNextReply(1);  // the first read of the capture window
    Answer(model.ClickHeaderPosition(0));
    EXPECT_EQ(model.ResultText(), "Capture did not occur .... ");
    EXPECT_EQ(model.ShownCapture(), shown);
}

TEST_F(TestDialogModelTest, AClickCapturesAndAnswersForItsPin)
{
    board.Board().SetExternalLevel(pins::BoundaryCellTable[22], false);
    struct Case {
        int position;
        const char* result;
    };
    for (const Case& c : {Case{0, "...  pin 23 = 1\r\n"}, Case{1, "...  pin 22 = 0\r\n"}, Case{79, "...  pin 89 = 1\r\n"}}) {
        board.ClearRecord();
        Answer(model.ClickHeaderPosition(c.position));
        EXPECT_EQ(model.ResultText(), c.result);
        EXPECT_EQ(Sent(), (std::vector<uint8_t>{boardlink::JtagCapture, boardlink::ReadMemory, boardlink::ReadMemory}))
            << "a fresh capture for every click";
        EXPECT_EQ(pins::DecodePinState(model.ShownCapture(), 1), '0');
        const TestDialogModel::Changes changes = model.TakeChanges();
        EXPECT_TRUE(changes.result && changes.capture && !changes.choice) << "the other fields are left as typed";
    }
    EXPECT_EQ(model.FollowedPosition(), std::nullopt) << "not watching: nothing to follow";
}

// While an operation the user started runs, nothing else may start; the watch's captures
// do not count, another window's operations on the same board do.
TEST_F(TestDialogModelTest, ControlsWaitForTheRunningOperation)
{
    const std::optional<Request> test = Execute({4, 1, "Hi-Z"});
    ASSERT_TRUE(test);
    EXPECT_FALSE(model.BoardControlsEnabled());
    EXPECT_FALSE(model.ClickHeaderPosition(0));
    EXPECT_FALSE(Execute({0, 1, "Hi-Z"}));
    Answer(test);
    EXPECT_TRUE(model.BoardControlsEnabled());

    model.BoardBusy(true);
    EXPECT_FALSE(model.BoardControlsEnabled());
    EXPECT_FALSE(model.ClickHeaderPosition(0));
    model.BoardBusy(false);

    model.WatchPins(true);
    const std::optional<Request> capture = model.WatchStep(true, [] { return true; });
    ASSERT_TRUE(capture && capture->Quiet());
    EXPECT_TRUE(model.BoardControlsEnabled());
    EXPECT_FALSE(model.WatchStep(false, [] { return true; })) << "a step that finds the worker busy is skipped";
}

TEST_F(TestDialogModelTest, LeaveTestModeOnceThenClose)
{
    model.WatchPins(true);
    const std::optional<Request> leave = model.LeaveTestMode();
    ASSERT_TRUE(leave);
    EXPECT_FALSE(model.Watching());
    EXPECT_FALSE(model.LeaveTestMode()) << "every way out leaves test mode once";
    EXPECT_FALSE(model.Closed()) << "closed once the board has been told";
    board.ClearRecord();
    Answer(leave);
    EXPECT_EQ(Sent(), std::vector<uint8_t>{boardlink::LeaveTestMode});
    EXPECT_TRUE(model.Closed());
    EXPECT_FALSE(model.BoardControlsEnabled());
}

// The watch shows each capture that differs from the one before; an unchanged board
// changes nothing to redraw.
TEST_F(TestDialogModelTest, WatchShowsOnlyChangedCaptures)
{
    model.WatchPins(true);
    Answer(model.WatchStep(true, [] { return true; }));
    EXPECT_NE(model.ResultText().find(" P023:1"), std::string::npos);
    EXPECT_TRUE(model.TakeChanges().capture);
    Answer(model.WatchStep(true, [] { return true; }));
    const TestDialogModel::Changes none = model.TakeChanges();
    EXPECT_FALSE(none.result || none.capture || none.choice);
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    Answer(model.WatchStep(true, [] { return true; }));
    EXPECT_NE(model.ResultText().find(" P023:0"), std::string::npos);
    EXPECT_EQ(pins::DecodePinState(model.ShownCapture(), 0), '0');
}

// Execute Test stops the watch before its values are taken (a refused value too); the
// capture in flight is not shown, and the test runs after it.
TEST_F(TestDialogModelTest, AnActionStopsTheWatch)
{
    WatchOnce();
    const std::string listing = model.ResultText();
    const std::optional<Request> inFlight = model.WatchStep(true, [] { return true; });
    bool watchingWhileTaking = true;
    EXPECT_FALSE(model.ExecuteTest([&] {
        watchingWhileTaking = model.Watching();
        return std::optional<Choice>();
    }));
    EXPECT_FALSE(watchingWhileTaking);

    model.WatchPins(true);
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    const std::optional<Request> test = Execute({0, 1, "Hi-Z"});
    ASSERT_TRUE(test);
    EXPECT_FALSE(model.Watching());
    Answer(inFlight);
    EXPECT_EQ(model.ResultText(), listing) << "a capture of a stopped watch is not shown";
    Answer(test);
    EXPECT_EQ(model.ResultText(), "Now driving all pins HIGH");
    EXPECT_FALSE(model.WatchStep(true, [] { return true; }));
}

TEST_F(TestDialogModelTest, WhatStopsTheWatchByItself)
{
    // A capture the board refuses: the Capture pins test's text.
    WatchOnce();
    board.Board().RefuseNextCapture();
    Answer(model.WatchStep(true, [] { return true; }));
    EXPECT_FALSE(model.Watching());
    EXPECT_EQ(model.ResultText(), "JTAG error: capture did not occur...");

    // A board the link forgot: the watch stops before asking anything, the listing stays.
    WatchOnce();
    const std::string listing = model.ResultText();
    EXPECT_FALSE(model.WatchStep(true, [] { return false; }));
    EXPECT_FALSE(model.Watching());
    EXPECT_EQ(model.ResultText(), listing);

    // The board is not asked about before the watch's first capture.
    model.WatchPins(true);
    bool asked = false;
    EXPECT_TRUE(model.WatchStep(true, [&] { return asked = true; }));
    EXPECT_FALSE(asked);
}

// A click while watching answers for its pin, and the result then follows that pin; a
// click whose capture fails stops the watch with the click's text.
TEST_F(TestDialogModelTest, AClickWhileWatchingFollowsItsPin)
{
    WatchOnce();
    Answer(model.ClickHeaderPosition(0));
    EXPECT_EQ(model.ResultText(), "...  pin 23 = 1\r\n");
    EXPECT_EQ(model.FollowedPosition(), 0);
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    Answer(model.WatchStep(true, [] { return true; }));
    EXPECT_EQ(model.ResultText(), "...  pin 23 = 0\r\n");

    model.WatchPins(true);
    EXPECT_EQ(model.FollowedPosition(), std::nullopt) << "checking the box again brings the listing back";

    board.Board().RefuseNextCapture();
    Answer(model.ClickHeaderPosition(0));
    EXPECT_FALSE(model.Watching());
    EXPECT_EQ(model.ResultText(), "Capture did not occur .... ");
}

}  // namespace
