#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/DownloadLog.h"
#include "faces/MainWindowText.h"
#include "link/DeviceWatcher.h"

namespace faces {

// The main window without its widgets: the four boxes of the information block, the
// progress bar, the activity log, what may be pressed while the board works, the boxes the
// window shows (as data, answered by the face), and the decisions on attach, detach, download
// and closing. The face forwards the user's choices, the board's lines, the download's events
// and the device notifications; the model answers with the board work to run (Request), which
// the face runs where the board may be used and hands back. Nothing here waits or runs work.
class MainWindowModel {
public:
    // Board work the model asks for.
    struct Request {
        enum class Operation {
            Attach,    // read the information block and check the chain (on the board's worker)
            Forget,    // the board has gone: its handles are dropped (at once: the board is idle)
            Download,  // the file box's file into the board (on the board's worker: RunDownload)
        };
        Operation operation = Operation::Attach;
        std::string fileText{};  // Download: the file box's text, which names the file and a number
        bool readBack = false;   // Download: read back and compare once every page went in

        bool AtOnce() const { return operation == Operation::Forget; }
    };
    // What the reads of the opening and of an attach found.
    struct Found {
        board::InfoRead info{};
        board::Result<board::Done> chain = board::Done{};
    };
    // A box the window shows: a message, or the question whether to stop a download and close
    // (answered with CloseAnswered).
    struct Box {
        enum class Kind { Message, StopAndClose };
        Kind kind = Kind::Message;
        std::string text;
        std::string caption{};
    };
    // What changed since the face last took the changes.
    struct Changes {
        bool fields = false;         // the four boxes show the model's texts again
        bool progressRange = false;  // the bar's range was set
        bool progressPos = false;    // the bar's position was set (perhaps to the same place)
        bool log = false;            // lines were added to the log
        bool controls = false;       // what may be pressed changed
    };

    static constexpr const char* StopAndCloseText =
        "A download is in progress. Stop it after the page being written and close? "
        "The board then holds a partial configuration until the next download.";

    // clock: the time of the stamped lines.
    explicit MainWindowModel(board::Clock clock);

    // Runs an Attach or Forget request on board.
    static Found Run(const Request& request, board::Board& board);
    // Runs the opening's reads on board at once, in one action, telling model as they end
    // (the board's own lines come in between, in order). The opening happens before the window
    // shows and before any other work, on the face's thread.
    static void RunOpening(board::Board& board, MainWindowModel& model);
    // Runs a Download request on board, with events as the board's observer: the file is read
    // once, for the download and its read-back. ended gets the download's answer (the face
    // shows it there, the worker waiting until its box has been read), then readBackEnded the
    // read-back's when the request asked for one, every page went in and events did not ask
    // to stop.
    static void RunDownload(const Request& request, board::Board& board, board::DownloadLog& events,
                            const std::function<void(const board::Result<board::DownloadResult>&)>& ended,
                            const std::function<void(const board::Result<board::Comparison>&)>& readBackEnded);

    // What the window shows.
    const BoardFields& Fields() const { return m_fields; }
    const std::vector<std::string>& Log() const { return m_log; }
    int ProgressLower() const { return m_progressLower; }
    int ProgressUpper() const { return m_progressUpper; }
    int ProgressPos() const { return m_progressPos; }
    // Download, Board Test, Browse and the file box: disabled while a board operation the user
    // started runs or waits, of this window or the test dialog.
    bool BoardControlsEnabled() const { return !m_boardBusy; }
    // The next box to show, taken: a box is shown once.
    std::optional<Box> TakeBox();
    // The download that the user chose to stop has ended: the window closes now.
    bool Closed() const { return m_closeWhenDone && !m_boardBusy; }
    // The download is to stop after the page in flight (the window is closing).
    bool StopRequested() const { return m_stopRequested; }
    Changes TakeChanges() { return std::exchange(m_changes, Changes{}); }

    // The board link's lines and the download's events, on the face's thread.
    void LogLine(std::string text);
    void LogTimestamped();
    void SetProgressRange(int lower, int upper);
    void SetProgressPos(int position);

    // The window opens: its first line; then RunOpening.
    void Opening();
    void OpeningRead(const board::InfoRead& read);
    void OpeningChainChecked(const board::Result<board::Done>& chain);

    // Download with the boxes' texts as taken from them (the file box's text among them);
    // none while the board works.
    std::optional<Request> Download(const BoardFields& taken, bool readBack);
    void DownloadEnded(const board::Result<board::DownloadResult>& result);
    void ReadBackEnded(const board::Result<board::Comparison>& readBack);
    // The download's work has ended, its read-back included.
    void DownloadFinished();

    // Board Test opens its dialog (the bar goes back to the start), and closes it (the boxes
    // show the stored texts again).
    void BoardTestOpens();
    void BoardTestClosed();
    // Browse chose a file.
    void FileChosen(std::string path);

    // Closing the window: true when it closes at once; during a download it asks first (a
    // StopAndClose box).
    bool Close();
    void CloseAnswered(bool stop);

    // Whether the board's worker runs or waits for an operation the user started.
    void BoardBusy(bool busy);
    // A device notification. workerIdle: nothing runs or waits on the board; otherwise it is
    // held, and handled in order once the face calls WorkerIdle. isBoard is asked only when
    // idle: whether the notification is the board's.
    using IsBoard = std::function<bool(const boardlink::DeviceNotification&)>;
    std::vector<Request> DeviceChanged(uint32_t event, const boardlink::DeviceNotification& notification,
                                       bool workerIdle, const IsBoard& isBoard);
    // The worker has become idle: the notifications held meanwhile are handled, in order,
    // until one asks for work on the worker (the rest stay held until it is idle again).
    std::vector<Request> WorkerIdle(const IsBoard& isBoard);
    // The answer to an Attach or Forget request this model gave.
    void Answered(const Request& request, const Found& found);

private:
    void Handle(uint32_t event, const boardlink::DeviceNotification& notification, const IsBoard& isBoard,
                std::vector<Request>& requests);
    void SetFields(BoardFields fields);
    void Message(std::string text, std::string caption);

    board::Clock m_clock;
    BoardFields m_fields;
    std::vector<std::string> m_log;
    int m_progressLower = 0;
    int m_progressUpper = 100;
    int m_progressPos = 0;
    std::deque<Box> m_boxes;
    bool m_boardBusy = false;
    // A download is running or waiting to run: closing the window asks first.
    bool m_downloading = false;
    bool m_stopRequested = false;
    bool m_closeWhenDone = false;
    // The question whether to stop and close is out and not answered yet.
    bool m_asking = false;
    // Device notifications that came while the board worked, handled once it is idle.
    std::vector<std::pair<uint32_t, boardlink::DeviceNotification>> m_held;
    Changes m_changes;
};

// A download's events in the main window's words (the log's lines, the bar's range and
// position), on the board's worker: each is handed to the model through post, which the face
// runs on its own thread. stop: whether the download is to stop after the page in flight.
class MainWindowDownloadEvents final : public board::DownloadLog {
public:
    using Change = std::function<void(MainWindowModel&)>;
    MainWindowDownloadEvents(const board::Clock& clock, std::function<void(Change)> post, std::function<bool()> stop)
        : DownloadLog(clock), m_post(std::move(post)), m_stop(std::move(stop))
    {
    }

    bool StopRequested() override { return m_stop(); }

private:
    void Line(const std::string& line) override;
    void BarStarts(std::size_t total) override;
    void BarAt(std::size_t done, std::size_t total) override;

    std::function<void(Change)> m_post;
    std::function<bool()> m_stop;
};

}  // namespace faces
