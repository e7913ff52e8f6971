#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"
#include "PaneLines.h"

#include "instrument/DefaultInstrument.h"
#include "link/uclHvif.h"
#include "platform/TerminationSignals.h"
#include "support/FileConditions.h"
#include "support/PtyPeer.h"
#include "support/SerialLogLines.h"
#include "ui/common/CommandButton.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmPassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>

using testsupport::ScriptedDialogs;

namespace {

using StartUp = MainWindowWithPeerTest;
using Shutdown = MainWindowTest;
using SignalledEnd = MainWindowTest;

QByteArray ReadProgramFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file naming every value start-up hands on.
const QByteArray kScriptedSettings = "; scripted\r\n"
                                     "Execute Count\t5\r\n"
                                     "Serial Log File\tON\r\n"
                                     "Factory Record Suffix\t_A1\r\n"
                                     "IrCOMM Num\t4\r\n"
                                     "COMM Settings\t19200,E,8,1\r\n"
                                     "Timeout\t7\r\n"
                                     "Retry\t5\r\n"
                                     "Auto Load Mode\tTrue\tFalse\tTrue\r\n"
                                     "Graph Color\t255\t15790320\t65280\r\n"
                                     "Data Select\tTrue\tFalse\tTrue\r\n"
                                     "Size Values\t0\t12645\t9000\r\n";

// A user's values the start values differ from.
const QByteArray kUsersSettings = kScriptedSettings + "CalUnitOnWait\t77\r\nTrend Search\t-33\t33\r\n";

// The program's event loop, as main runs it, until the window's end leaves it. A program that
// never ends fails the test rather than hold the test program for ever.
int RunUntilTheProgramEnds(frmMain &window) {
    const QMetaObject::Connection ended =
        QObject::connect(&window, &frmMain::Ended, [] { QCoreApplication::exit(0); });
    const auto disconnect = qScopeGuard([&ended] { QObject::disconnect(ended); });
    QTimer neverEnded;
    neverEnded.setSingleShot(true);
    QObject::connect(&neverEnded, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        QCoreApplication::exit(1);
    });
    neverEnded.start(60000);
    return QApplication::exec();
}

// A termination signal sent to the program, and its delivery by the event loop to the main
// window's end, as the program connects them. The caller keeps a TerminationSignals alive, so
// the signal is caught.
void SignalTheProgram(frmMain &window) {
    std::raise(SIGTERM);
    QMetaObject::invokeMethod(
        &window, [&window] { window.EndOnSignal(QStringLiteral("SIGTERM")); }, Qt::QueuedConnection);
}

// Raises a termination signal at the first event of a kind on an object: a moment of the start.
class SignalAtEvent : public QObject {
public:
    SignalAtEvent(QObject *watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == type_ && !TerminationSignals::Caught())
            std::raise(SIGTERM);
        return false;
    }

private:
    QEvent::Type type_;
};

}  // namespace

