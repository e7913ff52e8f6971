/*
 * Appends coloured lines at the end of the document and remembers the lines that must outlive
 * Empty(). Standing failure lines are always remembered; failure lines and AppendKeptLine lines
 * are remembered only while keeping is on. Empty() clears the pane, then writes the standing lines
 * first and the kept lines after them, in their order.
 */
#include "ui/common/TransferLog.h"

#include <QTextCursor>

#include <utility>

TransferLog::TransferLog(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("rtbLog"));
    setReadOnly(true);  // a record of the transfers: selectable and copyable, not editable
    setUndoRedoEnabled(false);
}

void TransferLog::AppendLogLine(const QString &text, int32_t color) {
    // Failure lines go through the keeping path, so they are remembered only while
    // setKeepFailureLines(true) holds.
    if (color == LogColor::Failure)
        AppendKeptLine(text, color);
    else
        insertLine(text, color);
}

void TransferLog::AppendKeptLine(const QString &text, int32_t color) {
    insertLine(text, color);
    if (keepLines_)
        kept_.push_back({text, color});
}

void TransferLog::AppendStandingFailureLine(const QString &text) {
    insertLine(text, LogColor::Failure);
    standingFailures_ << text;
}

void TransferLog::insertLine(const QString &text, int32_t color) {
    // A cursor of its own, so the user's caret or selection never decides where the line goes.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ColorFromRgbValue(color));
    end.insertText(text + QStringLiteral("\r\n"), format);
    // Moving the caret after the new line drops any selection and lets ensureCursorVisible scroll
    // to it.
    setTextCursor(end);
    ensureCursorVisible();
}

void TransferLog::setKeepFailureLines(bool keep) {
    keepLines_ = keep;
    kept_.clear();
}

void TransferLog::Empty() {
    // The list is taken out first because AppendKeptLine pushes each line back into kept_. Reading
    // kept_ directly would grow the vector being walked.
    const std::vector<Line> kept = std::exchange(kept_, {});
    clear();
    for (const QString &text : standingFailures_)
        insertLine(text, LogColor::Failure);
    for (const Line &line : kept)
        AppendKeptLine(line.text, line.color);
}
