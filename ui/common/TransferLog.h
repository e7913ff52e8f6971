#pragma once
#include "platform/RgbValue.h"

#include <QTextEdit>
#include <cstdint>
#include <vector>

// The colours of the transfer log's lines, by what a line reports.
namespace LogColor {
inline constexpr int32_t Progress = RgbValue(0, 0, 192);       // progress texts the link reports
inline constexpr int32_t Success = RgbValue(0, 192, 0);        // a command's start, database update, success; connect retries
inline constexpr int32_t Failure = RgbValue(255, 0, 0);        // failures and cancellation
inline constexpr int32_t NoData = RgbValue(192, 64, 64);       // "No Data", nothing to send
inline constexpr int32_t Milestone = RgbValue(128, 32, 0);     // automatic mode's start, a dump's start and end
inline constexpr int32_t AutoModeDone = RgbValue(32, 128, 0);  // the automatic mode ended successfully
inline constexpr int32_t AnalogValues = RgbValue(0, 128, 64);  // the instrument's A/D values
}  // namespace LogColor

// The transfer log pane `rtbLog` of the Download page: every line of a transfer is appended at
// the end in its own colour. The user may click into it and select text; that never moves where
// lines go, and nothing ever removes text except `Empty()` (the reset of the window's defaults).
class TransferLog : public QTextEdit {
public:
    explicit TransferLog(QWidget *parent = nullptr);

    // Appends the text and CR LF at the end in the given colour and leaves the caret after it with
    // nothing selected. A text that ends in CR LF itself leaves an empty line after it.
    void AppendLogLine(const QString &text, int32_t color);

    // Appends a failure line that stands for as long as the program runs: every `Empty()` writes it
    // again, first. For what is said once and never again, such as the port's note that its line
    // file cannot be read.
    void AppendStandingFailureLine(const QString &text);

    // While kept, the failure lines appended are written again after every `Empty()`: an automatic
    // run keeps what its failures say the instrument still holds past the reset that follows its
    // power-off. Ending the keeping forgets them.
    void setKeepFailureLines(bool keep);
    // Appends a line that is kept as the failure lines are, in its own colour: what a run did that
    // its last line must not hide, such as a log read again and then stored.
    void AppendKeptLine(const QString &text, int32_t color);
    // Empties the pane, but for the standing failure lines and then the lines kept.
    void Empty();

private:
    struct Line {
        QString text;
        int32_t color;
    };
    void insertLine(const QString &text, int32_t color);

    QStringList standingFailures_;
    bool keepLines_ = false;
    std::vector<Line> kept_;
};