TEST_F(StartUp, FollowsTheSettingsFileAndGoesOnPastAPortThatWillNotOpen) {
    WriteProgramFile("TQ-35X.ini", kScriptedSettings);
    WriteProgramFile("SerialLog.log", "last run\r\n");
    WriteProgramFile("SerialLog1.log", "run before\r\n");
    const QString missingPort = programFile("ttyMissing");
    qputenv("TQ35X_COM4", missingPort.toLocal8Bit());
    std::vector<QString> calls;
    window = std::make_unique<frmMain>();
    window->routines().optHistoryClick = [&](int index) {
        calls.push_back(QStringLiteral("optHistory(%1) pending=%2").arg(index).arg(window->state().ResetPagesPending));
    };
    window->routines().OnConnect = [&] {
        calls.push_back(QStringLiteral("OnConnect suffix=") + control<QLineEdit>("txtSuffix")->text());
    };
    window->Load();
    qunsetenv("TQ35X_COM4");

    EXPECT_TRUE(QFile::exists(programFile("TQ-35X.mdb")));
    EXPECT_EQ(calls, (std::vector<QString>{"optHistory(1) pending=1", "OnConnect suffix=_A1"}));
    uclHvif &link = window->link();
    EXPECT_EQ(link.Retry(), 5);
    EXPECT_EQ(link.Timeout(), 7);
    EXPECT_EQ(link.CommPort(), 4);
    EXPECT_EQ(link.Settings(), "19200,E,8,1");
    EXPECT_FALSE(link.PortOpen());
    EXPECT_GT(link.SerialFileNo(), 0);
    EXPECT_EQ(link.DumpListFileNo(), link.SerialFileNo() + 1);
    // The automatic-mode boxes show the file's values.
    EXPECT_FALSE(control<QCheckBox>("chkAutoLoad(0)")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkAutoLoad(1)")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkAutoLoad(1)")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>("chkLog(0)")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkLog(1)")->isChecked());
    EXPECT_EQ(window->frameGeometry().size(), QSize(843, 600));
    // The port's failure: error colours and the reason with the device in the pane.
    EXPECT_EQ(window->lamp(0)->colors(), kLampErrorColors);
    EXPECT_TRUE(window->transferLog().toPlainText().contains(missingPort));
    for (int i = 0; i <= 10; ++i)
        EXPECT_FALSE(control(Indexed("cmdDown", i))->isEnabled());
    EXPECT_FALSE(control("cmdOption(0)")->isEnabled());
    EXPECT_TRUE(control("fraOption(1)")->isVisibleTo(window->page(5)));
    EXPECT_TRUE(control("fraOption(2)")->isHidden());
    // The serial logs moved up one generation; the new run's log starts with the standby line.
    EXPECT_EQ(ReadProgramFile(programFile("SerialLog1.log")), "last run\r\n");
    EXPECT_EQ(ReadProgramFile(programFile("SerialLog2.log")), "run before\r\n");
    window->show();
    EXPECT_EQ(visiblePage(), 0);
    EXPECT_TRUE(ReadProgramFile(programFile("SerialLog.log")).contains("Serial Port Standby. Date = "));
}

TEST_F(StartUp, EmptyFolderGetsTheStartValues) {
    LoadWindow();
    EXPECT_TRUE(QFile::exists(programFile("TQ-35X.mdb")));
    EXPECT_EQ(window->link().CommPort(), 1);
    EXPECT_EQ(window->link().Settings(), "57600,E,8,1");
    EXPECT_EQ(window->link().Retry(), 3);
    EXPECT_EQ(window->link().Timeout(), 3);
    EXPECT_FLOAT_EQ(Settings().LinkDelay, 0.05f);
    EXPECT_EQ(DefaultInstrument()->Intervals(), 300);
    EXPECT_EQ(DefaultInstrument()->GasName(2), "O2");
    // No first-run size without a settings file: the designed size, raised to the minimum.
    EXPECT_EQ(window->frameGeometry().size(), QSize(843, 550));
    // "Serial Log File" OFF: an old log is not kept.
    EXPECT_FALSE(QFile::exists(programFile("SerialLog1.log")));
}

