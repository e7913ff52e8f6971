#include "ui/common/TransferLog.h"

#include <QTextCursor>

TransferLog::TransferLog(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("rtbLog"));
    setReadOnly(true);  // a record of the transfers: selectable and copyable, not editable
    setUndoRedoEnabled(false);
}

void TransferLog::AppendLogLine(const QString &text, int32_t color) {
    // A cursor of its own, so the user's caret or selection never decides where the line goes.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ColorFromRgbValue(color));
    end.insertText(text + QStringLiteral("\r\n"), format);
    setTextCursor(end);
    ensureCursorVisible();
}
