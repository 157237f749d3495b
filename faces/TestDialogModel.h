#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "board/Board.h"
#include "pins/PinState.h"

// What each face (the windows, the command line, a web page) shows, as plain data: the
// faces draw it and hand it the user's choices and the board's answers.
namespace faces {

// The board test dialog without its widgets: the result text, the chosen test, pin and level,
// what may be pressed, the watch, and the capture the board view shows. The face forwards
// what the user chooses; the model answers with the board work to run, which the face runs
// on the board (Run) one request at a time, in the order given, and hands back with its
// answer (Answered). A face with threads runs the work on the board's worker; a face with
// one thread runs it between two events. Nothing here waits or runs work of its own.
class TestDialogModel {
public:
    // The tests, by their place in the dialog's list.
    enum class Test : int {
        DriveAllHigh = 0,
        DriveAllLow = 1,
        ConfigurationToggle = 2,  // listed, never offered
        ClearConfigurationSector = 3,  // listed, never offered
        CapturePins = 4,
        DrivePin = 5,
    };

    // What the user chose for Execute Test.
    struct Choice {
        int test = static_cast<int>(Test::DriveAllHigh);  // place in the list; -1: none
        int pinNumber = 1;                                  // the FPGA pin that Drive pin drives
        std::string level = "Hi-Z";                         // "High", "Low" or "Hi-Z"
    };

    // Board work the model asks for.
    struct Request {
        enum class Operation { DriveAll, DrivePin, CapturePins, LeaveTestMode };
        // What asked for it: what its answer changes.
        enum class Purpose { Test, Click, Watch, Leave };

        Operation operation = Operation::CapturePins;
        Purpose purpose = Purpose::Test;
        bool high = false;                              // DriveAll
        int pinNumber = 0;                              // DrivePin
        board::PinLevel level = board::PinLevel::High;  // DrivePin
        std::string levelText{};                        // DrivePin: the level as chosen
        int position = 0;                               // Click: the header position

        // The watch's captures leave the controls as they are: at the screen's rate they
        // would flicker.
        bool Quiet() const { return purpose == Purpose::Watch; }
    };
    // A capture's answer, or the success of another operation.
    using Answer = std::variant<board::Result<board::Done>, board::Result<pins::Capture>>;

    // Runs request on board, on whatever thread may use the board then.
    static Answer Run(const Request& request, board::Board& board);

    // What changed since the face last took the changes, so that it redraws only that: an
    // unchanged board during the watch redraws nothing.
    struct Changes {
        bool result = false;   // the result text was given (perhaps the same text again)
        bool choice = false;   // a test ended: the choice it ran on and the result show again
        bool capture = false;  // the board view shows another capture
    };

    // The message of a board view that cannot be made; the dialog works on without it.
    static constexpr const char* BoardViewFailedText = "Error creating Dialog";

    const std::string& ResultText() const { return m_result; }
    const Choice& Chosen() const { return m_choice; }
    // Execute Test, the watch box and the board view: disabled while an operation the user
    // started runs or waits, and for good once the dialog is leaving test mode.
    bool BoardControlsEnabled() const { return !m_leaving && m_inFlight == 0 && !m_boardBusy; }
    bool Watching() const { return m_watching; }
    // What the board view shows: every pin undriven and reading high until a capture came.
    const pins::Capture& ShownCapture() const { return m_shown; }
    // While watching, the header position whose line the result follows after a click on
    // its marker; none: the result follows with the whole listing.
    std::optional<int> FollowedPosition() const { return m_followed; }
    // The board has been told to leave test mode: the face closes.
    bool Closed() const { return m_closed; }
    Changes TakeChanges() { return std::exchange(m_changes, Changes{}); }

    // Execute Test. The watch stops first; then take gives the values of the face's fields,
    // or none when it refused one (and has said why): a refused value runs nothing, since the
    // values taken before would drive a pin the user did not ask for.
    std::optional<Request> ExecuteTest(const std::function<std::optional<Choice>()>& take);
    // A click on the board view's marker at header position: a fresh capture, and that pin's
    // state. While watching, the result then follows that pin.
    std::optional<Request> ClickHeaderPosition(int position);
    // The watch box checked or cleared.
    void WatchPins(bool on);
    // A step of the watch's timer. workerIdle: nothing runs or waits on the board; a step
    // that finds it otherwise is skipped, so captures never pile up behind a slow one.
    // boardKnown is asked only when idle (the board may be looked at then): whether the link
    // still knows the board. Once it forgot it (unplugged), the watch stops before asking
    // anything: a capture would only search for the board, many times a second.
    std::optional<Request> WatchStep(bool workerIdle, const std::function<bool()>& boardKnown);
    // Leave Test Mode, Escape and the close box: the watch stops, the board is told once,
    // and the dialog closes when it has been (Closed), after any operation still running.
    std::optional<Request> LeaveTestMode();

    // Whether the board's worker runs or waits for an operation the user started, of this
    // face or another window on the same board.
    void BoardBusy(bool busy) { m_boardBusy = busy; }
    // The answer to a request this model gave.
    void Answered(const Request& request, const Answer& answer);

private:
    std::optional<Request> Ask(Request request);
    void StopWatch();
    void SetResult(std::string text);
    void Show(const pins::Capture& capture);
    void TestEnded(const Request& request, const Answer& answer);
    void ClickEnded(const Request& request, const board::Result<pins::Capture>& capture);
    void WatchEnded(const board::Result<pins::Capture>& capture);

    static pins::Capture NothingCaptured();

    std::string m_result = "<no tests performed yet>";
    Choice m_choice;
    pins::Capture m_shown = NothingCaptured();
    bool m_watching = false;
    std::optional<int> m_followed;
    // The watch's last capture: an unchanged one is not shown again.
    std::optional<pins::Capture> m_lastWatched;
    // Requests handed out and not answered yet that keep the controls disabled.
    int m_inFlight = 0;
    bool m_boardBusy = false;
    bool m_leaving = false;
    bool m_closed = false;
    Changes m_changes;
};

}  // namespace faces
