#pragma once
// The Data page's stored-log navigator: the tree tvwLog of the stored logs grouped by serial
// number, station, user (the ticked chkLog boxes), month folder and kind; the list lvwLog of a
// node's children or of a type folder's logs; the selection handlers; the Delete popup. The main
// window places the two widgets and wires its summary pane, Detail command and delete command to
// the signals below.
//
// Filters are built from the column values each node was grouped from, always as bound values,
// so an identity holding quotes selects exactly its own logs, and two branches whose texts
// concatenate alike ("A1"+"2", "A"+"12") keep separate keys and separate logs. Nothing here
// yields to the event loop; a handler that arrives while the navigator is busy (from a slot
// connected to one of its signals, for example) is ignored.
#include "ui/views/NavigatorKeys.h"

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <optional>

// The one grouped query the tree is built from, for the grouping boxes ticked now: one row per
// distinct identity, month folder and kind, in the order of the tree's levels.
QString LogTreeQuery();

class LogNavigator : public QObject {
    Q_OBJECT
public:
    // The items of the tree and the list.
    class Item;

    // The widgets are made here, parentless until the main window places them.
    explicit LogNavigator(QObject *parent = nullptr);
    ~LogNavigator() override;

    QTreeWidget *tvwLog() const { return tvwLog_; }
    QTreeWidget *lvwLog() const { return lvwLog_; }
    QMenu *mnuDeletes() const { return mnuDeletes_; }

    // The grouping boxes chkLog(0) serial number, (1) station, (2) user; their state is the
    // settings' "Data Select" values.
    bool chkLog(int index) const;

    // The key of the tree node or list item last pressed with another than the right button,
    // and the one last pressed with the right button (the entry the Delete command acts on).
    QString CurrentKey() const { return currentKey_; }
    QString mnuDeleteTag() const { return mnuDeleteTag_; }
    bool busy() const { return busy_; }

    // The condition on Log_Head that selects the stored logs under a tree node: the node's own
    // clause first, then its ancestors' up to the top level, joined by " And ".
    LogFilter KeyToWhereClause(const QString &key) const;
    // The tree node with this key; null when there is none.
    QTreeWidgetItem *nodeOf(const QString &key) const;
    // A node's position in the tree counted from 1 in the order the build added the nodes (depth
    // first); 0 for none.
    int NodePosition(const QTreeWidgetItem *node) const;
    // The list item with this key; null when there is none.
    QTreeWidgetItem *listItemOf(const QString &key) const;

    // Rebuilds the tree from the database when TreeDirty is set, then repaints it. A database
    // that cannot be read leaves the tree as it was and TreeDirty set, and raises DatabaseError.
    void BuildLogTree();
    void RefreshLogPage();
    // Lists a folder node's children, or a type folder's stored logs sorted by name.
    void FillLogList(const QString &key);
    // Selects the tree node at this position (as NodePosition counts) and lists it; false when
    // the tree has fewer nodes.
    bool SelectNodeAt(int position);
    void RemoveListItem(const QString &key);

    // The handlers. Press handlers take the button and the position in the widget's viewport.
    // A failure is shown in a message box and noted in the serial log; the double click ends
    // silently instead.
    void tvwLogMouseDown(Qt::MouseButton button, const QPoint &position);
    void tvwLogNodeClick(QTreeWidgetItem *node);
    void lvwLogMouseDown(Qt::MouseButton button, const QPoint &position);
    void lvwLogItemClick(QTreeWidgetItem *item);
    void lvwLogDblClick();
    void lvwLogColumnClick();
    void chkLogClick(int index, bool ticked);

    bool listSorted() const { return listSorted_; }
    Qt::SortOrder listSortOrder() const { return listOrder_; }

signals:
    // The summary pane shows the list entry with this key.
    void ShowLogSummary(const QString &key);
    // A type folder lists no log: the summary pane shows its empty frame and the Detail and
    // Instrument commands are disabled.
    void NoLogListed();
    // The selected log is to be opened (the Detail command).
    void DetailRequested();
    // The popup's Delete command for the entry in mnuDeleteTag().
    void DeleteRequested(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class BusyScope;
    void buildTree();
    void fillLogList(const QString &key);
    void nodeClick(QTreeWidgetItem *node);
    void listFolder(const QString &key);
    void listLogs(const QString &key, const LogKind &kind);
    Item *addNode(QHash<QString, QTreeWidgetItem *> &nodes, Item *parent, int position, const QString &valuePart,
                  QChar letter, const QString &text);
    void showPopup(QWidget *view, const QPoint &position);
    template <typename Handler>
    void guarded(Handler handler);

    QPointer<QTreeWidget> tvwLog_;
    QPointer<QTreeWidget> lvwLog_;
    QPointer<QMenu> mnuDeletes_;
    QPointer<QWidget> treeViewport_;  // the viewports whose mouse events the handlers take
    QPointer<QWidget> listViewport_;
    QTreeWidgetItem *nodeBeforeKey_ = nullptr;  // the tree's current node when a key went down
    struct Icons {
        QIcon folder;  // closed, open while selected
        QIcon root;
    };
    const Icons &icons();
    std::optional<Icons> icons_;
    // The picture of a kind's logs in the list, drawn when a list of that kind first needs it.
    const QIcon &logIcon(const LogKind &kind);
    QHash<QChar, QIcon> logIcons_;  // by log letter
    QHash<QString, QTreeWidgetItem *> nodes_;
    QString currentKey_;
    QString mnuDeleteTag_;
    bool listSorted_ = false;
    Qt::SortOrder listOrder_ = Qt::AscendingOrder;
    bool busy_ = false;
    QObject *releaseIgnoredOn_ = nullptr;  // the viewport whose next mouse release is ignored
};

// A failure of a Data page handler: noted in the serial log and shown in a message box.
void ShowDataPageFailure(const QString &failure);
