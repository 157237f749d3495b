#include "faces/MainWindowModel.h"

#include "board/ConfigurationImage.h"
#include "board/LeadingInt.h"
#include "board/LocalTime.h"

namespace faces {

using namespace board;

namespace {

using Operation = MainWindowModel::Request::Operation;

constexpr const char* InitializedText = "Tarvik (V1.02) initialized";
constexpr const char* AttachedPattern = "%m/%d/%Y %H:%M:%S Morvane FPGA board attached";
constexpr const char* DetachedText = "Morvane FPGA board detached";
// The opening holds the bar's range until a download sets its own.
constexpr int OpeningProgressUpper = 0x7FFF;

}  // namespace

MainWindowModel::MainWindowModel(Clock clock) : m_clock(std::move(clock)) {}

MainWindowModel::Found MainWindowModel::Run(const Request& request, Board& board)
{
    Found found;
    switch (request.operation) {
    case Operation::Attach: {
        // The reads and the chain check are one action: a board that has stopped answering
        // costs it two read time limits at most.
        const Board::Action action(board);
        found.info = board.ReadInfo();
        found.chain = board.CheckChain();
        break;
    }
    case Operation::Forget: board.ForgetBoard(); break;
    case Operation::Download: break;
    }
    return found;
}

void MainWindowModel::RunOpening(Board& board, MainWindowModel& model)
{
    // One action: a board that has stopped answering costs the opening two read time limits
    // at most.
    const Board::Action action(board);
    board.SetProgrammingMode(true);
    model.OpeningRead(board.ReadInfo());
    model.OpeningChainChecked(board.CheckChain());
    board.SetProgrammingMode(false);
}

void MainWindowModel::RunDownload(const Request& request, Board& board, DownloadLog& events,
                                  const std::function<void(const Result<DownloadResult>&)>& ended,
                                  const std::function<void(const Result<Comparison>&)>& readBackEnded)
{
    // The file text names the file and, for a blank board, its number.
    const Result<ConfigurationImage> image = ConfigurationImage::Read(request.fileText);
    board.SetObserver(&events);
    const Result<DownloadResult> result = board.Download(image, SerialFromFileText(request.fileText));
    board.SetObserver(nullptr);
    ended(result);
    if (request.readBack && !events.StopRequested() && result && result->EveryPageWritten())
        readBackEnded(board.ReadBack(*image));
}

std::optional<MainWindowModel::Box> MainWindowModel::TakeBox()
{
    if (m_boxes.empty())
        return std::nullopt;
    Box box = std::move(m_boxes.front());
    m_boxes.pop_front();
    return box;
}

void MainWindowModel::LogLine(std::string text)
{
    m_log.push_back(std::move(text));
    m_changes.log = true;
}

void MainWindowModel::LogTimestamped() { LogLine(FormatLocalTime(m_clock, "%m/%d/%Y %H:%M:%S")); }

void MainWindowModel::SetProgressRange(int lower, int upper)
{
    m_progressLower = lower;
    m_progressUpper = upper;
    m_changes.progressRange = true;
}

void MainWindowModel::SetProgressPos(int position)
{
    m_progressPos = position;
    m_changes.progressPos = true;
}

void MainWindowModel::Opening() { LogLine(FormatLocalTime(m_clock, LogTimePrefix) + InitializedText); }

void MainWindowModel::OpeningRead(const InfoRead& read)
{
    SetFields(OpeningFields(read));
    SetProgressRange(0, OpeningProgressUpper);
    SetProgressPos(0);
}

void MainWindowModel::OpeningChainChecked(const Result<Done>& chain)
{
    if (const auto line = ChainLine(chain, OpeningChainOffText))
        LogLine(*line);
}

std::optional<MainWindowModel::Request> MainWindowModel::Download(const BoardFields& taken, bool readBack)
{
    m_fields = taken;
    if (m_boardBusy)
        return std::nullopt;
    m_stopRequested = false;
    m_downloading = true;
    return Request{.operation = Operation::Download, .fileText = taken.file, .readBack = readBack};
}

void MainWindowModel::DownloadEnded(const Result<DownloadResult>& result)
{
    if (!result) {
        Message(FileRefusalText(result.Error()), FileRefusalCaption);
        return;
    }
    m_fields = DownloadFields(*result, m_fields);
    if (const std::optional<std::string> line = DownloadChainLine(*result))
        LogLine(*line);
}

void MainWindowModel::ReadBackEnded(const Result<Comparison>& readBack) { LogLine(ReadBackLine(readBack)); }

void MainWindowModel::DownloadFinished()
{
    m_downloading = false;
    // The boxes show the outcome once the download's work has ended.
    m_changes.fields = true;
}

void MainWindowModel::BoardTestOpens() { SetProgressPos(0); }

void MainWindowModel::BoardTestClosed() { m_changes.fields = true; }

void MainWindowModel::FileChosen(std::string path)
{
    m_fields.file = std::move(path);
    m_changes.fields = true;
}

bool MainWindowModel::Close()
{
    // An attach's reads leave nothing half-done on the board: the window closes at once.
    if (!m_downloading)
        return true;
    // Closing during a download asks first, one question at a time, and not again once the
    // user chose to stop.
    if (!m_closeWhenDone && !m_asking) {
        m_asking = true;
        m_boxes.push_back({.kind = Box::Kind::StopAndClose, .text = StopAndCloseText});
    }
    return false;
}

void MainWindowModel::CloseAnswered(bool stop)
{
    m_asking = false;
    // A download that ended while the question was open has nothing left to stop.
    if (!stop || !m_downloading)
        return;
    // Going on stops the download after the page in flight; the window closes when it has
    // ended as a failed download ends.
    m_stopRequested = true;
    m_closeWhenDone = true;
}

void MainWindowModel::BoardBusy(bool busy)
{
    m_boardBusy = busy;
    m_changes.controls = true;
}

std::vector<MainWindowModel::Request> MainWindowModel::DeviceChanged(uint32_t event,
                                                                     const boardlink::DeviceNotification& notification,
                                                                     bool workerIdle, const IsBoard& isBoard)
{
    std::vector<Request> requests;
    // The board is the worker's until its work has ended.
    if (!workerIdle)
        m_held.emplace_back(event, notification);
    else
        Handle(event, notification, isBoard, requests);
    return requests;
}

std::vector<MainWindowModel::Request> MainWindowModel::WorkerIdle(const IsBoard& isBoard)
{
    std::vector<Request> requests;
    // A window that closes after its download reads no board attached meanwhile.
    if (m_closeWhenDone)
        return requests;
    while (!m_held.empty()) {
        const auto [event, notification] = m_held.front();
        m_held.erase(m_held.begin());
        Handle(event, notification, isBoard, requests);
        // The attach's reads make the worker busy: what came after waits for them.
        if (!requests.empty() && !requests.back().AtOnce())
            break;
    }
    return requests;
}

void MainWindowModel::Handle(uint32_t event, const boardlink::DeviceNotification& notification, const IsBoard& isBoard,
                             std::vector<Request>& requests)
{
    if (event == boardlink::DeviceArrival) {
        if (!isBoard(notification))
            return;
        LogLine(FormatLocalTime(m_clock, AttachedPattern));
        requests.push_back({.operation = Operation::Attach});
    } else if (event == boardlink::DeviceRemoveComplete) {
        if (isBoard(notification)) {
            LogLine(FormatLocalTime(m_clock, LogTimePrefix) + DetachedText);
            m_fields = BoardFields{};
            SetProgressPos(0);
            // The handles of a board that is gone are of no further use.
            requests.push_back({.operation = Operation::Forget});
        }
        // Any removal shows the stored texts again.
        m_changes.fields = true;
    }
}

void MainWindowModel::Answered(const Request& request, const Found& found)
{
    if (request.operation != Operation::Attach)
        return;
    SetFields(AttachFields(found.info));
    SetProgressPos(0);
    if (const auto line = ChainLine(found.chain, AttachChainOffText))
        LogLine(*line);
}

void MainWindowModel::SetFields(BoardFields fields)
{
    m_fields = std::move(fields);
    m_changes.fields = true;
}

void MainWindowModel::Message(std::string text, std::string caption)
{
    m_boxes.push_back({.kind = Box::Kind::Message, .text = std::move(text), .caption = std::move(caption)});
}

void MainWindowDownloadEvents::Line(const std::string& line)
{
    m_post([line](MainWindowModel& model) { model.LogLine(line); });
}

void MainWindowDownloadEvents::BarStarts(std::size_t total)
{
    m_post([total](MainWindowModel& model) { model.SetProgressRange(0, static_cast<int>(total)); });
}

void MainWindowDownloadEvents::BarAt(std::size_t done, std::size_t /*total*/)
{
    m_post([done](MainWindowModel& model) { model.SetProgressPos(static_cast<int>(done)); });
}

}  // namespace faces
