/*
 * Drives the board test dialog against a simulated board and checks both what it shows and what it
 * sends over the link. Each test gets a fresh dialog. Its message boxes are collected into
 * messages instead of being shown, and the board's record is cleared once the dialog is open, so
 * Received and ExchangeCount cover only the test's own work. Board work runs on the board's
 * worker, so the helpers that click wait on BoardIdle before anything is checked. The watch tests
 * count exchanges, three per capture, to know that a new capture has been made and shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "board/LeadingInt.h"
#include "boardtest/TestDlg.h"
#include "dialog/DataExchange.h"
#include "dialog/MessageBox.h"
#include "link/Reports.h"
#include "pins/PinState.h"
#include "pins/PinTables.h"
#include "res/resource.h"
#include "simwindow/SimWatcher.h"
#include "simwindow/SimBoardWindow.h"
#include "support/RecordingWindow.h"
#include "view/BoardViewFrame.h"

using namespace boardlink;

namespace {

class TestDlgTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        // The dialog is built on the base fixture's board object, and the simulated board records
        // each report it receives.
        dlg = std::make_unique<CTestDlg>(boardObject);
        // Each box's text is stored instead of a box being shown, so a test runs unattended and
        // can compare the exact words.
        dlg->SetMessageBoxHandler([this](const MessageBoxRequest& r) { messages.push_back(r.text.toStdString()); });
        dlg->InitDialog();
        dlg->show();
        // Cleared after InitDialog and show, so exchanges made while the dialog opens are not in a
        // test's record.
        board.ClearRecord();
    }
    void TearDown() override
    {
        // The dialog goes first, while the board object it was built on still exists.
        dlg.reset();
        SimLinkTest::TearDown();
    }
    // Reads the box itself rather than ResultText, so it gets the text the user sees, with plain
    // line breaks.
    std::string Result() const { return dlg->Item<QPlainTextEdit>(IDC_RESULT)->toPlainText().toStdString(); }
    void SetPinText(const QString& text) { dlg->Item<QLineEdit>(IDC_PINNUMBER)->setText(text); }
    // The dialog's work on the board's worker has ended and what it found is shown.
    void Settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->BoardIdle(); }, 15000)); }
    void ClickExecute()
    {
        // A real mouse click goes through the button as a user's does; Settle then waits up to 15
        // seconds for the worker.
        QTest::mouseClick(dlg->GetDlgItem(IDC_EXECUTETEST), Qt::LeftButton);
        Settle();
    }
    void Click(int x, int y)
    {
        // Coordinates are relative to the board view's client area, where the markers are drawn.
        QWidget* client = dlg->BoardView()->ClientArea();
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        Settle();
    }

    // The watch box clicked as a user clicks it.
    void ClickWatchBox() { QTest::mouseClick(dlg->GetDlgItem(IDC_WATCHPINS), Qt::LeftButton); }
    bool WatchBoxChecked() const { return dlg->Item<QCheckBox>(IDC_WATCHPINS)->isChecked(); }
    // Waits until the watch has made count more captures (three exchanges each) and what
    // they found is shown.
    bool WaitForCaptures(std::size_t count)
    {
        // The target is taken from the count now, so earlier exchanges do not count toward it:
        // with 40 so far and a count of 2, it waits for 46.
        const std::size_t target = board.ExchangeCount() + 3 * count;
        // Both conditions are needed, because the exchanges can be done before the dialog has
        // shown what they found.
        return QTest::qWaitFor([&] { return board.ExchangeCount() >= target && dlg->BoardIdle(); });
    }
    // The state the board view shows for a header position, decoded from the capture it holds.
    char ShownState(int position) const { return pins::DecodePinState(dlg->BoardView()->ShownCapture(), position); }

    std::unique_ptr<CTestDlg> dlg;
    std::vector<std::string> messages;
};

// The FPGA pin at header position 0, and its cell group.
constexpr int FirstHeaderPin = 23;

TEST_F(TestDlgTest, OpensWithItsInitialValues)
{
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Morvane FPGA JTAG Tests");
    EXPECT_EQ(Result(), "<no tests performed yet>");
    EXPECT_EQ(dlg->Item<QLineEdit>(IDC_PINNUMBER)->text(), "1");
    EXPECT_EQ(dlg->Item<QComboBox>(IDC_LEVEL)->currentText(), "Hi-Z");
    // Radio 1008, the drive-all-high test in ExecuteRunsTheCheckedTest, is checked at start; 1010
    // and 1011 cannot be picked.
    EXPECT_TRUE(dlg->Item<QRadioButton>(1008)->isChecked());
    EXPECT_FALSE(dlg->Item<QRadioButton>(1010)->isEnabled());
    EXPECT_FALSE(dlg->Item<QRadioButton>(1011)->isEnabled());
    auto* level = dlg->Item<QComboBox>(IDC_LEVEL);
    EXPECT_EQ(level->count(), 3);
    EXPECT_EQ(level->itemText(0), "High");
    ASSERT_NE(dlg->BoardView(), nullptr);
    // The board view is placed inside the frame control rather than directly in the dialog.
    EXPECT_EQ(dlg->BoardView()->parentWidget(), dlg->GetDlgItem(IDC_BOARDVIEWFRAME));
}

TEST_F(TestDlgTest, PinNumberIsTakenAsAnIntegerInRange)
{
    struct Case {
        const char* typed;
        std::optional<int> taken;
        const char* message;
    };
    // The leading integer is taken: trailing letters are dropped and leading blanks skipped. A
    // number outside 1 to 144 and text with no number each get their own message.
    const Case cases[] = {
        {"12abc", 12, nullptr},
        {"  144", 144, nullptr},
        {"0", std::nullopt, "Please enter an integer between 1 and 144."},
        {"145", std::nullopt, "Please enter an integer between 1 and 144."},
        {"-3", std::nullopt, "Please enter an integer between 1 and 144."},
        {"", std::nullopt, "Please enter an integer."},
        {"abc", std::nullopt, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        messages.clear();
        const int indexBefore = dlg->TestIndex;
        // A case that should be taken checks 1012 and a refused one checks 1013, so a refusal that
        // still read the radio group would move TestIndex off indexBefore.
        dlg->Item<QRadioButton>(c.taken ? 1012 : 1013)->setChecked(true);
        SetPinText(c.typed);
        const bool taken = dlg->UpdateData(true);
        EXPECT_EQ(taken, c.taken.has_value()) << c.typed;
        if (c.taken) {
            EXPECT_EQ(dlg->PinNumber, *c.taken) << c.typed;
            // With 1012 checked, the group reads as index 4.
            EXPECT_EQ(dlg->TestIndex, 4) << c.typed;
            EXPECT_TRUE(messages.empty()) << c.typed;
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.typed;
            EXPECT_EQ(dlg->TestIndex, indexBefore) << "the radio group is not read after a refusal";
            // For 0, 145 and -3 the parsed number is already in PinNumber when the range check
            // refuses it; blank text and letter-only text have no number to compare.
            if (const std::optional<int> stored = board::ParseLeadingInt(c.typed)) {
                EXPECT_EQ(dlg->PinNumber, *stored) << "an out-of-range number is stored before the check";
            }
            // The refused text is left selected for retyping; blank text leaves no selection.
            EXPECT_EQ(dlg->Item<QLineEdit>(IDC_PINNUMBER)->selectedText(), QString(c.typed).trimmed().isEmpty() ? "" : c.typed);
        }
    }
}

// The capture listing is the longest text of the box, which was laid out for it in a
// fixed-pitch font of 8 pixels per character: all 12 lines show whole inside the box, at
// one line spacing, and every column lands on the 8-pixel grid.
TEST_F(TestDlgTest, ResultBoxShowsTheWholeListingInAlignedColumns)
{
    // 1012 is the test whose result is the capture listing.
    dlg->Item<QRadioButton>(1012)->setChecked(true);
    ClickExecute();
    const std::string listing = dlg->ResultText;
    // ResultText keeps the listing's \r\n line ends.
    ASSERT_NE(listing.find("\r\n"), std::string::npos);
    ASSERT_TRUE(dlg->UpdateData(true));
    // The box shows plain breaks, so taking its text back must turn them into \r\n again for this
    // comparison to hold.
    EXPECT_EQ(dlg->ResultText, listing) << "the text taken back from the box is the one shown";

    auto* box = dlg->Item<QPlainTextEdit>(IDC_RESULT);
    EXPECT_TRUE(QFontInfo(box->font()).fixedPitch());
    QTextDocument* document = box->document();
    // Twelve lines, each ended by a break, leave an empty thirteenth block.
    ASSERT_EQ(document->blockCount(), 13) << "12 lines, each ended by a line break";
    const QRect room = box->viewport()->rect();
    // Gives the pixel rectangle of the cursor placed before the given column of the given line.
    auto at = [&](int line, int column) {
        QTextCursor cursor(document->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        return box->cursorRect(cursor);
    };
    for (int line = 0; line < 12; ++line) {
        // A block's length counts its separator, so one is taken off to reach the end of the text.
        const int length = document->findBlockByNumber(line).length() - 1;
        EXPECT_TRUE(room.contains(at(line, length))) << "line " << line << " ends inside the box";
        EXPECT_NEAR(at(line, 0).top() - at(0, 0).top(), line * (at(11, 0).top() - at(0, 0).top()) / 11.0, 1)
            << "line " << line;
        if (line < 2)
            continue;
        // Columns 0, 7, ..., 56 must land 8 pixels per character from the line's start: column 21
        // at 168.
        for (int column = 0; column <= 56; column += 7)
            EXPECT_EQ(at(line, column).x() - at(line, 0).x(), 8 * column) << "line " << line << ", column " << column;
    }
    // Eleven gaps of at least 12 pixels each make at least 132.
    EXPECT_GE(at(11, 0).top() - at(0, 0).top(), 11 * 12) << "lines of at least 12 pixels";
}

// The level is typed as a user types it: into the box's field, then the focus moves on and
// Execute Test is clicked. The level driven is the one typed, whatever its case, and the
// result names it; a text that names no level is refused and nothing is sent.
TEST_F(TestDlgTest, ExecuteDrivesThePinToTheTypedLevel)
{
    struct Case {
        const char* typed;
        std::optional<uint8_t> command;
        const char* result;
    };
    const Case cases[] = {
        {"low", DrivePinLow, "Pin 23 should now be Low."},
        {"LOW", DrivePinLow, "Pin 23 should now be Low."},
        {"hi-z", FloatPin, "Pin 23 should now be Hi-Z."},
        {"HIGH", DrivePinHigh, "Pin 23 should now be High."},
        {"off", std::nullopt, nullptr},
        {"lowe", std::nullopt, nullptr},
    };
    // Focus and Tab move as they do for a user only once the window is active.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    // 1013 picks the single-pin test.
    QTest::mouseClick(dlg->GetDlgItem(1013), Qt::LeftButton);
    QLineEdit* pin = dlg->Item<QLineEdit>(IDC_PINNUMBER);
    pin->setFocus();
    // Selecting first makes the typed 23 replace the 1 the field opens with.
    pin->selectAll();
    QTest::keyClicks(pin, "23");
    // The combo box's editable field, where the level is typed.
    QLineEdit* level = dlg->Item<QComboBox>(IDC_LEVEL)->lineEdit();
    for (const Case& c : cases) {
        board.ClearRecord();
        messages.clear();
        // A known text lets a refusal be seen to leave the box as it was.
        dlg->Item<QPlainTextEdit>(IDC_RESULT)->setPlainText("earlier");
        QTest::mouseClick(level, Qt::LeftButton);
        // The previous case's text is removed before the new one is typed.
        level->selectAll();
        QTest::keyClick(level, Qt::Key_Delete);
        QTest::keyClicks(level, c.typed);
        QTest::keyClick(level, Qt::Key_Tab);
        EXPECT_FALSE(level->hasFocus()) << c.typed;
        ClickExecute();
        if (c.command) {
            EXPECT_TRUE(messages.empty()) << c.typed;
            EXPECT_EQ(Result(), c.result) << c.typed;
            ASSERT_EQ(board.Received().size(), 1u) << c.typed;
            // Byte 1 of the sent report is the command; byte 3 is the same 195 for every level.
            EXPECT_EQ(board.Received()[0][1], *c.command) << c.typed;
            EXPECT_EQ(board.Received()[0][3], 195) << c.typed;
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{"Please enter one of: High, Low, Hi-Z."}) << c.typed;
            EXPECT_TRUE(board.Received().empty()) << c.typed;
            EXPECT_EQ(Result(), "earlier") << c.typed;
            EXPECT_TRUE(level->hasFocus()) << "the refused text is left to correct";
        }
    }
}

// Each test the user can pick: the command it sends and the result text, which says what
// should now be the case; a pin that is not on the header is refused without a command.
TEST_F(TestDlgTest, ExecuteRunsTheCheckedTestAndSaysWhatItDid)
{
    struct Case {
        int radio;
        int pin;
        const char* level;
        std::optional<uint8_t> command;
        const char* result;
    };
    // 1008 drives all pins high, 1009 all low, and 1013 one pin at the given level; pin 4 passes
    // the 1 to 144 range check but is refused at Execute with no command sent.
    const Case cases[] = {
        {1008, 1, "Hi-Z", DriveAllHigh, "Now driving all pins HIGH"},
        {1009, 1, "Hi-Z", DriveAllLow, "Now driving all pins LOW"},
        {1013, 89, "Low", DrivePinLow, "Pin 89 should now be Low."},
        {1013, 4, "Low", std::nullopt,
         "Illegal pin choice ... must be a labeled integer pin number.\nCommand ignored."},
    };
    for (const Case& c : cases) {
        board.ClearRecord();
        dlg->Item<QRadioButton>(c.radio)->setChecked(true);
        SetPinText(QString::number(c.pin));
        dlg->Item<QComboBox>(IDC_LEVEL)->setEditText(c.level);
        ClickExecute();
        EXPECT_EQ(Result(), c.result) << c.result;
        std::vector<uint8_t> sent;
        // Byte 1 of each report is its command, so the list holds one command per report.
        for (const std::vector<uint8_t>& report : board.Received())
            sent.push_back(report[1]);
        EXPECT_EQ(sent, c.command ? std::vector<uint8_t>{*c.command} : std::vector<uint8_t>{}) << c.result;
    }
}

// A test running on the board's worker disables what would start another one, the watch
// included, until it has ended; the dialog meanwhile answers events.
TEST_F(TestDlgTest, ControlsWaitForTheRunningTest)
{
    // With real timing the dropped reply costs the full time limit, so the test is still running
    // while the controls are checked.
    board.SetRealTiming(true);
    dlg->Item<QRadioButton>(1012)->setChecked(true);
    board.DropNextReply();  // the capture's JtagCapture: its read waits out the time limit
    // No Settle here: the controls are looked at while the capture is still under way.
    QTest::mouseClick(dlg->GetDlgItem(IDC_EXECUTETEST), Qt::LeftButton);
    for (const int id : {IDC_EXECUTETEST, IDC_WATCHPINS})
        EXPECT_FALSE(dlg->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg->BoardView()->isEnabled());
    // Events are processed during these 200 ms, so the dialog goes on answering while the capture
    // still waits.
    QTest::qWait(200);
    EXPECT_FALSE(dlg->BoardIdle()) << "the wait is the worker's, not the dialog's";
    Settle();
    EXPECT_EQ(Result(), "JTAG error: capture did not occur...");
    for (const int id : {IDC_EXECUTETEST, IDC_WATCHPINS})
        EXPECT_TRUE(dlg->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg->BoardView()->isEnabled());
}

// Enter while a test runs, with Execute Test disabled, presses nothing: it neither closes the
// dialog (which would leave the board in test mode) nor starts another test.
TEST_F(TestDlgTest, EnterWhileATestRunsPressesNothing)
{
    board.SetRealTiming(true);
    dlg->Item<QRadioButton>(1012)->setChecked(true);
    board.DropNextReply();
    QTest::mouseClick(dlg->GetDlgItem(IDC_EXECUTETEST), Qt::LeftButton);
    // Return reaches the pin field while Execute Test is disabled.
    QTest::keyClick(dlg->GetDlgItem(IDC_PINNUMBER), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Result(), "JTAG error: capture did not occur...");
    ASSERT_EQ(board.Received().size(), 1u) << "only the capture that was running";
    EXPECT_EQ(board.Received()[0][1], JtagCapture);
}

TEST_F(TestDlgTest, ARefusedPinNumberRunsNoTest)
{
    dlg->Item<QRadioButton>(1013)->setChecked(true);
    SetPinText("23");
    // 23 is taken first, so PinNumber holds a good value before 200 is refused at Execute.
    ASSERT_TRUE(dlg->UpdateData(true));
    SetPinText("200");
    ClickExecute();
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter an integer between 1 and 144."});
    EXPECT_TRUE(board.Received().empty());
    // The result box keeps its opening text, since no test ran.
    EXPECT_EQ(Result(), "<no tests performed yet>");
}

TEST_F(TestDlgTest, EnterPressesExecuteTest)
{
    dlg->Item<QLineEdit>(IDC_PINNUMBER)->setFocus();
    // With 1008 checked from the start, Return runs the drive-all-high test and leaves the dialog
    // open.
    QTest::keyClick(dlg->GetDlgItem(IDC_PINNUMBER), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Result(), "Now driving all pins HIGH");
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TestDlgTest, EveryWayOutLeavesTestMode)
{
    for (const char* way : {"Escape", "button", "close box"}) {
        // A fresh dialog each time, because each way out closes the one before.
        dlg.reset();
        dlg = std::make_unique<CTestDlg>(boardObject);
        dlg->InitDialog();
        dlg->show();
        // The default test puts the board in test mode, so there is a mode to leave.
        ClickExecute();
        EXPECT_TRUE(board.Board().InTestMode()) << way;
        // Cleared so that only the leaving exchange is in the record.
        board.ClearRecord();
        if (std::string(way) == "Escape")
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else if (std::string(way) == "button")
            QTest::mouseClick(dlg->GetDlgItem(IDCANCEL), Qt::LeftButton);
        else
            dlg->close();
        Settle();
        EXPECT_FALSE(dlg->isVisible()) << way;
        ASSERT_EQ(board.Received().size(), 1u) << way;
        EXPECT_EQ(board.Received()[0][1], LeaveTestMode) << way;
        EXPECT_FALSE(board.Board().InTestMode()) << way;
    }
}

TEST_F(TestDlgTest, ClickOnAMarkerCapturesAndReportsThatPin)
{
    // Pin 22 is held low from outside, so its marker reads 0 while pin 23 reads 1.
    board.Board().SetExternalLevel(pins::BoundaryCellTable[22], false);
    struct Case {
        int x, y;
        const char* result;
    };
    // At y 10, x 165 to 177 hits pin 23's marker and 178 hits pin 22's; at y 200 the markers are
    // pins 24 and 89.
    const Case cases[] = {
        {165, 10, "...  pin 23 = 1\r\n"},
        {177, 10, "...  pin 23 = 1\r\n"},
        {178, 10, "...  pin 22 = 0\r\n"},
        {170, 200, "...  pin 24 = 1\r\n"},
        {664, 200, "...  pin 89 = 1\r\n"},
    };
    for (const Case& c : cases) {
        board.ClearRecord();
        // Set directly, so a click that reported nothing would leave this text.
        dlg->ResultText = "earlier";
        Click(c.x, c.y);
        EXPECT_EQ(dlg->ResultText, c.result) << c.x << "," << c.y;
        EXPECT_EQ(board.Received().size(), 3u) << "a fresh capture for every click";
    }
    // ResultText holds \r\n, while the box shows it as a plain break.
    EXPECT_EQ(Result(), "...  pin 89 = 1\n") << "the box shows the line break";
}

TEST_F(TestDlgTest, ClicksOffTheMarkersAskNothing)
{
    dlg->ResultText = "kept";
    dlg->UpdateData(false);
    // 164 is just left of pin 23's marker in both rows; the other points lie off every marker.
    for (const QPoint point : {QPoint(300, 100), QPoint(164, 10), QPoint(164, 200), QPoint(300, 40), QPoint(670, 10)}) {
        Click(point.x(), point.y());
        EXPECT_TRUE(board.Received().empty()) << point.x() << "," << point.y();
        EXPECT_EQ(Result(), "kept");
    }
}

TEST_F(TestDlgTest, RefusedCaptureOnClickKeepsTheMarkers)
{
    // Pin 23 is pulled low but the capture is refused, so position 0 still shows the 1 from
    // before: the markers keep the last capture.
    board.Board().SetExternalLevel(pins::BoundaryCellTable[23], false);
    board.Board().RefuseNextCapture();
    Click(170, 10);
    EXPECT_EQ(Result(), "Capture did not occur .... ");
    EXPECT_EQ(pins::DecodePinState(dlg->BoardView()->ShownCapture(), 0), '1');
}

// While the box is checked the markers and the listing follow the board: an undriven pin
// pulled low in the simulated board's window shows after the next capture.
TEST_F(TestDlgTest, WatchFollowsAPinChangedInTheSimulatedBoardsWindow)
{
    sim::SimWatcher simWatcher;
    sim::SimBoardWindow boardWindow(board, simWatcher);
    boardWindow.show();
    // The simulated board's own window, where a user sets an undriven pin's level from outside.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&boardWindow));
    ClickWatchBox();
    EXPECT_TRUE(WatchBoxChecked());
    EXPECT_TRUE(dlg->Watching());
    ASSERT_TRUE(WaitForCaptures(1));
    EXPECT_EQ(Result().rfind("Capture result:", 0), 0u) << Result();
    EXPECT_NE(Result().find(" P023:1"), std::string::npos);
    EXPECT_EQ(ShownState(0), '1');

    QSpinBox* pin = nullptr;
    // The window's spin boxes are told apart by their prefix.
    for (QSpinBox* box : boardWindow.findChildren<QSpinBox*>())
        if (box->prefix() == "FPGA pin ")
            pin = box;
    auto* level = boardWindow.findChild<QComboBox*>();
    QPushButton* set = nullptr;
    for (QPushButton* button : boardWindow.findChildren<QPushButton*>())
        if (button->text() == "Set")
            set = button;
    ASSERT_TRUE(pin && level && set);
    pin->setValue(FirstHeaderPin);
    // Index 1 is the level that makes pin 23 read 0 below.
    level->setCurrentIndex(1);
    QTest::mouseClick(set, Qt::LeftButton);
    ASSERT_TRUE(WaitForCaptures(1));
    EXPECT_EQ(ShownState(0), '0');
    EXPECT_NE(Result().find(" P023:0"), std::string::npos) << Result();
    EXPECT_TRUE(dlg->Watching());
    EXPECT_TRUE(messages.empty());
}

// Every way out stops the watch before it does its own work: no capture follows, and the
// link carries only what that way sends.
TEST_F(TestDlgTest, WatchStopsOnEachWayOut)
{
    struct Case {
        const char* way;
        std::vector<uint8_t> sent;
    };
    // Execute Test and Enter send only the default test's drive-all-high command, the two leaving
    // ways send only LeaveTestMode, and unplugging sends nothing.
    const Case cases[] = {
        {"Execute Test", {DriveAllHigh}},
        {"Enter", {DriveAllHigh}},
        {"Leave Test Mode", {LeaveTestMode}},
        {"Escape", {LeaveTestMode}},
        {"unplug", {}},
    };
    for (const Case& c : cases) {
        const std::string way = c.way;
        // A fresh dialog for each case, with messages collected as in SetUp.
        dlg = std::make_unique<CTestDlg>(boardObject);
        dlg->SetMessageBoxHandler([this](const MessageBoxRequest& r) { messages.push_back(r.text.toStdString()); });
        dlg->InitDialog();
        dlg->show();
        // Each case starts with the board plugged in.
        board.Plug();
        ClickWatchBox();
        // Two captures show the watch is running before the way out is taken.
        ASSERT_TRUE(WaitForCaptures(2)) << way;
        const std::string listing = Result();
        board.ClearRecord();
        if (way == "Execute Test") {
            ClickExecute();
        } else if (way == "Enter") {
            QTest::keyClick(dlg.get(), Qt::Key_Return);
        } else if (way == "Leave Test Mode") {
            QTest::mouseClick(dlg->GetDlgItem(IDCANCEL), Qt::LeftButton);
        } else if (way == "Escape") {
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        } else {
            // What the main window does when the board's removal is reported, once the board's
            // worker is idle.
            Settle();
            board.Unplug();
            boardObject.ForgetBoard();
        }
        // The watch has to stop by itself; the test never unchecks the box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->Watching(); })) << way;
        EXPECT_FALSE(WatchBoxChecked()) << way;
        // Any capture still pending gets time to reach the record before the record is read.
        QTest::qWait(60);
        Settle();
        std::vector<uint8_t> sent;
        for (const std::vector<uint8_t>& report : board.Received())
            sent.push_back(report[1]);
        EXPECT_EQ(sent, c.sent) << way;
        if (way == "unplug") {
            EXPECT_EQ(Result(), listing) << "the last listing stays";
            // window comes from the base fixture; an empty log means no search for a board
            // followed the unplug.
            EXPECT_TRUE(window.log.empty()) << "nothing searched for the board";
        }
        EXPECT_TRUE(messages.empty()) << way;
    }
}

// A capture the board refuses stops the watch with what a refused Capture pins test shows.
TEST_F(TestDlgTest, RefusedCaptureStopsTheWatchWithTheCaptureMessage)
{
    ClickWatchBox();
    ASSERT_TRUE(WaitForCaptures(1));
    board.Board().RefuseNextCapture();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->Watching(); }));
    EXPECT_EQ(Result(), "JTAG error: capture did not occur...");
    EXPECT_FALSE(WatchBoxChecked());
    // No exchange during the 60 ms that follow shows the watch sent nothing more after it stopped.
    const std::size_t exchanges = board.ExchangeCount();
    QTest::qWait(60);
    EXPECT_EQ(board.ExchangeCount(), exchanges);
}

// A click on a marker while watching answers for its pin, and the box then follows that pin
// as the board changes; the markers go on following the whole board.
TEST_F(TestDlgTest, ClickOnAMarkerWhileWatchingFollowsThatPin)
{
    ClickWatchBox();
    ASSERT_TRUE(WaitForCaptures(1));
    // Clicking while watching gives the single-pin answer, shown with the box's plain break.
    Click(170, 10);
    EXPECT_EQ(Result(), "...  pin 23 = 1\n");
    EXPECT_TRUE(dlg->Watching());
    // Pulling pin 23 low changes both the answer and the marker at the next capture.
    board.Board().SetExternalLevel(pins::BoundaryCellTable[FirstHeaderPin], false);
    ASSERT_TRUE(WaitForCaptures(1));
    EXPECT_EQ(Result(), "...  pin 23 = 0\n");
    EXPECT_EQ(ShownState(0), '0');
    EXPECT_TRUE(dlg->Watching());

    // Turning the watch off and on again goes back to the full listing rather than the clicked
    // pin.
    ClickWatchBox();
    EXPECT_FALSE(dlg->Watching());
    ClickWatchBox();
    ASSERT_TRUE(WaitForCaptures(1));
    EXPECT_EQ(Result().rfind("Capture result:", 0), 0u) << "watching again shows the listing";
}

}  // namespace