// A database the start cannot use is left as it is and said in a box and in the transfer pane, the
// path at fault named: a file that is no database, or a link to a file that is missing (on a share
// not mounted), which gets no new file in its place.
TEST_F(StartUp, DatabaseItCannotReadIsReportedAndLeftAlone) {
    WriteProgramFile("TQ-35X.mdb", "Standard Jet DB");
    dialogs.answer(MsgResult::OK);
    LoadWindow();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(window->transferLog().toPlainText().contains(dialogs.messages()[0].text))
        << window->transferLog().toPlainText().toStdString();
    EXPECT_TRUE(dialogs.messages()[0].text.contains(programFile("TQ-35X.mdb")));
    EXPECT_EQ(ReadProgramFile(programFile("TQ-35X.mdb")), "Standard Jet DB");
    EXPECT_EQ(window->link().Retry(), 3);  // and the start-up went on

    window.reset();
    const QString missing = programFile("share/TQ-35X.mdb");
    ASSERT_TRUE(QFile::remove(programFile("TQ-35X.mdb")));
    ASSERT_TRUE(QFile::link(missing, programFile("TQ-35X.mdb")));
    dialogs.answer(MsgResult::OK);
    LoadWindow();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(dialogs.messages()[1].text.contains(missing)) << dialogs.messages()[1].text.toStdString();
    EXPECT_TRUE(window->transferLog().toPlainText().contains(dialogs.messages()[1].text))
        << window->transferLog().toPlainText().toStdString();
    EXPECT_EQ(QFileInfo(programFile("TQ-35X.mdb")).symLinkTarget(), missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    window->show();
    SaveArtefact(window.get(), "frmMain-database-link-missing");
}

// Values the program cannot use start with their defaults, each noted in the serial log, and
// are written back as used: the captions stay readable, the link does not wait for ever. A
// stored delete password that cannot be read is said at start, in a box and in the serial log.
TEST_F(StartUp, UnusableSettingsValuesStartWithTheirDefaultsAndAreNoted) {
    WriteProgramFile("TQ-35X.ini", "Delay\t1000000\r\n"
                                   "Font\t'Arial'\t3e38\tFalse\tFalse\tFalse\r\n"
                                   "Size Values\t0\t1e9\t1e9\r\n"
                                   "TQ-35X\t$PBKDF2-SHA256$100000$damaged\r\n");
    dialogs.answer(MsgResult::OK);
    LoadWindow();

    EXPECT_FLOAT_EQ(Settings().LinkDelay, 0.05f);
    EXPECT_EQ(Settings().UiFont.pointSizeF(), 9);
    EXPECT_EQ(control("cmdInst(0)")->font().pointSizeF(), 9);
    EXPECT_EQ(window->frameGeometry().size(), QSize(843, 550));  // the start size, raised to the minimum
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("delete password could not be read"));
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Exclamation);
    const QString serialLog = QString::fromUtf8(ReadProgramFile(programFile("SerialLog.log")));
    for (const char *note : {"Settings file: Delay 1000000 is outside 0 to 5; 0.05 applies.",
                             "Settings file: Font 3e38 is outside 6 to 72; 9 applies.",
                             "Settings file: Size Values 1e9 is outside 1 to 491505; 7680 applies.",
                             "<<< The stored delete password could not be read."})
        EXPECT_TRUE(serialLog.contains(QLatin1String(note))) << note << "\n" << serialLog.toStdString();
    EXPECT_TRUE(CheckDeletePassword("Tasgo"));

    window->Unload();
    const QByteArray written = ReadProgramFile(SettingsFilePath());
    EXPECT_TRUE(written.contains("Delay\t0.05\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("Font\t'Arial'\t9\t")) << written.constData();
    EXPECT_TRUE(written.contains("Size Values\t0\t12645\t8250\r\n")) << written.constData();
}

// A port that did not open: the pane names the device and the reason, the serial devices there
// are and how to use one; a command then stops with the same in the box and the pane.
TEST_F(StartUp, APortThatDidNotOpenIsExplainedInThePaneAndTheBox) {
    LoadWindow();
    const QString missingPort = programFile("no-such-port");
    const QString pane = window->transferLog().toPlainText();
    for (const QString &part : {missingPort, QStringLiteral("No such file or directory"),
                                QStringLiteral("Serial devices on this system: "), QStringLiteral("TQ35X_COM1=/dev/ttyUSB0"),
                                QStringLiteral("dialout")})
        EXPECT_TRUE(pane.contains(part)) << part.toStdString() << " in " << pane.toStdString();

    window->transferLog().clear();
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdDown(1)")->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const QString box = dialogs.messages()[0].text;
    EXPECT_TRUE(box.contains("Operation valid only when the port is open")) << box.toStdString();
    for (const QString &part : {missingPort, QStringLiteral("Serial devices on this system: "), QStringLiteral("dialout")}) {
        EXPECT_TRUE(box.contains(part)) << part.toStdString();
        EXPECT_TRUE(window->transferLog().toPlainText().contains(part)) << part.toStdString();
    }
    window->show();
    SaveArtefact(window.get(), "frmMain-port-not-open");
}

// The port's lines named as a file it cannot read (here a folder): the pane says so once, as a
// failure, however many polls of the lines find it so, and the window runs on with every line off.
TEST_F(StartUp, ALineFileThePortCannotReadIsSaidOnceInThePane) {
    ASSERT_TRUE(peer.ok());
    qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
    const QString lines = programFile("cradle-lines");
    ASSERT_TRUE(QDir().mkdir(lines));
    qputenv("TQ35X_COM1_LINES", lines.toLocal8Bit());
    const auto unsetLines = qScopeGuard([] { qunsetenv("TQ35X_COM1_LINES"); });
    LoadWindow();
    ASSERT_TRUE(window->link().PortOpen());
    const auto saidLines = [&] {
        std::vector<PaneLine> said;
        for (const PaneLine &line : PaneLines(window->transferLog()))
            if (line.text.contains(lines))
                said.push_back(line);
        return said;
    };
    ASSERT_TRUE(testsupport::PtyPeer::waitFor([&] { return !saidLines().empty(); }));
    testsupport::PtyPeer::waitFor([] { return false; }, 1000);  // ten polls more
    const std::vector<PaneLine> said = saidLines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].color, QColor::fromRgb(255, 0, 0));
    EXPECT_TRUE(said[0].text.contains("every line counts as off")) << said[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(StartUp, ResetDefaultsKeepsWhatTheFileSetOnlyWhenUnset) {
    WriteProgramFile("TQ-35X.ini", "COMM Settings\t19200,E,8,1\r\nAuto Load Mode\tFalse\tFalse\tFalse\r\n");
    LoadWindow();
    Settings().ConversionTable.append({"XX", 1});
    window->transferLog().AppendLogLine("old", 0);
    for (int i = 0; i <= 10; ++i)
        control(Indexed("cmdDown", i))->setEnabled(true);
    TreeDirty = false;
    window->ResetDefaults();
    EXPECT_EQ(Settings().CommSettings, "19200,E,8,1");
    EXPECT_EQ(Settings().ConversionTable.size(), 2);
    EXPECT_TRUE(window->transferLog().toPlainText().isEmpty());
    for (int i = 0; i <= 10; ++i)
        EXPECT_FALSE(control(Indexed("cmdDown", i))->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("chkAutoLoad(1)")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("chkAutoLoad(1)")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("optHistory(1)")->isChecked());
    EXPECT_TRUE(control("shpStatus(2)")->isHidden());
    EXPECT_TRUE(TreeDirty);
    EXPECT_EQ(dialogs.messages().size(), 0u);
}

TEST_F(Shutdown, RefusedSilentlyWhileACommandRunsAndAfterNo) {
    LoadWindow();
    window->show();
    control("cmdInst(4)")->setEnabled(false);
    EXPECT_FALSE(window->close());  // a box here would fail the test
    control("cmdInst(4)")->setEnabled(true);
    dialogs.answer(MsgResult::No);
    control<QPushButton>("cmdInst(5)")->click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "End ?");
    EXPECT_EQ(dialogs.messages()[0].title, "TREVANTIS");
    EXPECT_EQ(dialogs.messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Question);
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(Shutdown, WindowValuesSurviveACloseAndANewStart) {
    WriteProgramFile("TQ-35X.ini", kScriptedSettings);
    LoadWindow();
    window->show();
    control<QCheckBox>("chkLog(1)")->setChecked(true);
    setButtonBackColor(*control<QPushButton>("cmdOptionDisp(3)"), RgbValue(1, 2, 3));
    // The offscreen screen is 800 pixels wide, narrower than the window can be: its width stays
    // at its least.
    window->resize(window->minimumWidth(), 700);
    const QSize outer = window->frameGeometry().size();
    dialogs.answer(MsgResult::Yes);
    EXPECT_TRUE(window->close());
    const QByteArray written = ReadProgramFile(SettingsFilePath());
    EXPECT_TRUE(written.contains("Execute Count\t6")) << written.constData();
    EXPECT_TRUE(written.contains("Graph Color\t255\t15790320\t65280")) << written.constData();
    EXPECT_TRUE(written.contains("Data Select\tTrue\tTrue\tTrue")) << written.constData();

    ResetProgramSettings();
    LoadWindow();
    EXPECT_TRUE(control<QCheckBox>("chkLog(1)")->isChecked());
    window->show();
    EXPECT_EQ(window->frameGeometry().size(), outer);
    EXPECT_EQ(ButtonBackColor(*control<QPushButton>("cmdOptionDisp(3)")), RgbValue(1, 2, 3));
    EXPECT_EQ(Settings().GraphBackColor, 15790320);
}

TEST_F(Shutdown, SettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses) {
    LoadWindow();
    window->show();
    QDir(testsupport::programFolder()).mkdir("TQ-35X.ini");  // nothing can replace a folder
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    const testsupport::CollectedWarnings warnings;
    EXPECT_TRUE(window->close());
    ASSERT_EQ(dialogs.messages().size(), 2u);
    const QString reason = QStringLiteral("Cannot write %1: Is a directory").arg(SettingsFilePath());
    EXPECT_EQ(dialogs.messages()[1].text, reason);
    EXPECT_TRUE(testsupport::SerialLogLines().contains(reason));
    EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join('\n').toStdString();
}

// A program ending on a termination signal shows no window: a logout would wait on it. The
// warnings its start and its end give in a box otherwise (a stored delete password it cannot
// read, a settings file it cannot write) go to the serial log and the error output.
TEST_F(SignalledEnd, TheStartsAndTheEndsWarningsShowNoBox) {
    WriteProgramFile("TQ-35X.ini", "TQ-35X\t$PBKDF2-SHA256$100000$damaged\r\n");
    TerminationSignals terminationSignals;  // nothing connected: the signal is caught, never delivered
    const testsupport::CollectedWarnings warnings;
    window = std::make_unique<frmMain>();
    // The signal comes once the settings file is read, as the captions are set.
    const SignalAtEvent signal(window.get(), QEvent::WindowTitleChange);
    window->Load();
    ASSERT_TRUE(TerminationSignals::Caught());
    ASSERT_TRUE(QFile::remove(SettingsFilePath()));
    ASSERT_TRUE(QDir(testsupport::programFolder()).mkdir("TQ-35X.ini"));  // nothing can replace a folder
    window->Unload();  // as the end on the signal runs it

    EXPECT_TRUE(dialogs.messages().empty());
    const QString unreadable = QStringLiteral("The stored delete password could not be read. The built-in password "
                                              "applies until a new one is set.");
    const QString unwritten = QStringLiteral("Cannot write %1: Is a directory").arg(SettingsFilePath());
    EXPECT_TRUE(warnings.texts().contains(unreadable)) << warnings.texts().join('\n').toStdString();
    EXPECT_TRUE(warnings.texts().contains(unwritten)) << warnings.texts().join('\n').toStdString();
    const QStringList serialLog = testsupport::SerialLogLines();
    EXPECT_TRUE(serialLog.contains("<<< " + unreadable + " >>>")) << serialLog.join('\n').toStdString();
    EXPECT_TRUE(serialLog.contains(unwritten)) << serialLog.join('\n').toStdString();
}

// A termination signal while the start's database box waits for its answer ends the box and the
// start there: the settings file is not read, the serial log not begun, nothing connected. The
// end then writes nothing: a run that never read the settings file leaves it byte for byte.
TEST_F(SignalledEnd, ASignalWhileTheDatabaseBoxWaitsLeavesTheSettingsFileAsItWas) {
    WriteProgramFile("TQ-35X.ini", kUsersSettings);
    WriteProgramFile("TQ-35X.mdb", "Standard Jet DB");
    WriteProgramFile("SerialLog.log", "last run\r\n");
    TerminationSignals terminationSignals;
    window = std::make_unique<frmMain>();
    bool connectRan = false;
    window->routines().OnConnect = [&connectRan] { connectRan = true; };
    dialogs.waitUnanswered([this] { SignalTheProgram(*window); });

    // The start runs inside the event loop, as the splash runs it.
    QTimer::singleShot(0, window.get(), [this] { window->Load(); });
    EXPECT_EQ(RunUntilTheProgramEnds(*window), 0);

    EXPECT_EQ(ReadProgramFile(SettingsFilePath()).toStdString(), kUsersSettings.toStdString());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("is not a database this program can read"));
    EXPECT_NE(Settings().CommSettings, "19200,E,8,1");
    EXPECT_FALSE(connectRan);
    EXPECT_EQ(ReadProgramFile(programFile("SerialLog.log")), "last run\r\n");
    EXPECT_FALSE(QFile::exists(programFile("SerialLog1.log")));
}

