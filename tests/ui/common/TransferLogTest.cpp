/*
 * Checks the TransferLog pane. Each appended line keeps the colour of its kind and goes at the end
 * of the document, whatever the user selected. A text ending in a line break leaves an empty line.
 * A standing line survives every Empty(), above the lines kept while keeping is on. Runs() reads
 * the document back as coloured fragments so both text and colour can be compared.
 */
#include "core/Messages.h"
#include "ui/common/TransferLog.h"
#include "ui/main/ArtefactsHelper.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <vector>

namespace {

// One fragment of the pane: its text and its foreground colour.
struct Line {
    QString text;
    QColor color;
};

// Every non-empty run of text in the pane with its colour, in order.
std::vector<Line> Runs(const TransferLog &pane) {
    std::vector<Line> runs;
    // Walks every block and every fragment in it; empty fragments are skipped so the counts match
    // the appended lines.
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!it.fragment().text().isEmpty())
                runs.push_back({it.fragment().text(), it.fragment().charFormat().foreground().color()});
    return runs;
}

}  // namespace

// Each row pairs a LogColor kind with the colour the pane must draw it in.
TEST(TransferLog, EachLineKeepsTheColourOfWhatItReports) {
    const struct {
        const char *text;
        int32_t color;
        QColor expected;
    } table[] = {
        {"progress", LogColor::Progress, QColor(0, 0, 192)},
        {"success", LogColor::Success, QColor(0, 192, 0)},
        {"failure", LogColor::Failure, QColor(255, 0, 0)},
        {"No Data", LogColor::NoData, QColor(192, 64, 64)},
        {"milestone", LogColor::Milestone, QColor(128, 32, 0)},
        {"automatic mode done", LogColor::AutoModeDone, QColor(32, 128, 0)},
        {"analog values", LogColor::AnalogValues, QColor(0, 128, 64)},
    };
    TransferLog pane;
    EXPECT_EQ(pane.objectName(), "rtbLog");
    QString expectedText;
    for (const auto &row : table) {
        pane.AppendLogLine(row.text, row.color);
        // Every appended line ends in a line break, the last one too.
        expectedText += QString(row.text) + "\n";
    }
    EXPECT_EQ(pane.toPlainText(), expectedText);
    const auto runs = Runs(pane);
    ASSERT_EQ(runs.size(), std::size(table));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, table[i].text);
        EXPECT_EQ(runs[i].color, table[i].expected) << table[i].text;
    }
    pane.resize(400, 160);
    // Keeps a picture of the coloured pane to look at by eye.
    SaveArtefact(&pane, "rtbLog_colours");
}

TEST(TransferLog, LinesGoAtTheEndWhateverTheUserSelected) {
    TransferLog pane;
    pane.AppendLogLine("first line", LogColor::Success);
    // characterCount() counts the closing paragraph separator, so characterCount() − 1 is the very
    // end of the text.
    EXPECT_EQ(pane.textCursor().position(), pane.document()->characterCount() - 1);
    EXPECT_FALSE(pane.textCursor().hasSelection());

    // The user selects "first" at the top of the pane.
    QTextCursor selection(pane.document());
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    // Selects characters 0 to 5, "first", as a user's drag would.
    pane.setTextCursor(selection);

    pane.AppendLogLine("second line", LogColor::Failure);
    EXPECT_EQ(pane.toPlainText(), "first line\nsecond line\n");
    const auto runs = Runs(pane);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, QColor(0, 192, 0));
    EXPECT_EQ(runs[1].color, QColor(255, 0, 0));
    // The selection is gone and the cursor waits at the end, where the next line will go.
    EXPECT_FALSE(pane.textCursor().hasSelection());
    EXPECT_EQ(pane.textCursor().position(), pane.document()->characterCount() - 1);
}

TEST(TransferLog, ATextEndingInALineBreakLeavesAnEmptyLine) {
    SelectMessageLanguage(MessageLanguage::English);
    TransferLog pane;
    pane.AppendLogLine(LoadMessage(5557), LogColor::Success);  // "--- Data Remove Finished---.~c"
    pane.AppendLogLine("next", LogColor::Progress);
    // The message's closing line break plus the pane's own gives "\n\n", an empty line before
    // "next".
    EXPECT_EQ(pane.toPlainText(), "--- Data Remove Finished---.\n\nnext\n");
    // Puts the language choice back so later tests get the default.
    SelectMessageLanguage(std::nullopt);
}

// A standing line is written again first at every emptying, once, also when it came while a run
// kept its lines; the kept lines, failures and those appended as kept, follow it in their colours
// until the keeping ends.
TEST(TransferLog, AStandingLineOutlivesEveryEmptyingAboveTheKeptLines) {
    TransferLog pane;
    pane.setKeepFailureLines(true);
    pane.AppendLogLine("progress", LogColor::Progress);
    pane.AppendStandingFailureLine("standing");
    pane.AppendLogLine("kept", LogColor::Failure);
    pane.AppendKeptLine("kept in blue", LogColor::Progress);
    // Emptied twice so a standing line written once per emptying would show doubled on the second
    // pass.
    for (int emptying = 1; emptying <= 2; ++emptying) {
        pane.Empty();
        EXPECT_EQ(pane.toPlainText(), "standing\nkept\nkept in blue\n") << emptying;
        const auto runs = Runs(pane);
        ASSERT_EQ(runs.size(), 3u);
        // The failure line stays red and the line appended as kept keeps its blue, not the
        // standing line's colour.
        EXPECT_EQ(runs[1].color, QColor(255, 0, 0));
        EXPECT_EQ(runs[2].color, QColor(0, 0, 192));
    }
    pane.setKeepFailureLines(false);
    // With keeping off, only the standing line is written back, still red.
    pane.Empty();
    EXPECT_EQ(pane.toPlainText(), "standing\n");
    const auto runs = Runs(pane);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, QColor(255, 0, 0));
}
