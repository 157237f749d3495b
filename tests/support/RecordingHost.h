#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/LocalTime.h"
#include "faces/MainWindowModel.h"
#include "link/DeviceWatcher.h"
#include "link/Reporter.h"
#include "sim/SimBackend.h"

// The main window without widgets, on one thread: its board object on backend and its
// model, the board work the model asks for run at once, and what the window would show: the
// boxes' texts, the log's lines, the bar's range and positions, the message boxes it showed
// ("caption: text") and each data exchange with the exchanges the board had received before it.
class RecordingHost final : public boardlink::Reporter {
public:
    explicit RecordingHost(hid::HidBackend& backend, const board::Clock& clock = board::SystemTime)
        : m_board(backend, clock), m_clock(clock), m_model(clock)
    {
        m_board.SetReporter(this);
        board = dynamic_cast<const sim::SimBackend*>(&backend);
    }

    board::Board& BoardObject() { return m_board; }

    void LogLine(std::string text) override
    {
        m_model.LogLine(std::move(text));
        Draw();
    }
    void LogTimestamped() override
    {
        m_model.LogTimestamped();
        Draw();
    }

    // The Download button: the boxes' texts taken first, the download run, the boxes shown
    // after.
    void Download(bool readBack = false)
    {
        Exchange(true);
        const auto request = m_model.Download(
            {.serial = m_strSerial, .lastProgrammed = m_strLastProgrammed, .file = m_strFile, .cycles = m_strCycles},
            readBack);
        Draw();
        if (!request)
            return;
        auto post = [this](const faces::MainWindowDownloadEvents::Change& change) {
            change(m_model);
            Draw();
        };
        faces::MainWindowDownloadEvents events(m_clock, post, [] { return false; });
        faces::MainWindowModel::RunDownload(
            *request, m_board, events, [&](const auto& result) { post([&](auto& model) { model.DownloadEnded(result); }); },
            [&](const auto& comparison) { post([&](auto& model) { model.ReadBackEnded(comparison); }); });
        post([](faces::MainWindowModel& model) { model.DownloadFinished(); });
    }

    // A device notification, handled as the window handles it while the board is idle.
    void DeviceChange(uint32_t event, const boardlink::DeviceNotification& notification)
    {
        const auto requests = m_model.DeviceChanged(event, notification, true, [this](const auto& n) {
            return m_board.IsBoardNotification(n);
        });
        for (const faces::MainWindowModel::Request& request : requests)
            m_model.Answered(request, faces::MainWindowModel::Run(request, m_board));
        Draw();
    }

    std::string m_strSerial = faces::UnknownText;
    std::string m_strLastProgrammed = faces::UnknownText;
    std::string m_strFile = faces::UnknownText;
    std::string m_strCycles = faces::UnknownText;

    std::vector<std::string> log;
    std::vector<std::string> messageBoxes;
    std::vector<int> progress;
    int progressLower = 0;
    int progressUpper = 100;
    // Each data exchange: its direction (true: boxes to texts) and the exchanges made before it.
    struct Update {
        bool saveAndValidate;
        std::size_t exchangesBefore;
        bool operator==(const Update&) const = default;
    };
    std::vector<Update> updates;
    const sim::SimBackend* board = nullptr;

private:
    void Exchange(bool saveAndValidate)
    {
        updates.push_back({saveAndValidate, board != nullptr ? board->Received().size() : 0});
    }

    void Draw()
    {
        const faces::MainWindowModel::Changes changes = m_model.TakeChanges();
        if (changes.fields) {
            const faces::BoardFields& fields = m_model.Fields();
            m_strSerial = fields.serial;
            m_strLastProgrammed = fields.lastProgrammed;
            m_strFile = fields.file;
            m_strCycles = fields.cycles;
            Exchange(false);
        }
        if (changes.progressRange) {
            progressLower = m_model.ProgressLower();
            progressUpper = m_model.ProgressUpper();
        }
        if (changes.progressPos)
            progress.push_back(m_model.ProgressPos());
        for (; m_linesShown < m_model.Log().size(); ++m_linesShown)
            log.push_back(m_model.Log()[m_linesShown]);
        while (const auto box = m_model.TakeBox())
            messageBoxes.push_back(box->caption + ": " + box->text);
    }

    board::Board m_board;
    board::Clock m_clock;
    faces::MainWindowModel m_model;
    std::size_t m_linesShown = 0;
};
