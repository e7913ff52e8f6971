#pragma once
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "support/PtyPeer.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatedInstrument.h"
#include "support/TestSupport.h"
#include "ui/common/frmPassword.h"
#include "ui/main/MainLayout.h"
#include "ui/main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

// A main window in a fresh program folder with English texts and fresh settings; message boxes
// answered by script.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        ResetProgramSettings();
        // A port no test can open unless it says otherwise.
        qputenv("TQ35X_COM1", QDir(testsupport::programFolder()).filePath("no-such-port").toLocal8Bit());
    }
    void TearDown() override {
        window.reset();
        // The window read its settings file into the program-wide settings: a later test of this
        // program would otherwise start with them (an export under another record suffix, say).
        ResetProgramSettings();
        SelectMessageLanguage(std::nullopt);
        ServiceMode = false;
        SettingsMode = false;
        qunsetenv("TQ35X_COM1");
    }

    // The settings as a new run finds them (the gas table of DefaultInstrument stays installed).
    static void ResetProgramSettings() {
        SettingsInstrument *gasTable = Settings().DefaultGasTable;
        Settings() = ProgramSettings{};
        Settings().DefaultGasTable = gasTable;
    }

    static QString programFile(const QString &name) { return QDir(testsupport::programFolder()).filePath(name); }

    static void WriteProgramFile(const QString &name, const QByteArray &content) {
        QFile file(programFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    frmMain &LoadWindow() {
        window = std::make_unique<frmMain>();
        window->Load();
        return *window;
    }

    template <typename Widget = QWidget>
    Widget *control(const QString &name) const {
        auto *found = window->findChild<Widget *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The delete password changed to "neu" through the password prompt, as a user types it: the
    // stored one ("Tasgo" when none was set), then the new one twice. The prompt writes the
    // settings file at once.
    void ChangeDeletePasswordThroughThePrompt() {
        frmPassword prompt;
        prompt.show();
        auto *entry = prompt.findChild<QLineEdit *>("txtPass");
        auto *change = prompt.findChild<QPushButton *>("cmdPass(1)");
        dialogs.answer(MsgResult::OK);
        for (const char *typed : {"", "Tasgo", "Neu", "Neu"}) {
            entry->setText(QString::fromLatin1(typed));
            change->click();
        }
    }

    int visiblePage() const {
        int shown = -1;
        for (int i = 0; i < 6; ++i) {
            if (!window->page(i)->isHidden()) {
                EXPECT_EQ(shown, -1) << "pages " << shown << " and " << i << " both shown";
                shown = i;
            }
        }
        return shown;
    }

    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;
};

// A main window whose port a test may open on the near end of a pseudo-terminal (`peer.path()` as
// port 1). The far end belongs to the fixture so that it outlives the window: the terminal's
// number is free for another process only once the port is closed and has given up its lock on
// it, which the serial port does just after closing its descriptor.
class MainWindowWithPeerTest : public MainWindowTest {
protected:
    testsupport::PtyPeer peer;
};

// The main window with its first port on a simulated instrument through a pseudo-terminal.
class MainWindowOnSimulatorTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testsupport::StartOnFirstPort(sim));
    }

    // The simulator serving the instrument of a description text; false when it does not read.
    [[nodiscard]] bool describeInstrument(const char *description) {
        instrument = testsupport::DescribedInstrument(sim, QString::fromLatin1(description));
        return instrument != nullptr;
    }

    QStringList requestHeads() const { return testsupport::RequestHeads(sim); }

    sim::Simulator sim;
    std::unique_ptr<sim::Instrument> instrument;
};
