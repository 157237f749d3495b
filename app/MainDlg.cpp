#include "app/MainDlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>

#include "app/AboutDlg.h"
#include "app/SystemMenu.h"
#include "app/IconPlacement.h"
#include "boardtest/TestDlg.h"
#include "dialog/DataExchange.h"
#include "dialog/MessageBox.h"
#include "res/AppIcon.h"
#include "res/resource.h"

CMainDlg::CMainDlg(boards::BoardSource& boards, boardlink::DeviceWatcher* watcher, QWidget* parent)
    : CDialog(res::MainDlgTemplate, parent), m_icon(LoadAppIcon()), m_watcher(watcher),
      // Held to no place: the window follows whichever board is first, out and back. The
      // programming record is stamped by the window's clock, which tests may set.
      m_boardObject(boards.OpenFirst([this] { return m_clock(); }))
{
    m_board.SetReporter(this);
    m_board.SetBoardFoundHandler([this] { OnUiThread([this] { RegisterBoardNotification(); }); });
    connect(&m_worker, &BoardWorker::BusyChanged, this, &CMainDlg::OnWorkerBusy);
    connect(&m_worker, &BoardWorker::BecameIdle, this, &CMainDlg::OnWorkerIdle);
}

CMainDlg::~CMainDlg()
{
    // A window destroyed during a board operation stops it after the page in flight; the
    // worker's lines still come here while it ends, but what the window does when an
    // operation ends is not for a window being destroyed.
    m_destroying = true;
    m_stopRequested = true;
    m_worker.WaitUntilIdle();
    if (m_boardNotificationRegistered)
        m_watcher->Unregister();
}

void CMainDlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.Text(IDC_SERIAL, m_strSerial, 12);
    exchange.Text(IDC_LASTPROGRAMMED, m_strLastProgrammed, 40);
    exchange.Text(IDC_FILE, m_strFile, 100);
    ActivityLog = Item<QListWidget>(IDC_ACTIVITYLOG);
    exchange.Text(IDC_CYCLES, m_strCycles, 12);
    m_progress = Item<QProgressBar>(IDC_PROGRESS);
}

bool CMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The About entry goes into the system menu where the platform has one to extend, and is
    // in the window's context menu everywhere (contextMenuEvent).
    AddToSystemMenu(*this, IDM_ABOUTBOX, res::AboutBoxMenuText);
    setWindowIcon(m_icon);

    m_model.Opening();
    faces::MainWindowModel::RunOpening(m_board, m_model);
    Draw();
    if (QWidget* download = GetDlgItem(IDC_DOWNLOAD))
        download->setFocus(Qt::OtherFocusReason);
    return true;
}

void CMainDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_BROWSE: OnBrowse(); break;
    case IDC_BOARDTEST: OnBoardTest(); break;
    case IDC_DOWNLOAD: OnDownload(); break;
    default: break;
    }
}

void CMainDlg::OnDownload()
{
    // The boxes' texts are taken first; the boxes show the outcome after. A box text that was
    // refused has shown its message and waits, selected, to be corrected: nothing is sent
    // for it.
    if (!UpdateData(true))
        return;
    const std::optional<Request> request = m_model.Download(
        {.serial = m_strSerial, .lastProgrammed = m_strLastProgrammed, .file = m_strFile, .cycles = m_strCycles},
        m_readBackAfterDownload);
    Draw();
    if (request)
        StartDownload(*request);
}

void CMainDlg::StartDownload(const Request& request)
{
    m_worker.Run(
        this,
        [this, request, clock = m_clock] {
            faces::MainWindowDownloadEvents events(
                clock, [this](faces::MainWindowDownloadEvents::Change change) { Post(std::move(change)); },
                [this] { return m_stopRequested.load(); });
            faces::MainWindowModel::RunDownload(
                request, m_board, events,
                // The boxes and the end of the log are the UI thread's; the worker goes on
                // once a message box has been read, as on the UI thread.
                [this](const board::Result<board::DownloadResult>& result) {
                    Post(
                        [this, &result](faces::MainWindowModel& model) {
                            if (!m_destroying)
                                model.DownloadEnded(result);
                        },
                        true);
                },
                [this](const board::Result<board::Comparison>& readBack) {
                    Post([readBack](faces::MainWindowModel& model) { model.ReadBackEnded(readBack); });
                });
        },
        [this] {
            if (m_destroying)
                return;
            m_model.DownloadFinished();
            Draw();
        });
}

void CMainDlg::Start(const std::vector<Request>& requests)
{
    for (const Request& request : requests) {
        if (request.AtOnce()) {
            m_model.Answered(request, faces::MainWindowModel::Run(request, m_board));
            continue;
        }
        auto found = std::make_shared<faces::MainWindowModel::Found>();
        m_worker.Run(
            this, [this, request, found] { *found = faces::MainWindowModel::Run(request, m_board); },
            // What the window does when an operation ends is not for a window being destroyed.
            [this, request, found] {
                if (m_destroying)
                    return;
                m_model.Answered(request, *found);
                Draw();
            });
    }
    Draw();
}

void CMainDlg::OnWorkerBusy(bool busy)
{
    if (m_destroying)
        return;
    m_model.BoardBusy(busy);
    Draw();
    if (m_model.Closed())
        CDialog::OnCancel();
}

void CMainDlg::OnWorkerIdle()
{
    if (m_destroying)
        return;
    Start(m_model.WorkerIdle(IsBoard()));
}

