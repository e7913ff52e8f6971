#pragma once
// The Data page's summary pane and its Delete command, beside the stored-log navigator: the
// summary grid vfgLog shows the list entry the navigator names (a compact table of one stored
// log, or a placeholder for a folder), records the selected log for the Detail command, and the
// Delete command removes the logs of a list entry or tree node behind the delete password. The
// main window makes the widgets and connects the navigator's signals to the handlers here.
#include "ui/views/NavigatorKeys.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class Database;
class FlexGrid;
class LogNavigator;
class QPushButton;

class DataPage : public QObject {
    Q_OBJECT
public:
    DataPage(LogNavigator &navigator, FlexGrid &vfgLog, QPushButton &cmdDetail, QPushButton &cmdLogInst,
             QObject *parent = nullptr);

    // Fills the summary grid for the list entry with this key: a stored log's summary, which also
    // selects that log, or the folder placeholder. Stored fields left empty show as empty texts
    // ("-----" for a reading). A failure is shown and noted in the serial log; the grid keeps
    // what was written.
    void ShowLogSummary(const QString &key);
    // The placeholder of a folder, or of a type folder that lists no log: "Property"/"Value",
    // "Type"/"Folder", the Detail and Instrument commands disabled, the selection unchanged.
    void ShowFolderSummary();
    // The popup's Delete command for a navigator key: the password prompt, the confirmation, then
    // everything, the logs under a tree node or one log, all or nothing. A selection or summary
    // left naming a deleted log is dropped.
    void mnuDeleteClick(const QString &key);

signals:
    // The summary grid was refilled; the main window lays itself out again, which sizes the
    // grid's columns for their new count.
    void SummaryShown();

private:
    struct ShownLog {
        int32_t types;
        int32_t seqNo;
    };
    void summarise(const QString &key);
    void writeFolderSummary();
    void finishSummary();
    void deleteEverything(Database &db);
    void deleteUnderNode(Database &db, const QString &key);
    void deleteLog(Database &db, const QString &key, const LogKind &kind);
    void dropDeletedSelection(Database &db);

    LogNavigator &navigator_;
    FlexGrid &vfgLog_;
    QPushButton &cmdDetail_;
    QPushButton &cmdLogInst_;
    std::optional<ShownLog> shownLog_;  // the log the summary grid shows
};