// A termination signal while "End ?" waits for its answer ends the box and the program, as the
// signal does anywhere: the settings file written, the port closed last.
TEST_F(SignalledEnd, ASignalWhileEndIsAskedEndsTheProgram) {
    LoadWindow();
    window->show();
    TerminationSignals terminationSignals;
    dialogs.waitUnanswered([this] { SignalTheProgram(*window); });
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(RunUntilTheProgramEnds(*window), 0);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "End ?");
    EXPECT_TRUE(ReadProgramFile(SettingsFilePath()).contains("Execute Count\t1\r\n"));
    const QStringList serialLog = testsupport::SerialLogLines();
    EXPECT_TRUE(serialLog.contains(QStringLiteral("<<< SIGTERM received: the program ends >>>")))
        << serialLog.join('\n').toStdString();
    EXPECT_EQ(serialLog.filter(QRegularExpression(QStringLiteral("\\S"))).last(),
              QStringLiteral("<<< Port closed; the program ends >>>"));
}

// A termination signal after Exit has begun the end ends the box the end itself shows (here that
// the settings file cannot be written) and the program, as the signal does anywhere.
TEST_F(SignalledEnd, ASignalAtTheBoxOfTheEndAfterExitEndsTheBoxAndTheProgram) {
    LoadWindow();
    window->show();
    QFile::remove(SettingsFilePath());
    ASSERT_TRUE(QDir(testsupport::programFolder()).mkdir("TQ-35X.ini"));  // nothing can replace a folder
    TerminationSignals terminationSignals;
    dialogs.answer(MsgResult::Yes);
    dialogs.waitUnanswered([this] { SignalTheProgram(*window); });
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(RunUntilTheProgramEnds(*window), 0);

    ASSERT_EQ(dialogs.messages().size(), 2u);
    const QString unwritten = QStringLiteral("Cannot write %1: Is a directory").arg(SettingsFilePath());
    EXPECT_EQ(dialogs.messages()[1].text, unwritten);
    const QStringList serialLog = testsupport::SerialLogLines().filter(QRegularExpression(QStringLiteral("\\S")));
    EXPECT_TRUE(serialLog.contains(unwritten)) << serialLog.join('\n').toStdString();
    EXPECT_TRUE(serialLog.contains(QStringLiteral("<<< SIGTERM received: the program ends >>>")))
        << serialLog.join('\n').toStdString();
    EXPECT_EQ(serialLog.last(), QStringLiteral("<<< Port closed; the program ends >>>"));
}

