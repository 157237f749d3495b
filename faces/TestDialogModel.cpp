#include "faces/TestDialogModel.h"

#include "board/BoardText.h"
#include "board/JtagTests.h"

namespace faces {

namespace {

using Operation = TestDialogModel::Request::Operation;
using Purpose = TestDialogModel::Request::Purpose;

// A Capture pins test or a watch capture that did not occur.
constexpr const char* CaptureRefusedText = "JTAG error: capture did not occur...";
// A click on the board view whose capture did not occur.
constexpr const char* ClickCaptureRefusedText = "Capture did not occur .... ";
constexpr const char* IllegalPinText = "Illegal pin choice ... must be a labeled integer pin number.\r\nCommand ignored.";

// The level named exactly so: "Low", "Hi-Z", else high.
board::PinLevel LevelNamed(const std::string& text)
{
    if (text == "Low")
        return board::PinLevel::Low;
    if (text == "Hi-Z")
        return board::PinLevel::HiZ;
    return board::PinLevel::High;
}

}  // namespace

TestDialogModel::Answer TestDialogModel::Run(const Request& request, board::Board& board)
{
    switch (request.operation) {
    case Operation::DriveAll: return board.DriveAll(request.high);
    case Operation::DrivePin: return board.DrivePin(request.pinNumber, request.level);
    case Operation::LeaveTestMode: return board.LeaveTestMode();
    case Operation::CapturePins: break;
    }
    return board.CapturePins();
}

pins::Capture TestDialogModel::NothingCaptured()
{
    pins::Capture capture;
    capture.fill(0xFF);
    return capture;
}

std::optional<TestDialogModel::Request> TestDialogModel::ExecuteTest(const std::function<std::optional<Choice>()>& take)
{
    // A test changes what the pins do; the watch would only paint over its result.
    StopWatch();
    const std::optional<Choice> taken = take();
    if (!taken)
        return std::nullopt;
    m_choice = *taken;
    if (!BoardControlsEnabled())
        return std::nullopt;
    switch (static_cast<Test>(m_choice.test)) {
    case Test::DriveAllHigh: return Ask({.operation = Operation::DriveAll, .high = true});
    case Test::DriveAllLow: return Ask({.operation = Operation::DriveAll, .high = false});
    case Test::CapturePins: return Ask({.operation = Operation::CapturePins});
    case Test::DrivePin:
        if (board::FindHeaderPosition(m_choice.pinNumber)) {
            return Ask({.operation = Operation::DrivePin,
                        .pinNumber = m_choice.pinNumber,
                        .level = LevelNamed(m_choice.level),
                        .levelText = m_choice.level});
        }
        SetResult(IllegalPinText);
        break;
    case Test::ConfigurationToggle:
    case Test::ClearConfigurationSector:
        // Never offered; like no choice at all, nothing to do.
        break;
    }
    m_changes.choice = true;
    return std::nullopt;
}

std::optional<TestDialogModel::Request> TestDialogModel::ClickHeaderPosition(int position)
{
    if (!BoardControlsEnabled())
        return std::nullopt;
    return Ask({.operation = Operation::CapturePins, .purpose = Purpose::Click, .position = position});
}

void TestDialogModel::WatchPins(bool on)
{
    if (!on) {
        StopWatch();
        return;
    }
    // Checking the box again brings the listing back, and shows the first capture whatever
    // it holds.
    m_watching = true;
    m_followed.reset();
    m_lastWatched.reset();
}

std::optional<TestDialogModel::Request> TestDialogModel::WatchStep(bool workerIdle, const std::function<bool()>& boardKnown)
{
    if (!m_watching || !workerIdle)
        return std::nullopt;
    // Every successful capture leaves the board found; a link that no longer knows it was
    // told in between that the board went away.
    if (m_lastWatched && !boardKnown()) {
        StopWatch();
        return std::nullopt;
    }
    return Ask({.operation = Operation::CapturePins, .purpose = Purpose::Watch});
}

std::optional<TestDialogModel::Request> TestDialogModel::LeaveTestMode()
{
    StopWatch();
    // Every way out leaves test mode once.
    if (m_leaving)
        return std::nullopt;
    m_leaving = true;
    return Ask({.operation = Operation::LeaveTestMode, .purpose = Purpose::Leave});
}

void TestDialogModel::Answered(const Request& request, const Answer& answer)
{
    if (!request.Quiet() && m_inFlight > 0)
        --m_inFlight;
    switch (request.purpose) {
    case Purpose::Test: TestEnded(request, answer); break;
    case Purpose::Click: ClickEnded(request, std::get<board::Result<pins::Capture>>(answer)); break;
    case Purpose::Watch: WatchEnded(std::get<board::Result<pins::Capture>>(answer)); break;
    case Purpose::Leave: m_closed = true; break;
    }
}

std::optional<TestDialogModel::Request> TestDialogModel::Ask(Request request)
{
    if (!request.Quiet())
        ++m_inFlight;
    return request;
}

void TestDialogModel::StopWatch()
{
    m_watching = false;
    m_followed.reset();
}

void TestDialogModel::SetResult(std::string text)
{
    m_result = std::move(text);
    m_changes.result = true;
}

void TestDialogModel::Show(const pins::Capture& capture)
{
    m_shown = capture;
    m_changes.capture = true;
}

void TestDialogModel::TestEnded(const Request& request, const Answer& answer)
{
    // A drive's result says what should now be the case, not what the board confirmed.
    switch (request.operation) {
    case Operation::DriveAll: SetResult(request.high ? "Now driving all pins HIGH" : "Now driving all pins LOW"); break;
    case Operation::DrivePin:
        SetResult("Pin " + std::to_string(request.pinNumber) + " should now be " + request.levelText + ".");
        break;
    case Operation::CapturePins:
        if (const auto& capture = std::get<board::Result<pins::Capture>>(answer)) {
            SetResult(board::text::CaptureListing(*capture));
            Show(*capture);
        } else {
            SetResult(CaptureRefusedText);
        }
        break;
    case Operation::LeaveTestMode: break;
    }
    m_changes.choice = true;
}

void TestDialogModel::ClickEnded(const Request& request, const board::Result<pins::Capture>& capture)
{
    if (!capture) {
        StopWatch();
        SetResult(ClickCaptureRefusedText);
        return;
    }
    SetResult(board::text::HeaderPositionText(*capture, request.position));
    Show(*capture);
    // While watching, the result goes on answering for this pin as the board changes.
    if (m_watching)
        m_followed = request.position;
}

void TestDialogModel::WatchEnded(const board::Result<pins::Capture>& capture)
{
    // Stopped while the capture ran: what it found is no longer asked for.
    if (!m_watching)
        return;
    if (!capture) {
        StopWatch();
        SetResult(CaptureRefusedText);
        return;
    }
    if (m_lastWatched == *capture)
        return;
    m_lastWatched = *capture;
    Show(*capture);
    SetResult(m_followed ? board::text::HeaderPositionText(*capture, *m_followed) : board::text::CaptureListing(*capture));
}

}  // namespace faces
