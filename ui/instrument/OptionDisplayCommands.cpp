#include "ui/instrument/OptionDisplayCommands.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "platform/RgbValue.h"
#include "ui/common/CommandButton.h"
#include "ui/common/OperationGreying.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/instrument/UploadResultBox.h"
#include "ui/instrument/frmFsDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <exception>

namespace {

enum : int { FontButton = 0, FirstColorButton = 1, LastColorButton = 5, EepromButton = 6, FactoryButton = 7,
             FirstSettingButton = 8, LastSettingButton = 14, FramButton = 15 };

// The measurement type, HC pattern and display-element commands (buttons 8 to 14).
struct SettingCommand {
    const char *prompt;
    const char *title;
    bool (uclHvif::*operation)(clsInstrument *, int16_t);
    int16_t value;
};
const SettingCommand kSettingCommands[] = {
    {"Do you set it up as TQ-351 ?", "Mesurement Type", &uclHvif::SetUG, 1},
    {"Do you set it up as TQ-352 ?", "Mesurement Type", &uclHvif::SetUG, 2},
    {"Do you set it up as TQ-353 ?", "Mesurement Type", &uclHvif::SetUG, 3},
    {"Set to Auto ?", "HC Pattern", &uclHvif::SetLP, 0},
    {"Set to Manual ?", "HC Pattern", &uclHvif::SetLP, 1},
    {"Set to 4 Elements ?", "Display Elements", &uclHvif::SetXI, 0},
    {"Set to 2 Elements ?", "Display Elements", &uclHvif::SetXI, 1},
};

// The two dumps: prompt, progress caption, pane lines, link operation and file.
struct DumpCommand {
    const char *prompt;
    int caption, startLine, endLine, failedLine;
    bool (uclHvif::*operation)(const QString &);
    const char *file;
};
const DumpCommand kEepromDump{"Dump List Download", 6018, 5445, 5446, 5465, &uclHvif::GetRomDump, "Dump.dat"};
const DumpCommand kFramDump{"FRAM Dump List Download", 6019, 5463, 5464, 5466, &uclHvif::GetRomDump2, "DumpEF.dat"};

constexpr int kDumpProgressText = 5445;
constexpr int kDumpRefused = 5367, kDumpRefusedTitle = 5368;
constexpr int kDumpStarted = 5569, kDumpFinished = 5570, kDumpKept = 5467;

// The buttons greyed while a link operation runs: the two dumps and the settings commands, which
// talk to the instrument, and the factory-setting editor, which changes the connected record an
// Update may be writing.
std::vector<QWidget *> CommandsGreyedDuringOperations(const std::array<QPushButton *, 16> &buttons) {
    std::vector<QWidget *> commands{buttons[EepromButton], buttons[FramButton], buttons[FactoryButton]};
    for (int index = FirstSettingButton; index <= LastSettingButton; ++index)
        commands.push_back(buttons[index]);
    return commands;
}

}  // namespace

OptionDisplayCommands::OptionDisplayCommands(std::array<QPushButton *, 16> buttons, uclZelGraph &graph, uclHvif &link,
                                             clsInstrument &connected, TransferLog &pane, frmUpload &upload,
                                             QWidget *window, Hooks hooks, QObject *parent)
    : QObject(parent), buttons_(buttons), graph_(graph), link_(link), connected_(connected), pane_(pane),
      upload_(upload), window_(window), hooks_(std::move(hooks)),
      greying_(new OperationGreying(CommandsGreyedDuringOperations(buttons), this)) {
    connect(&link_, &uclHvif::OperationRunningChanged, greying_, &OperationGreying::setRunning);
}

void OptionDisplayCommands::cmdOptionDisp_Click(int index) {
    if (index == FontButton)
        ChooseFont();
    else if (index >= FirstColorButton && index <= LastColorButton)
        ChooseGraphColor(index);
    else if (index == EepromButton || index == FramButton)
        DumpMemory(index == FramButton);
    else if (index == FactoryButton)
        OpenFactorySetting();
    else if (index >= FirstSettingButton && index <= LastSettingButton)
        SetInstrumentSetting(index);
}

