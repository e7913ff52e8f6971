#pragma once
#include "ui/common/LogColor.h"

#include <QTextEdit>
#include <cstdint>

// The transfer log pane `rtbLog` of the Download page: every line of a transfer is appended at
// the end in its own colour. The user may click into it and select text; that never moves where
// lines go, and nothing ever removes text except `clear()` (the reset of the window's defaults).
class TransferLog : public QTextEdit {
public:
    explicit TransferLog(QWidget *parent = nullptr);

    // Appends the text and CR LF at the end in the given colour and leaves the caret after it with
    // nothing selected. A text that ends in CR LF itself leaves an empty line after it.
    void AppendLogLine(const QString &text, int32_t color);
};
