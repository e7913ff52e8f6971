/*
 * Sends every message box, file, font and colour dialog and program window through the seam that
 * Dialogs() returns: the one InstallDialogs last set, else a function-static QtDialogs. QtDialogs
 * builds each Qt dialog parented to the active window and runs it through RunModal. RunModal keeps
 * the dialog on waitingDialogs while its event loop runs, so endWaiting can reject whatever is
 * still open. After a termination signal it answers Rejected at once. Button sets map to Qt
 * standard buttons and back through a table, and file filters go through NameFiltersOf.
 */
#include "platform/Dialogs.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

// Not owned; null means the function-static QtDialogs answers.
DialogSeam *installed = nullptr;

// The boxes and dialogs that wait for their answer, the innermost last.
std::vector<QPointer<QDialog>> waitingDialogs;

// Runs a box or dialog modally until it is answered, or until a termination signal ends it
// (EndWaitingDialogs); once a termination signal has come it is not shown at all. Rejected
// then, as if the user had cancelled it.
int RunModal(QDialog &dialog) {
    // Nothing is pushed in this case, so the list holds only dialogs inside exec(). A message box
    // skipped here has no clicked button and answers with its escape result.
    if (TerminationSignals::Caught())
        return QDialog::Rejected;
    // Boxes run inside one another, so the one that returns is always the last one in.
    waitingDialogs.emplace_back(&dialog);
    // The QPointer reads as null if the dialog is deleted while open, which endWaiting checks.
    const int result = dialog.exec();
    waitingDialogs.pop_back();
    return result;
}

// A set's entries are in button order, and MessageRequest::defaultButton indexes that order.
struct ButtonOf {
    QMessageBox::StandardButton button;
    MsgResult result;
};

// For example YesNoCancel gives Yes at index 0, No at 1 and Cancel at 2; a value outside the enum
// falls through to a lone OK.
std::vector<ButtonOf> buttonsOf(MsgButtons set) {
    switch (set) {
    case MsgButtons::OK:
        return {{QMessageBox::Ok, MsgResult::OK}};
    case MsgButtons::OKCancel:
        return {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgResult::Abort},
                {QMessageBox::Retry, MsgResult::Retry},
                {QMessageBox::Ignore, MsgResult::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}};
    }
    return {{QMessageBox::Ok, MsgResult::OK}};
}

// Exclamation becomes Qt's Warning icon; None and any other value show no icon.
QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Where the user cancels a box with Esc or its close box: Cancel when the set has it, else No,
// else the only button.
MsgResult escapeResultOf(const std::vector<ButtonOf> &buttons) {
    for (const auto &b : buttons)
        if (b.result == MsgResult::Cancel) return b.result;
    for (const auto &b : buttons)
        if (b.result == MsgResult::No) return b.result;
    // Every set from buttonsOf has at least one entry, so back() is valid; AbortRetryIgnore, with
    // neither Cancel nor No, escapes as Ignore.
    return buttons.back().result;
}

FileAnswer runFileDialog(const FileRequest &request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks before it overwrites a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFiltersOf(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An out-of-range index is pulled to the nearest filter: with three filters, 0 selects the
        // first and 7 the third.
        const int index = std::clamp(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters.at(index));
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    FileAnswer answer;
    // A cancelled dialog returns the default answer: accepted false, no name, filter index 1.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().constFirst();
    // A filter not in the list gives indexOf -1, so the index falls back to 1.
    answer.filterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    return answer;
}

}  // namespace

DialogSeam &Dialogs() {
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void InstallDialogs(DialogSeam *seam) { installed = seam; }

int ShowModal(QDialog &window) { return Dialogs().showModal(window); }

void DialogSeam::beep() { QApplication::beep(); }

void Beep() { Dialogs().beep(); }

void EndWaitingDialogs() { Dialogs().endWaiting(); }

MsgResult MsgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title, int defaultButton) {
    return Dialogs().message(MessageRequest{text, title, buttons, icon, defaultButton});
}

// Parts are read in pairs and a trailing odd part is dropped. "Text|*.txt;*.log" gives "Text
// (*.txt *.log)", while "Comma csv (*.csv)|*.csv" is kept as written.
QStringList NameFiltersOf(const QString &systemFilter) {
    const QStringList parts = systemFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        // A pair with both halves empty, as from "||", adds no filter.
        if (description.isEmpty() && pattern.isEmpty()) continue;
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Comma csv (*.csv)" already names its pattern the way Qt reads it.
        if (description.endsWith(QStringLiteral("(%1)").arg(patterns)))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters;
}

MsgResult QtDialogs::message(const MessageRequest &request) {
    const auto buttons = buttonsOf(request.buttons);
    QMessageBox box(iconOf(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (const auto &b : buttons) box.addButton(b.button);
    // An index outside the set is clamped: defaultButton 5 on YesNo makes No the default, and -1
    // makes Yes.
    const int defaultIndex = std::clamp(request.defaultButton, 0, int(buttons.size()) - 1);
    box.setDefaultButton(buttons[defaultIndex].button);
    // The escape button is the Qt button carrying the answer escapeResultOf picks, so Esc, the
    // close box and a skipped box give one answer.
    box.setEscapeButton(box.button([&] {
        const MsgResult escape = escapeResultOf(buttons);
        for (const auto &b : buttons)
            if (b.result == escape) return b.button;
        return buttons.back().button;
    }()));
    RunModal(box);
    // With no clicked button the loop finds no match and the escape answer below is returned.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &b : buttons)
        if (b.button == clicked) return b.result;
    return escapeResultOf(buttons);
}

FileAnswer QtDialogs::saveFile(const FileRequest &request) { return runFileDialog(request, QFileDialog::AcceptSave); }

FileAnswer QtDialogs::openFile(const FileRequest &request) { return runFileDialog(request, QFileDialog::AcceptOpen); }

std::optional<QFont> QtDialogs::chooseFont(const QFont &initial) {
    QFontDialog dialog(initial, QApplication::activeWindow());
    if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFont();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial) {
    QColorDialog dialog(initial, QApplication::activeWindow());
    // A colour dialog accepted with an invalid colour counts as cancelled.
    if (RunModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid()) return std::nullopt;
    return dialog.selectedColor();
}

int QtDialogs::showModal(QDialog &window) { return RunModal(window); }

// reject() only asks each event loop to end; each entry is popped later when its exec() returns in
// RunModal, so a copy is walked and deleted dialogs are skipped.
void QtDialogs::endWaiting() {
    // Each ends its own event loop; the inner ones return first.
    for (const QPointer<QDialog> &dialog : std::vector(waitingDialogs))
        if (dialog)
            dialog->reject();
}
