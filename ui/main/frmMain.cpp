#include "ui/main/frmMain.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/TerminationSignals.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/CommandButton.h"
#include "ui/common/frmPassword.h"
#include "ui/print/frmPrint.h"
#include "ui/instrument/OptionPage.h"
#include "ui/views/LogNavigator.h"
#include "ui/main/AutomaticMode.h"
#include "ui/main/MainLayoutBinder.h"
#include "ui/main/SerialLogRotation.h"
#include "ui/main/StartLog.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

frmMain::frmMain(QWidget *parent)
    : QWidget(parent),
      connectedInstrument_(std::make_shared<clsInstrument>()),
      DownloadedIntervals(std::make_unique<clsIntervals>()),
      DownloadedAlarms(std::make_unique<clsAlarms>()),
      DownloadedAlarmEvents(std::make_unique<clsAlarmEvents>()),
      DownloadedPowerEvents(std::make_unique<clsPowerEvents>()),
      DownloadedTroubleEvents(std::make_unique<clsTroubleEvents>()),
      DownloadedHistories(std::make_unique<clsHistorys>()) {
    CreateControls();
    tmrInter = new QTimer(this);
    tmrInter->setObjectName(QStringLiteral("tmrInter"));
    connect(tmrInter, &QTimer::timeout, this, &frmMain::tmrInter_Timer);
    ConnectLink();
    ConnectTransfers();
    ConnectInstrumentPages();
    ConnectOptionPage();
    ConnectOptionDisplayCommands();
    ConnectCompensationFrame();
    ConnectCalibrationFrame();
    routines_.BuildLogTree = [this] { logNavigator_->BuildLogTree(); };
    routines_.RefreshLogPage = [this] { logNavigator_->RefreshLogPage(); };
    // A password changed in the prompt is written at once, with this window's values as they are.
    frmPassword::setBeforeSettingsWrite([this] { CollectDisplaySettings(); });
    routines_.Print = [this](const PrintRequest &request) {
        frmPrint form(this);
        form.GoPrinter(request);
    };
}

// The navigator goes first: it watches the tree and list it handed to the Data page, which
// still send events while the window's children are destroyed.
frmMain::~frmMain() {
    frmPassword::setBeforeSettingsWrite({});
    delete logNavigator_;
}

void frmMain::Load() {
    // Until the start has read the settings file, nothing this run holds may replace it.
    HoldSettingsFileUntilRead();
    winId();  // the native window, so its frame is known while the window is sized and centred
    // Creates the database when it is missing and completes a half-created one; a file this
    // program cannot read, or a link to a missing one, is left as it is and reported, in a box and
    // in the transfer pane, and the start-up goes on.
    QString databaseError;
    try {
        CreateLogDatabase(LogDatabasePath());
    } catch (const std::exception &error) {
        databaseError = ErrorText(error);
        MsgBox(databaseError, MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5001));
    }
    // A termination signal, while the box waited or before, ends the start here: the program
    // ends having read nothing and written nothing.
    if (TerminationSignals::Caught())
        return;
    qCInfo(lcStart, "the settings file is to be read");
    ClearGasChangeAlternatives();
    state_.ResetPagesPending = true;
    ResetDefaults();  // clears the pane
    if (!databaseError.isEmpty())
        rtbLog->AppendLogLine(databaseError, LogColor::Failure);
    ProgramSettings &s = Settings();
    s.LinkRetry = 3;
    s.LinkTimeout = 3;
    s.LinkDelay = kDefaultLinkDelay;
    SettingsReadNotes settingsNotes;
    Attempt([&] {
        CollectWindowSettings();
        settingsNotes = ReadSettingsFile();
        ApplyWindowSettings();
        RestoreWindowPlacement();
    });
    if (!settingsNotes.NotRead.isEmpty())
        rtbLog->AppendLogLine(settingsNotes.NotRead, LogColor::Failure);
    // The automatic-mode boxes show what the settings file says.
    state_.AutoLoadClicksEnabled = false;
    chkAutoLoad[0]->setChecked(s.AutoLoadEnabled);
    chkAutoLoad[1]->setChecked(s.AutoRemoveEnabled);
    chkAutoLoad[1]->setEnabled(s.AutoLoadEnabled);
    state_.AutoLoadClicksEnabled = true;

    Attempt([this] { ShowFontAndColorButtons(); });
    Attempt([this] { ApplyUiFont(); });
    Attempt([this] { SetMainTexts(); });

    uclHV4003->setVisible(false);
    Attempt([&] { uclHV4003->setRetry(s.LinkRetry); });
    Attempt([&] { uclHV4003->setTimeout(s.LinkTimeout); });
    Attempt([&] { uclHV4003->setCommPort(s.IrCommNumber); });
    Attempt([&] { uclHV4003->setSettings(s.CommSettings); });
    OpenPort();

    PlaceFirstRun();
    lblOption[5]->setProperty("Tag", GeneralDateText(OleNow()));
    fraOption[1]->setVisible(true);
    fraOption[2]->setVisible(false);
    state_.GridEditBusy = false;
    state_.HistorySelectBusy = false;

    if (s.SerialLogEnabled)
        Attempt([] { RotateSerialLogs(); });
    const QString serialLogWarning = RemoveSerialLog();
    uclHV4003->setSerialFileNo(1);
    uclHV4003->setDumpListFileNo(2);
    if (!serialLogWarning.isEmpty())
        uclHV4003->AddLog(serialLogWarning);
    if (!settingsNotes.NotRead.isEmpty())
        uclHV4003->AddLog(settingsNotes.NotRead);
    for (const QString &note : settingsNotes.Defaulted)
        uclHV4003->AddLog(note);
    if (settingsNotes.PasswordUnreadable) {
        // The built-in password applies again: the user learns why the one set before fails.
        const QString text = QStringLiteral("The stored delete password could not be read. The built-in "
                                            "password applies until a new one is set.");
        uclHV4003->AddLog(QStringLiteral("<<< %1 >>>").arg(text));
        Warn(text);
    }
    txtSuffix->setText(s.RecordSuffix);
    // A termination signal that came while the window was built starts no run: the program ends
    // when the event loop delivers it.
    Attempt([this] {
        if (routines_.OnConnect && !TerminationSignals::Caught())
            routines_.OnConnect();
    });
    loaded_ = true;
}

