#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QDialog;

// Every message box, every file, font and colour dialog and every modal window of the program's
// own (the password prompt, the gas choice …) goes through one `DialogSeam`, so tests can answer
// them from a script. The program installs `QtDialogs`; a test
// installs a scripted seam of its own.

// The system's message-box button sets, icons and answers, by their classic numbers.
enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0;  // index into the button set: 0 the first button, 1 the second …
};

// A file dialog. `filter` uses the system's form: "Description|pattern|Description|pattern…";
// `filterIndex` counts from 1.
struct FileRequest {
    QString title;
    QString fileName;
    QString filter;
    int filterIndex = 1;
};

struct FileAnswer {
    bool accepted = false;  // false: the user cancelled
    QString fileName;
    int filterIndex = 1;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual MsgResult message(const MessageRequest &request) = 0;
    virtual FileAnswer saveFile(const FileRequest &request) = 0;
    virtual FileAnswer openFile(const FileRequest &request) = 0;
    // The chosen font or colour; nothing when the user cancelled.
    virtual std::optional<QFont> chooseFont(const QFont &initial) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;
    // Shows one of the program's own windows modally; its result (QDialog::Accepted or Rejected).
    virtual int showModal(QDialog &window) = 0;
    // The system beep that tells a user an entry was refused.
    virtual void beep();
    // Ends the box or dialog that waits for its answer as if it were cancelled (see
    // EndWaitingDialogs).
    virtual void endWaiting() = 0;
};

// The seam in force: the one last installed, else the Qt dialogs. Installing nullptr restores
// the Qt dialogs. The seam is not owned.
DialogSeam &Dialogs();
void InstallDialogs(DialogSeam *seam);

// Shows a window of the program's own modally through the seam in force.
int ShowModal(QDialog &window);

// Sounds the system beep through the seam in force.
void Beep();

// The program is ending on a termination signal, and a logout waits on no window: the box or
// dialog that waits for its answer ends as if cancelled, and the code that asked goes on with
// that answer.
void EndWaitingDialogs();

// The system's message box: text, buttons, icon, title; the default button by its index.
MsgResult MsgBox(const QString &text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString &title = QString(), int defaultButton = 0);

// The standard boxes and dialogs of Qt, parented to the active window. Once a termination signal
// has come, none is shown: each is answered at once as if cancelled.
class QtDialogs : public DialogSeam {
public:
    MsgResult message(const MessageRequest &request) override;
    FileAnswer saveFile(const FileRequest &request) override;
    FileAnswer openFile(const FileRequest &request) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    int showModal(QDialog &window) override;
    void endWaiting() override;
};

// The system filter text "Desc|pattern|Desc|pattern" as Qt name filters ("Desc (pattern)").
QStringList NameFiltersOf(const QString &systemFilter);