namespace {

// How a run ends or writes its settings file at once.
enum class SettingsWrite { Exit, Signal, NewPassword };

class UnreadSettingsFile : public MainWindowTest, public testing::WithParamInterface<SettingsWrite> {
protected:
    // The run's write of its settings file, as the user or the session brings it about.
    void Write(SettingsWrite how) {
        switch (how) {
        case SettingsWrite::Exit:
            window->show();
            dialogs.answer(MsgResult::Yes);
            EXPECT_TRUE(window->close());
            break;
        case SettingsWrite::Signal: {
            TerminationSignals terminationSignals;
            QTimer::singleShot(0, window.get(), [this] { SignalTheProgram(*window); });
            EXPECT_EQ(RunUntilTheProgramEnds(*window), 0);
            break;
        }
        case SettingsWrite::NewPassword: {
            ChangeDeletePasswordThroughThePrompt();
            EXPECT_TRUE(CheckDeletePassword("neu"));
            break;
        }
        }
    }
};

}  // namespace

// A settings file that exists but cannot be read (here it cannot be opened: the run is held to
// the file's permission bits) is kept as it is at every write of the run: the run has only the
// start values, which must not take the place of the user's. The start says why in the transfer
// pane, and each write left out says so in the serial log.
TEST_P(UnreadSettingsFile, IsKeptAsItIsAndTheRunSaysWhy) {
    WriteProgramFile("TQ-35X.ini", kUsersSettings);
    ASSERT_TRUE(QFile::setPermissions(SettingsFilePath(), {}));
    {
        const testsupport::PermissionBitsHold hold;
        LoadWindow();
        EXPECT_EQ(Settings().CalUnitOnWait, 45);  // the start value
        const QString pane = window->transferLog().toPlainText();
        for (const QString &part : {SettingsFilePath(), QStringLiteral("could not be read: Permission denied"),
                                    QStringLiteral("kept as it is"), QStringLiteral("will not be saved")})
            EXPECT_TRUE(pane.contains(part)) << part.toStdString() << " in " << pane.toStdString();
        Write(GetParam());
    }
    ASSERT_TRUE(QFile::setPermissions(SettingsFilePath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(ReadProgramFile(SettingsFilePath()).toStdString(), kUsersSettings.toStdString());
    const QString skipped =
        QStringLiteral("Settings file %1 not written: it could not be read (Permission denied)").arg(SettingsFilePath());
    const QStringList serialLog = testsupport::SerialLogLines();
    EXPECT_EQ(serialLog.filter(skipped).size(), 1) << serialLog.join('\n').toStdString();
    EXPECT_EQ(dialogs.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(, UnreadSettingsFile,
                         testing::Values(SettingsWrite::Exit, SettingsWrite::Signal, SettingsWrite::NewPassword),
                         [](const testing::TestParamInfo<SettingsWrite> &info) {
                             switch (info.param) {
                             case SettingsWrite::Exit: return "AtExit";
                             case SettingsWrite::Signal: return "OnASignal";
                             case SettingsWrite::NewPassword: return "ForANewPassword";
                             }
                             return "";
                         });

// A settings file whose reading fails part way (an input/output error) is kept as one that cannot
// be opened; a missing one is still made at the end.
TEST_F(Shutdown, ASettingsFileReadOnlyInPartIsKeptAndAMissingOneIsMade) {
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), SettingsFilePath()));  // no read gets past its start
    LoadWindow();
    EXPECT_TRUE(window->transferLog().toPlainText().contains("could not be read: Input/output error"))
        << window->transferLog().toPlainText().toStdString();
    window->show();
    SaveArtefact(window.get(), "frmMain-settings-file-not-read");
    window->Unload();
    EXPECT_EQ(QFileInfo(SettingsFilePath()).symLinkTarget(), "/proc/self/mem");
    EXPECT_EQ(testsupport::SerialLogLines().filter("not written: it could not be read (Input/output error)").size(), 1);

    window.reset();
    ASSERT_TRUE(QFile::remove(SettingsFilePath()));
    ResetProgramSettings();
    LoadWindow();
    window->Unload();
    EXPECT_TRUE(ReadProgramFile(SettingsFilePath()).contains("Execute Count\t1\r\n"));
}