void frmMain::PlaceFirstRun() {
    // Sizing and centring give the window its normal place, and any change of place ends a
    // maximized state: the state the settings gave is set again after them.
    const Qt::WindowStates placedState = windowState();
    const QRect screenArea = screen()->geometry();
    const double screenWidth = PixelsToTwips(screenArea.width());
    const double screenHeight = PixelsToTwips(screenArea.height());
    const QSize frameExtra = FrameExtent(*this);
    if (Settings().ExecuteCount == 1) {
        const double width = 0.8 * screenWidth > 11640 ? 0.8 * screenWidth : 11640;
        const double height = 0.6 * screenHeight > 8250 ? 0.6 * screenHeight : 8250;
        resize(TwipsToPixels(width) - frameExtra.width(), TwipsToPixels(height) - frameExtra.height());
    }
    Resize();  // raises the window to its minimum size
    const QSize outer = size() + FrameExtent(*this);
    move(screenArea.x() + TwipsToPixels((screenWidth - PixelsToTwips(outer.width())) / 2),
         screenArea.y() + TwipsToPixels((screenHeight - PixelsToTwips(outer.height())) / 2));
    setWindowState(placedState);
}

void frmMain::Activate() {
    if (state_.ResetPagesPending) {
        for (QGroupBox *page : fraMenu) {
            page->move(0, page->y());
            page->hide();
        }
        fraMenu[0]->show();
        uclHV4003->AddLog(LoadMessage(5541, {GeneralDateText(OleNow())}));
        state_.ResetPagesPending = false;
    }
    Resize();
}

bool frmMain::QueryUnload() {
    if (!cmdInst[4]->isEnabled() || !cmdInst[5]->isEnabled())
        return true;  // a command or the calibration is running
    automaticMode_->setRunsHeld(true);
    const bool refused =
        MsgBox(LoadMessage(5373), MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("TREVANTIS")) == MsgResult::No;
    if (refused)
        automaticMode_->setRunsHeld(false);
    return refused;
}

void frmMain::Unload() {
    uclHV4003->setTimerEnabled(false);
    try {
        SaveDisplaySettings();
    } catch (const std::exception &error) {
        // The window closes all the same; the user learns the settings were not kept.
        Warn(ErrorText(error));
        uclHV4003->AddLog(ErrorText(error));
    }
}

void frmMain::Warn(const QString &text) {
    if (TerminationSignals::Caught()) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5001));
}

void frmMain::KeepEventLoopForTheEnd() {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
}

void frmMain::EndOnSignal(const QString &signalName) {
    // Each signal ends the boxes and dialogs that wait for their answer, even a warning of an end
    // that Exit has begun: a logout waits on no window.
    KeepEventLoopForTheEnd();
    EndWaitingDialogs();
    uclHV4003->AddLog(QStringLiteral("<<< %1 received: the program ends >>>").arg(signalName));
    End(true);
}