faces::MainWindowModel::IsBoard CMainDlg::IsBoard()
{
    return [this](const boardlink::DeviceNotification& notification) { return m_board.IsBoardNotification(notification); };
}

void CMainDlg::Draw()
{
    const faces::MainWindowModel::Changes changes = m_model.TakeChanges();
    if (changes.fields) {
        const faces::BoardFields& fields = m_model.Fields();
        m_strSerial = fields.serial;
        m_strLastProgrammed = fields.lastProgrammed;
        m_strFile = fields.file;
        m_strCycles = fields.cycles;
        UpdateData(false);
    }
    if (changes.progressRange)
        m_progress->setRange(m_model.ProgressLower(), m_model.ProgressUpper());
    if (changes.progressPos)
        m_progress->setValue(m_model.ProgressPos());
    const std::vector<std::string>& log = m_model.Log();
    for (; m_linesShown < log.size(); ++m_linesShown) {
        ActivityLog->addItem(QString::fromStdString(log[m_linesShown]));
        ShowLogLine(ActivityLog->count() - 1);
    }
    if (changes.controls)
        EnableControls({IDC_DOWNLOAD, IDC_BOARDTEST, IDC_BROWSE, IDC_FILE}, m_model.BoardControlsEnabled());
    if (!m_destroying)
        m_stopRequested = m_model.StopRequested();
    while (const std::optional<faces::MainWindowModel::Box> box = m_model.TakeBox()) {
        if (box->kind == faces::MainWindowModel::Box::Kind::Message) {
            ShowMessageBox(this, QString::fromStdString(box->text), QString::fromStdString(box->caption));
            continue;
        }
        const auto answer = QMessageBox::question(
            this, windowTitle(), QString::fromStdString(box->text),
            // Enter or a stray click keeps the download going: stopping it is the step to choose.
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        m_model.CloseAnswered(answer == QMessageBox::Yes);
        m_stopRequested = m_model.StopRequested();
    }
}

void CMainDlg::Post(std::function<void(faces::MainWindowModel&)> change, bool wait)
{
    OnUiThread(
        [this, change = std::move(change)] {
            change(m_model);
            Draw();
        },
        wait);
}

void CMainDlg::OnUiThread(std::function<void()> show, bool wait)
{
    if (QThread::currentThread() == thread()) {
        show();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(show), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void CMainDlg::OnCancel()
{
    if (m_model.Close()) {
        CDialog::OnCancel();
        return;
    }
    Draw();
}

void CMainDlg::OnBoardTest()
{
    CTestDlg testdialog(m_worker);
    m_model.BoardTestOpens();
    Draw();
    testdialog.DoModal();
    m_model.BoardTestClosed();
    Draw();
}

void CMainDlg::OnSysCommand(int id)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    }
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(res::AboutBoxMenuText), this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    // The read-back lives here, beside About, so that no control of the window moves.
    QAction* readBack = menu.addAction(QStringLiteral("Read back after download"));
    readBack->setCheckable(true);
    readBack->setChecked(m_readBackAfterDownload);
    connect(readBack, &QAction::toggled, this, [this](bool on) { m_readBackAfterDownload = on; });
    menu.exec(event->globalPos());
}

bool CMainDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (const std::optional<int> command = SystemMenuCommand(eventType, message)) {
        OnSysCommand(*command);
        *result = 0;
        return true;
    }
    return CDialog::nativeEvent(eventType, message, result);
}

void CMainDlg::paintEvent(QPaintEvent* event)
{
    if (isMinimized()) {
        OnPaint();
        return;
    }
    CDialog::paintEvent(event);
}

void CMainDlg::OnPaint()
{
    QPainter painter(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    painter.eraseRect(rect());
    const QPoint origin = IconOrigin(width(), height(), iconSize, iconSize);
    m_icon.paint(&painter, QRect(origin, QSize(iconSize, iconSize)));
}

void CMainDlg::OnBrowse()
{
    QFileDialog chooser(nullptr, QString(), QString(), QStringLiteral("Raw binary files (*.rbf);;All Files (*.*)"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setDefaultSuffix(QStringLiteral("rbf"));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    m_model.FileChosen(chooser.selectedFiles().first().toStdString());
    Draw();
}

void CMainDlg::LogLine(std::string text)
{
    Post([text = std::move(text)](faces::MainWindowModel& model) { model.LogLine(text); });
}

void CMainDlg::ShowLogLine(int index)
{
    QListWidgetItem* line = ActivityLog->item(index);
    ActivityLog->setCurrentItem(line);
    ActivityLog->scrollToItem(line);
    ActivityLog->clearSelection();
}

void CMainDlg::LogTimestamped()
{
    Post([](faces::MainWindowModel& model) { model.LogTimestamped(); });
}

void CMainDlg::RegisterBoardNotification()
{
    if (m_watcher == nullptr)
        return;
    m_boardNotificationRegistered = m_watcher->Register(
        [this](uint32_t event, const boardlink::DeviceNotification& notification) { OnDeviceChange(event, notification); });
}

bool CMainDlg::OnDeviceChange(uint32_t event, const boardlink::DeviceNotification& notification)
{
    // The board is the worker's until its work has ended: the model holds the notification
    // until then.
    Start(m_model.DeviceChanged(event, notification, m_worker.Idle(), IsBoard()));
    return true;
}
