#pragma once
// The transfer log pane as tests read it: one entry per line, its text and colour.
#include "core/Messages.h"

#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <ostream>
#include <vector>

// The colours of the pane's lines of a step that went well, of one that failed, and of progress.
inline const QColor kGreen{0, 192, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kBlue{0, 0, 192};

// A message's text as the pane shows it, without the blanks around it.
inline QString Trimmed(int number) { return LoadMessage(number).trimmed(); }

struct PaneLine {
    QString text;
    QColor color;
    bool operator==(const PaneLine &) const = default;
};

inline void PrintTo(const PaneLine &line, std::ostream *os) {
    *os << "\"" << line.text.toStdString() << "\" rgb(" << line.color.red() << "," << line.color.green() << ","
        << line.color.blue() << ")";
}

inline std::vector<PaneLine> PaneLines(const QTextEdit &pane) {
    std::vector<PaneLine> lines;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty() && !block.next().isValid())
            break;  // the end after the last line break
        const QColor color =
            block.begin().atEnd() ? QColor() : block.begin().fragment().charFormat().foreground().color();
        lines.push_back({block.text(), color});
    }
    return lines;
}
