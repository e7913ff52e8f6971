#pragma once
// The trend-search window: the alarm trend a trend search found (TrendSearchSeqNo), shown modally
// beside the interval trend that stays open on the main window's Log Browse page. It carries
// the same browse view as that page, alarm trends only, takes over the page's choices (table or
// graph, summary shown or not, the ticks of the boxes) and the main window's size, and lays
// itself out in twips.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class LogBrowseView;
class QGroupBox;
struct PrintRequest;

class frmIntermittence : public QDialog {
    Q_OBJECT
public:
    // The window over `mainWindow`, whose Log Browse page is `mainPage`; `lastExportFile` is the
    // window's own export file name, kept by its owner from one showing to the next; `print`
    // prints what the Print command asks for.
    frmIntermittence(LogBrowseView &mainPage, QWidget &mainWindow, QString &lastExportFile,
                     std::function<void(const PrintRequest &request)> print);
    ~frmIntermittence() override;

    // The loading steps, each skipped when it fails. False, after saying so, when the found log
    // can no longer be read: the window is then not shown.
    bool LoadWindow();

    LogBrowseView &view() { return *view_; }
    QGroupBox *fraMenu() const { return fraMenu_; }
    // The kind of log the window shows, taken from TrendSearchLogType as it loads.
    int32_t LogKind() const { return logKind_; }

    // The window's layout (its resize), also run by the view switch and the Summary command.
    void LayOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Reads the found log into the window's alarm-trend record and fills the views.
    bool LoadSearchedLog();
    void setTexts();

    LogBrowseView &mainPage_;
    QWidget &mainWindow_;
    QGroupBox *fraMenu_;
    LogBrowseView *view_;
    int32_t logKind_ = 0;
    bool layingOut_ = false;
};