void OptionDisplayCommands::ChooseFont() {
    // The button holds the font chosen so far in the run: the dialog starts from it, and a
    // cancelled choice leaves it.
    QPushButton &button = *buttons_[FontButton];
    QFont font = button.font();
    const std::optional<QFont> chosen = Dialogs().chooseFont(font);
    if (!chosen)
        return;
    font.setFamily(chosen->family());
    font.setPointSizeF(chosen->pointSizeF());
    font.setBold(chosen->bold());
    font.setItalic(chosen->italic());
    font.setUnderline(chosen->underline());
    button.setFont(font);
    button.setText(FontCaption(font));
}

void OptionDisplayCommands::ChooseGraphColor(int index) {
    QPushButton &button = *buttons_[index];
    const std::optional<QColor> chosen = Dialogs().chooseColor(button.palette().color(QPalette::Button));
    if (!chosen) return;
    const int32_t rgb = RgbValueOf(*chosen);
    setButtonBackColor(button, rgb);
    graph_.setValueColor(index - 1, rgb);
    Settings().GasGraphColor[index - 1] = rgb;
}

void OptionDisplayCommands::DumpMemory(bool fram) {
    const DumpCommand &dump = fram ? kFramDump : kEepromDump;
    if (link_.RunDensty() || OperationState == 4) {
        MsgBox(LoadMessage(kDumpRefused), MsgButtons::OK, MsgIcon::Information, LoadMessage(kDumpRefusedTitle));
        return;
    }
    if (MsgBox(QString::fromLatin1(dump.prompt) + QStringLiteral("\r\nReady?"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("DumpList")) != MsgResult::Yes)
        return;

    OperationState = 1;
    // Whatever ends the dump, the window comes down and the state goes back to idle.
    struct Restore {
        frmUpload &upload;
        ~Restore() {
            upload.Unload();
            OperationState = 0;
        }
    } restore{upload_};
    upload_.Show();
    upload_.setCaption(LoadMessage(dump.caption));
    upload_.setText(LoadMessage(kDumpProgressText));
    pane_.AppendLogLine(LoadMessage(dump.startLine), LogColor::Milestone);
    QElapsedTimer started;
    started.start();
    link_.AddLog(LoadMessage(kDumpStarted, {GeneralDateText(OleNow())}));

    const QString file = QDir(ProgramFolder()).filePath(QString::fromLatin1(dump.file));
    bool done = false;
    // A link error (a port that refuses the request) ends the dump as any failed one: its lines
    // first, then the error goes on to the handler's box.
    std::exception_ptr linkError;
    try {
        done = (link_.*dump.operation)(file);
    } catch (...) {
        linkError = std::current_exception();
    }

    link_.AddLog(LoadMessage(kDumpFinished, {GeneralDateText(OleNow()), ElapsedText(started)}));
    upload_.Unload();
    OperationState = 0;
    if (done) {
        pane_.AppendLogLine(LoadMessage(dump.endLine), LogColor::Milestone);
        return;
    }
    pane_.AppendLogLine(LoadMessage(dump.failedLine), LogColor::Failure);
    // A dump that is not done leaves the file of the last complete one as it was.
    if (QFileInfo::exists(file))
        pane_.AppendLogLine(LoadMessage(kDumpKept, {QDir::toNativeSeparators(file)}), LogColor::Failure);
    if (linkError)
        std::rethrow_exception(linkError);
}

void OptionDisplayCommands::OpenFactorySetting() {
    frmFsDialog editor(connected_, window_);
    ShowModal(editor);
    if (hooks_.showOptionPage) hooks_.showOptionPage();
}

void OptionDisplayCommands::SetInstrumentSetting(int index) {
    const SettingCommand &command = kSettingCommands[index - FirstSettingButton];
    if (MsgBox(QString::fromLatin1(command.prompt), MsgButtons::YesNo, MsgIcon::Question,
               QString::fromLatin1(command.title)) != MsgResult::Yes)
        return;
    const bool done = (link_.*command.operation)(&connected_, command.value);
    ShowUploadResult(done);
}
