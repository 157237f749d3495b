#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QTimer>

#include "boardtest/BoardWorker.h"
#include "dialog/Dialog.h"
#include "faces/TestDialogModel.h"

namespace board {
class Board;
}
class BoardViewFrame;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;

// The board test dialog: six boundary-scan tests (two of them disabled), a pin number and
// a level, the result box, the pin watch, and the board view in the frame at the bottom.
// What it does is its model's (faces::TestDialogModel): the dialog hands the model the
// user's choices, runs the board work the model asks for on the board's worker, hands the
// answers back once they have ended, and draws what the model then shows.
class CTestDlg final : public CDialog {
    Q_OBJECT
public:
    // On the worker of the window that opened it.
    explicit CTestDlg(BoardWorker& worker, QWidget* parent = nullptr);
    // On a worker of its own for board.
    explicit CTestDlg(board::Board& board, QWidget* parent = nullptr);
    ~CTestDlg() override;

    // The fields' values for the data exchange, as the model gives them.
    std::string ResultText;
    std::string LevelText;
    int TestIndex = 0;
    int PinNumber = 0;

    // The board view, or none when it could not be created.
    BoardViewFrame* BoardView() const { return m_boardView.get(); }

    void OnExecuteTest();
    void OnLeaveTestMode();
    // A click on the board view over header position: a fresh capture, and the pin's state.
    void OnHeaderPositionClicked(int position);

    bool Watching() const { return m_model.Watching(); }
    // No test, click or capture of the dialog is running or waiting to run on the board.
    bool BoardIdle() const { return m_worker.Idle(); }
    // The shortest time between two captures of the watch; by default one frame of the
    // screen the dialog is on. Zero lifts the limit: the watch captures as fast as the
    // board answers.
    void SetWatchInterval(std::chrono::milliseconds interval) { m_watchInterval = interval; }
    std::chrono::milliseconds WatchInterval() const;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    // Enter comes here only while Execute Test, the default button, is disabled: it presses
    // nothing then. The dialog's OK would close it and leave the board in test mode.
    void OnOK() override {}
    void OnCancel() override;

private:
    // Runs what the model asked for, if anything, on the board's worker, and hands its
    // answer back to the model on the UI thread; draws the model first.
    void Start(const std::optional<faces::TestDialogModel::Request>& request);
    // Draws what changed in the model: the result box (with every field after a test), the
    // board view, the watch box and its timer, and the controls that start board work.
    void Draw();
    // The data exchange's members from the model.
    void TakeModelValues();
    // Puts ResultText into the result box, without touching the other controls.
    void ShowResultText();

    std::unique_ptr<BoardWorker> m_ownWorker;
    BoardWorker& m_worker;
    board::Board& m_board;
    faces::TestDialogModel m_model;
    QPlainTextEdit* m_resultBox = nullptr;
    QGroupBox* m_boardViewFrame = nullptr;
    QCheckBox* m_watchBox = nullptr;
    std::unique_ptr<BoardViewFrame> m_boardView;
    // Paces the watch: one step of the model's watch at each tick.
    QTimer m_watchTimer;
    std::optional<std::chrono::milliseconds> m_watchInterval;
};