void frmMain::End(bool bySignal) {
    if (std::exchange(ending_, true))
        return;
    KeepEventLoopForTheEnd();
    uclHV4003->setEnding();
    upload_->setCanceled(true);
    const auto busy = [this] { return uclHV4003->OperationRunning() || automaticMode_->Running(); };
    // Exit with nothing running ends at once. A cancelled transfer ends at its next step and
    // stores nothing half; a box a signal ended has yet to return to its caller. The waits they
    // run let this timer run, so it acts only once they are done.
    if (!bySignal && !busy()) {
        Finish();
        return;
    }
    auto *whenIdle = new QTimer(this);
    connect(whenIdle, &QTimer::timeout, this, [this, whenIdle, busy] {
        if (busy())
            return;
        whenIdle->stop();
        Finish();
    });
    whenIdle->start(50);
}

void frmMain::Finish() {
    Unload();
    try {
        if (uclHV4003->PortOpen())
            uclHV4003->setPortOpen(false);
        uclHV4003->AddLog(QStringLiteral("<<< Port closed; the program ends >>>"));
    } catch (const std::exception &error) {
        uclHV4003->AddLog(ErrorText(error));
    }
    emit Ended();
}

void frmMain::SaveDisplaySettings() {
    CollectDisplaySettings();
    WriteSettingsFile();
}

void frmMain::CollectDisplaySettings() {
    ProgramSettings &s = Settings();
    const QFont chosen = cmdOptionDisp[0]->font();
    s.UiFont.setFamily(chosen.family());
    s.UiFont.setPointSizeF(chosen.pointSizeF());
    s.UiFont.setBold(chosen.bold());
    s.UiFont.setItalic(chosen.italic());
    s.UiFont.setUnderline(chosen.underline());
    for (int i = 0; i < 5; ++i)
        s.GasGraphColor[i] = ButtonBackColor(*cmdOptionDisp[i + 1]);
    // A suffix typed in its box is taken when the focus leaves the box; the close box, a
    // termination signal and the power-off move no focus, so what the user typed is taken here.
    if (txtSuffix->isModified())
        optionPage_->txtSuffix_Validate();
    CollectWindowSettings();
}

void frmMain::RunHandler(const std::function<void()> &handler) { RunGuarded(*uclHV4003, handler); }

void frmMain::ShowOnly(int page) {
    for (int i = 0; i < kPageCount; ++i)
        fraMenu[i]->setVisible(i == page);
}

void frmMain::cmdInst_Click(int index) {
    if (index < 0 || index > 5)
        return;
    if (index == 5) {
        close();
        return;
    }
    static constexpr int kPageOfButton[5] = {0, 1, 2, 4, 5};
    auto run = [this](const std::function<void()> &routine) {
        if (routine)
            RunHandler(routine);  // the page is shown with what it holds all the same
    };
    switch (index) {
    case 0:
        RunHandler([this] { ShowDownloadStatus(); });
        break;
    case 1:
        run(routines_.ShowInstrumentPage);
        break;
    case 2:
        cmdInst[2]->setEnabled(false);
        run(routines_.BuildLogTree);
        run(routines_.RefreshLogPage);
        cmdInst[2]->setEnabled(true);
        break;
    case 3:
        run(routines_.ShowCalibrationHistory);
        break;
    case 4:
        run(routines_.ShowOptionPage);
        break;
    }
    const int page = kPageOfButton[index];
    ShowOnly(page);
    fraMenu[page]->update();
    if (index == 2)
        lvwLog->setFocus();
    Resize();
}

void frmMain::Resize() {
    if (layingOut_)
        return;
    layingOut_ = true;
    LayOutMainWindow(*this);
    layingOut_ = false;
}

void frmMain::tmrInter_Timer() {
    ++state_.TickCount;
    if (fraMenu[5]->isHidden())
        return;
    const OleDate now = OleNow();
    const QString nowText = GeneralDateText(now);
    const int32_t status = uclHV4003->Status();
    if (status == 0 || status == 1) {
        lblOption[5]->setText(nowText);
        lblOption[6]->clear();
        return;
    }
    if (nowText != lblOption[5]->property("Tag").toString()) {
        lblOption[5]->setProperty("Tag", nowText);
        lblOption[5]->setText(nowText);
        lblOption[6]->setText(GeneralDateText(now - connectedInstrument_->SysDateOffset()));
    }
}

void frmMain::closeEvent(QCloseEvent *event) {
    // Once the program is ending there is nothing left to ask.
    if (!ending_ && QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    End(false);
}

void frmMain::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Resize();
}

void frmMain::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (state_.ResetPagesPending)
        Activate();
}

bool frmMain::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && loaded_)
        Activate();
    return handled;
}

#include "moc_frmMain.cpp"
