#pragma once

#include <QIcon>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "boards/AttachedBoards.h"
#include "boardtest/BoardWorker.h"
#include "dialog/Dialog.h"
#include "faces/MainWindowModel.h"
#include "link/DeviceWatcher.h"
#include "link/Reporter.h"

class QListWidget;
class QProgressBar;

// The main window: what the board's flash remembers, the file to download, the three
// buttons, the progress bar and the activity log. Its board comes from the boards layer:
// the first board in USB port order each time the board is searched for, as tarvik-cli
// takes it; the board's link reports into the window's log. What the window shows and
// decides is its model's (faces::MainWindowModel); the window forwards to it what the user,
// the board's worker and the device notifications do, runs the board work it asks for on the
// worker, and draws it.
class CMainDlg final : public CDialog, public boardlink::Reporter {
    Q_OBJECT
public:
    // boards: where the board comes from; it outlives the window. watcher: the source of
    // device notifications; none means the board is not followed.
    CMainDlg(boards::BoardSource& boards, boardlink::DeviceWatcher* watcher, QWidget* parent = nullptr);
    ~CMainDlg() override;

    board::Board& BoardObject() { return m_board; }

    // The clock of the stamped log lines and of the programming record; the system's
    // unless set (tests set it before the window opens).
    void SetClock(board::Clock clock) { m_clock = std::move(clock); }

    // boardlink::Reporter: the board link's lines, from whichever thread uses the board.
    void LogLine(std::string text) override;
    void LogTimestamped() override;

    // A board operation runs on the board's worker thread.
    bool Busy() const { return m_worker.Busy(); }
    // The board's worker, shared with the test dialog.
    BoardWorker& Worker() { return m_worker; }

    // Whether a download whose pages all went in is read back and compared with its file
    // (off unless chosen in the window's context menu).
    void SetReadBackAfterDownload(bool on) { m_readBackAfterDownload = on; }
    bool ReadBackAfterDownload() const { return m_readBackAfterDownload; }

    // Replaces any earlier registration, so that exactly one is in force.
    void RegisterBoardNotification();

    void ShowLogLine(int index);
    void OnSysCommand(int id);
    bool OnDeviceChange(uint32_t event, const boardlink::DeviceNotification& notification);

    // The four boxes' texts, as the data exchange takes and shows them: the model's texts
    // each time the window draws its boxes.
    std::string m_strSerial = faces::UnknownText;
    std::string m_strLastProgrammed = faces::UnknownText;
    std::string m_strFile = faces::UnknownText;
    std::string m_strCycles = faces::UnknownText;

    QListWidget* ActivityLog = nullptr;
    QProgressBar* m_progress = nullptr;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void paintEvent(QPaintEvent* event) override;
    void OnCancel() override;

private:
    using Request = faces::MainWindowModel::Request;

    void OnBrowse();
    void OnBoardTest();
    void OnDownload();
    void OnPaint();
    void OnWorkerBusy(bool busy);
    void OnWorkerIdle();
    // Runs the model's requests: at once, or on the board's worker, handing the answers back.
    void Start(const std::vector<Request>& requests);
    void StartDownload(const Request& request);
    // Shows what changed in the model: the boxes, the bar, new log lines, the controls, and
    // the boxes it asks to show.
    void Draw();
    // Changes the model on the UI thread, then draws; from the worker, queued (wait: the
    // worker waits for it).
    void Post(std::function<void(faces::MainWindowModel&)> change, bool wait = false);
    // Runs show on the UI thread; from the worker, queued (wait: the worker waits for it).
    void OnUiThread(std::function<void()> show, bool wait = false);
    faces::MainWindowModel::IsBoard IsBoard();

    QIcon m_icon;
    boardlink::DeviceWatcher* m_watcher;
    bool m_boardNotificationRegistered = false;
    board::Clock m_clock = board::SystemTime;
    faces::MainWindowModel m_model{[this] { return m_clock(); }};
    // The model's log lines the activity log shows so far.
    std::size_t m_linesShown = 0;
    // The board and its link, from the boards layer; the link reports to this window.
    std::unique_ptr<board::Board> m_boardObject;
    board::Board& m_board = *m_boardObject;
    // The thread the board's operations run on; the board is used from it alone while it
    // is not idle.
    BoardWorker m_worker{m_board};
    // The model's stop, read by the download on the worker.
    std::atomic<bool> m_stopRequested = false;
    bool m_destroying = false;
    bool m_readBackAfterDownload = false;
};
