#include "boardtest/TestDlg.h"

#include <cmath>
#include <memory>
#include <optional>

#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>

#include "board/Board.h"
#include "dialog/DataExchange.h"
#include "dialog/MessageBox.h"
#include "res/resource.h"
#include "view/BoardViewFrame.h"

namespace {

// The result box was laid out for the capture listing, its longest text (12 lines of 56
// columns), in a fixed-pitch font of 8 pixels per character.
constexpr int ListingLines = 12;
constexpr int ResultCharacterPixels = 8;

// The largest fixed-pitch font whose 12 lines fit the box, its characters spaced to
// exactly 8 pixels, so that the listing fills the box across and every column lands on the
// box's grid. The box lays its lines out at the font's own line spacing.
QFont ResultFontFor(const QPlainTextEdit& box)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    // The dialog's own font is narrowed; the listing's must not inherit that.
    font.setStretch(QFont::Unstretched);
    const qreal room = box.contentsRect().height() - 2 * box.document()->documentMargin();
    for (int pixels = 16; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.lineSpacing() * ListingLines <= room &&
            metrics.horizontalAdvance(QLatin1Char('0')) <= ResultCharacterPixels)
            break;
    }
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          ResultCharacterPixels - QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')));
    return font;
}

// The refresh rate assumed where the screen reports none.
constexpr qreal DefaultRefreshHz = 60;

using Request = faces::TestDialogModel::Request;

}  // namespace

CTestDlg::CTestDlg(BoardWorker& worker, QWidget* parent)
    : CDialog(res::TestDlgTemplate, parent), m_worker(worker), m_board(worker.Board())
{
    TakeModelValues();
    m_watchTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_watchTimer, &QTimer::timeout, this, [this] {
        // The worker is idle when the board is looked at, so the link may be read from here.
        Start(m_model.WatchStep(m_worker.Idle(), [this] { return m_board.Found(); }));
    });
    connect(&m_worker, &BoardWorker::BusyChanged, this, [this](bool busy) {
        m_model.BoardBusy(busy);
        Draw();
    });
}

CTestDlg::CTestDlg(board::Board& board, QWidget* parent)
    : CTestDlg(*new BoardWorker(board), parent)
{
    m_ownWorker.reset(&m_worker);
}

CTestDlg::~CTestDlg()
{
    // What is left of the dialog's work ends before the dialog goes.
    m_watchTimer.stop();
    disconnect(&m_worker, nullptr, this, nullptr);
    m_worker.WaitUntilIdle();
}

void CTestDlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.Text(IDC_RESULT, ResultText);
    exchange.ComboItem(IDC_LEVEL, LevelText);
    exchange.Int(IDC_PINNUMBER, PinNumber);
    exchange.Range(IDC_PINNUMBER, PinNumber, 1, 144);
    exchange.Radio(IDC_DRIVEALLHIGH, TestIndex);
    m_resultBox = Item<QPlainTextEdit>(IDC_RESULT);
    m_boardViewFrame = Item<QGroupBox>(IDC_BOARDVIEWFRAME);
    m_watchBox = Item<QCheckBox>(IDC_WATCHPINS);
}

bool CTestDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_resultBox->setFont(ResultFontFor(*m_resultBox));

    if (m_boardViewFrame == nullptr) {
        ShowMessageBox(this, QString::fromUtf8(faces::TestDialogModel::BoardViewFailedText));
        return true;
    }
    m_boardView = std::make_unique<BoardViewFrame>(m_boardViewFrame);
    connect(m_boardView.get(), &BoardViewFrame::HeaderPositionClicked, this, &CTestDlg::OnHeaderPositionClicked);
    m_boardView->show();
    return true;
}

void CTestDlg::OnCommand(int id)
{
    if (id == IDC_EXECUTETEST) {
        OnExecuteTest();
    } else if (id == IDC_WATCHPINS) {
        m_model.WatchPins(m_watchBox->isChecked());
        Draw();
    } else if (id == IDCANCEL) {
        OnLeaveTestMode();
    }
}

void CTestDlg::OnCancel() { OnLeaveTestMode(); }

void CTestDlg::OnExecuteTest()
{
    Start(m_model.ExecuteTest([this]() -> std::optional<faces::TestDialogModel::Choice> {
        // The watch has stopped before a refused value's message shows.
        Draw();
        if (!UpdateData(true))
            return std::nullopt;
        return faces::TestDialogModel::Choice{TestIndex, PinNumber, LevelText};
    }));
}

void CTestDlg::OnHeaderPositionClicked(int position) { Start(m_model.ClickHeaderPosition(position)); }

void CTestDlg::OnLeaveTestMode() { Start(m_model.LeaveTestMode()); }

void CTestDlg::Start(const std::optional<Request>& request)
{
    Draw();
    if (!request)
        return;
    board::Board& board = m_board;
    auto answer = std::make_shared<std::optional<faces::TestDialogModel::Answer>>();
    auto work = [&board, request = *request, answer] { *answer = faces::TestDialogModel::Run(request, board); };
    auto ended = [this, request = *request, answer] {
        m_model.Answered(request, **answer);
        Draw();
        if (m_model.Closed())
            reject();
    };
    if (request->Quiet())
        m_worker.RunQuietly(this, std::move(work), std::move(ended));
    else
        m_worker.Run(this, std::move(work), std::move(ended));
}

void CTestDlg::Draw()
{
    const faces::TestDialogModel::Changes changes = m_model.TakeChanges();
    if (changes.choice) {
        TakeModelValues();
        UpdateData(false);
    } else if (changes.result) {
        ResultText = m_model.ResultText();
        ShowResultText();
    }
    if (changes.capture && m_boardView)
        m_boardView->ShowCapture(m_model.ShownCapture());
    if (m_watchBox != nullptr)
        m_watchBox->setChecked(m_model.Watching());
    if (!m_model.Watching())
        m_watchTimer.stop();
    else if (!m_watchTimer.isActive())
        m_watchTimer.start(WatchInterval());
    const bool enable = m_model.BoardControlsEnabled();
    EnableControls({IDC_EXECUTETEST, IDC_WATCHPINS}, enable);
    if (m_boardView)
        m_boardView->setEnabled(enable);
}

void CTestDlg::TakeModelValues()
{
    const faces::TestDialogModel::Choice& chosen = m_model.Chosen();
    ResultText = m_model.ResultText();
    LevelText = chosen.level;
    TestIndex = chosen.test;
    PinNumber = chosen.pinNumber;
}

std::chrono::milliseconds CTestDlg::WatchInterval() const
{
    if (m_watchInterval)
        return *m_watchInterval;
    const qreal hz = screen() != nullptr && screen()->refreshRate() > 0 ? screen()->refreshRate() : DefaultRefreshHz;
    // Rounded up, so that the watch never captures more often than the screen shows.
    return std::chrono::milliseconds(static_cast<int>(std::ceil(1000 / hz)));
}

void CTestDlg::ShowResultText()
{
    // The data exchange would also put the stored pin number and level back over what the
    // user may be typing.
    m_resultBox->setPlainText(QString::fromStdString(ResultText));
}
