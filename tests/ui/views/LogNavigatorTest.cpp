// The stored-log navigator over real database files: tree shapes for every grouping, keys and
// their bound filters, lists, sorting and the click handlers, driven by real mouse events where
// the handler depends on them.
#include "ui/views/LogNavigator.h"

#include "platform/FlexGrid.h"
#include "ui/views/DataPage.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/TextHelpers.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "support/GridTexts.h"
#include "ui/main/ArtefactsHelper.h"
#include "support/MouseClicks.h"
#include "support/ScriptedDialogs.h"
#include "support/StoredLogsFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Every item in both the tree and the list carries its key in column 0 under Qt::UserRole. The
// tests compare these keys rather than display texts, since several nodes can show the same text.
QString keyOf(const QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toString(); }

// Gives the list's top-level keys in display order, or an empty list when nothing is listed.
QStringList listKeys(const LogNavigator &nav) {
    QStringList keys;
    for (int i = 0; i < nav.lvwLog()->topLevelItemCount(); ++i)
        keys << keyOf(nav.lvwLog()->topLevelItem(i));
    return keys;
}

QStringList listTexts(const LogNavigator &nav) {
    QStringList texts;
    for (int i = 0; i < nav.lvwLog()->topLevelItemCount(); ++i)
        texts << nav.lvwLog()->topLevelItem(i)->text(0);
    return texts;
}

// Visits in preorder: a node before its children, and children in index order. This lets a caller
// compare the order of visits with the tree's own order.
void forEachNode(QTreeWidgetItem *node, const std::function<void(QTreeWidgetItem *)> &visit) {
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        forEachNode(node->child(i), visit);
}

// The texts from below the root down to the node, joined by " | ".
QString pathOf(const QTreeWidgetItem *node) {
    // The loop stops at the root because the root has no parent, so the root's text never appears
    // and the root itself yields an empty string. A month node under serial SN-0001 gives "SN-0001
    // | 01/24".
    QStringList texts;
    for (; node && node->parent(); node = node->parent())
        texts.prepend(node->text(0));
    return texts.join(QStringLiteral(" | "));
}

// visualItemRect is in viewport coordinates, which is what a click on the viewport needs. The rect
// is empty for an item hidden under a collapsed parent, so only visible items can be clicked this
// way.
QPoint centreOf(QTreeWidget *view, QTreeWidgetItem *item) { return view->visualItemRect(item).center(); }

// The keys a key-carrying signal of the navigator sent, in order.
template <typename Signal>
std::shared_ptr<QStringList> recordKeys(LogNavigator &nav, Signal signal) {
    // The list is shared between the test and the lambda's copy, so it lives as long as the
    // connection does, even after the test's own pointer is gone.
    auto keys = std::make_shared<QStringList>();
    QObject::connect(&nav, signal, [keys](const QString &key) { *keys << key; });
    return keys;
}

// Hosts the tree and the list side by side in a shown widget, so item rects and mouse events have
// real geometry.
class Navigator : public testing::Test {
protected:
    void SetUp() override {
        // Settings, the dirty flag, the selection and service mode are shared program state. Each
        // is reset here so no test starts from another's leftovers.
        Settings() = ProgramSettings();
        // Without a dirty flag BuildLogTree keeps the tree it has, as
        // GroupingBoxesRebuildOnlyWhenTheyChange shows, so the first build of each test is forced.
        TreeDirty = true;
        SelectedLogType = SelectedSeqNo = 0;
        ServiceMode = false;
        page.resize(900, 500);
        auto *layout = new QHBoxLayout(&page);
        layout->addWidget(nav.tvwLog(), 1);
        layout->addWidget(nav.lvwLog(), 2);
        page.show();
    }
    void TearDown() override {
        ServiceMode = false;
        Settings() = ProgramSettings();
    }

    // The three flags are, in order, grouping by serial number, by station and by user. Marking
    // the tree dirty makes the following build really rebuild.
    void group(bool serial, bool station, bool user) {
        Settings().DataSelect = {serial, station, user};
        TreeDirty = true;
        nav.BuildLogTree();
    }
    // The Data page's summary pane beside the navigator, wired as the main window wires it: what
    // the window shows for the navigator's summaries.
    FlexGrid &summaryPane() {
        // The pane is built once, on the first call; later calls return the same grid. The page is
        // widened so the grid gets room, and activate() applies the new geometry now rather than
        // at the next event loop pass.
        if (!data) {
            vfgLog = new FlexGrid(&page);
            cmdDetail = new QPushButton(&page);
            cmdLogInst = new QPushButton(&page);
            static_cast<QHBoxLayout *>(page.layout())->addWidget(vfgLog, 2);
            vfgLog->show();
            page.resize(1300, 500);
            page.layout()->activate();
            // DataPage holds references to the navigator and to widgets owned by the page. Because
            // `data` is declared last it is destroyed first, before `nav` and `page`.
            data = std::make_unique<DataPage>(nav, *vfgLog, *cmdDetail, *cmdLogInst);
            QObject::connect(&nav, &LogNavigator::ShowLogSummary, data.get(), &DataPage::ShowLogSummary);
            QObject::connect(&nav, &LogNavigator::NoLogListed, data.get(), &DataPage::ShowFolderSummary);
        }
        return *vfgLog;
    }
    QTreeWidgetItem *root() const { return nav.tvwLog()->topLevelItem(0); }
    QTreeWidgetItem *node(const QString &key) const {
        // An absent key records a non-fatal failure naming the key and returns null.
        QTreeWidgetItem *found = nav.nodeOf(key);
        EXPECT_TRUE(found) << key.toStdString();
        return found;
    }

    // Log_Head rows written directly, for shapes the instruments cannot produce.
    static void insertHeads(const QList<QVariantList> &rows) {
        // All rows go in through one transaction and commit together.
        CreateLogDatabase(LogDatabasePath());
        Database db = OpenLogDatabase(false);
        Database::Transaction transaction(db);
        for (const QVariantList &row : rows)
            db.exec(QStringLiteral("INSERT INTO Log_Head (SeqNo,Types,SerialNo,StationID,UserID,FolderID,Names,Dates) "
                                   "VALUES (?,?,?,?,?,?,?,?)"),
                    row);
        transaction.commit();
    }
    // The values come in the INSERT's column order. A null QVariant stores SQL NULL. Dates is
    // fixed so that only the columns under test vary.
    static QVariantList head(int seqNo, int types, const QVariant &serial, const QVariant &station,
                             const QVariant &user, const QVariant &folder, const QString &name = QStringLiteral("log")) {
        return {seqNo, types, serial, station, user, folder, name, QStringLiteral("2024-05-06 07:08:09")};
    }

    QWidget page;
    LogNavigator nav;
    // These four stay null until summaryPane() is first called.
    FlexGrid *vfgLog = nullptr;
    QPushButton *cmdDetail = nullptr;
    QPushButton *cmdLogInst = nullptr;
    std::unique_ptr<DataPage> data;
};

// For each grouping: every type folder of the tree lists exactly the fixture's logs of its path,
// month folders are left without type folders only where all their logs are power events, keys
// are unique and only the root is expanded.
TEST_F(Navigator, TreeShapesForEveryGroupingListTheirOwnLogs) {
    InstallStoredLogs();
    // The 16 runs cover each service mode with each bit pattern: bit 0 groups by serial, bit 1 by
    // station, bit 2 by user. For example, boxes 5 groups by serial and user.
    for (bool service : {false, true})
        for (int boxes = 0; boxes < 8; ++boxes) {
            const bool ticked[3] = {bool(boxes & 1), bool(boxes & 2), bool(boxes & 4)};
            ServiceMode = service;
            group(ticked[0], ticked[1], ticked[2]);
            SCOPED_TRACE(testing::Message() << "boxes " << boxes << " service " << service);

            // The expected tree is built from the fixture alone. Each type folder's path is the
            // ticked identity parts, then the month folder, then the kind's text, joined as pathOf
            // joins them.
            QMap<QString, int> expected;
            QSet<QString> monthsWithKinds, allMonths;
            for (const StoredLog &log : StoredLogs()) {
                const StoredIdentity &id = StoredInstruments()[log.instrument];
                QStringList path;
                if (ticked[0]) path << id.serial;
                if (ticked[1]) path << id.station;
                if (ticked[2]) path << id.user;
                path << log.folder;
                allMonths.insert(path.join(QStringLiteral(" | ")));
                // Logs of types 7 are counted toward their month but not toward any kind outside
                // service mode. A month holding only such logs is therefore expected to have no
                // children.
                if (log.types == 7 && !service)
                    continue;
                monthsWithKinds.insert(path.join(QStringLiteral(" | ")));
                const LogKind *kind = KindOfTypes(log.types);
                expected[(path << LoadMessage(kind->textMessage)).join(QStringLiteral(" | "))] += 1;
            }

            QMap<QString, int> listed;
            QSet<QString> keys, emptyMonths;
            int nodes = 0;
            forEachNode(root(), [&](QTreeWidgetItem *n) {
                ++nodes;
                keys.insert(keyOf(n));
                // After a build only the root is expanded.
                EXPECT_EQ(n->isExpanded(), n == root()) << pathOf(n).toStdString();
                const QString letter = KeyLastWord(keyOf(n));
                if (letter == QLatin1String("M") && n->childCount() == 0)
                    emptyMonths.insert(pathOf(n));
                // Filling the list from inside the traversal only changes the list view, so the
                // tree being walked stays intact.
                if (IsTypeLetter(letter)) {
                    nav.FillLogList(keyOf(n));
                    listed[pathOf(n)] = nav.lvwLog()->topLevelItemCount();
                }
            });
            EXPECT_EQ(listed, expected);
            EXPECT_EQ(emptyMonths, allMonths - monthsWithKinds);
            // The set of keys has as many entries as there are nodes only if no two nodes share a
            // key.
            EXPECT_EQ(keys.size(), nodes);
        }
}

TEST_F(Navigator, KindsOfAFolderKeepTheirOrderAndPowerEventsNeedServiceMode) {
    InstallStoredLogs();
    ServiceMode = true;
    group(true, false, false);
    const QStringList order{"Calibration History", "Alarm Events", "Trouble Events", "Power Events"};
    // The month key is the serial followed directly by the folder text "-----", with no separator,
    // and then the letter.
    QTreeWidgetItem *events = node(QStringLiteral("SN-0001----- M"));
    ASSERT_EQ(events->childCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(events->child(i)->text(0), order[i]);
    // With service mode on, the fourth kind appears last and its key ends in "R".
    EXPECT_EQ(keyOf(events->child(3)), QStringLiteral("SN-0001----- R"));
}

// The key rules and the conditions they give, on the example of a serial AB12, user U7 and
// folder 05/06 grouped by serial number and user.
TEST_F(Navigator, KeysAndFiltersFollowTheTree) {
    // The second serial contains a space. Its keys such as "AB 12 S" still end in their letter
    // after the last space.
    insertHeads({head(1, 2, "AB12", "ST", "U7", "05/06"), head(2, 1, "AB 12", "ST", "U7", "05/06")});
    group(true, false, true);
    for (const char *key : {"AB12 S", "AB12U7 U", "AB12U705/06 M", "AB12U705/06 A", "AB 12 S", "AB 12U705/06 I"})
        node(QString::fromLatin1(key));
    EXPECT_EQ(node("AB12U705/06 A")->text(0), QStringLiteral("Alarm Trend"));
    EXPECT_EQ(root()->text(0), QStringLiteral("TREVANTIS Data"));

    // The root key and an unknown key give no condition and no values. A type folder's condition
    // names the type first, then the folder, the user and the serial, which is the reverse of the
    // tree's levels. Its values bind to the placeholders in that same order.
    struct Case {
        const char *key;
        QString condition;
        QVariantList values;
    } cases[] = {
        {"0 #", "", {}},
        {"AB12 S", "SerialNo=?", {"AB12"}},
        {"AB12U705/06 A", "Types=? And FolderID=? And UserID=? And SerialNo=?", {2, "05/06", "U7", "AB12"}},
        {"no such node M", "", {}},
    };
    for (const Case &c : cases) {
        const LogFilter filter = nav.KeyToWhereClause(QString::fromLatin1(c.key));
        EXPECT_EQ(filter.condition, c.condition) << c.key;
        EXPECT_EQ(filter.values, c.values) << c.key;
    }

    group(false, false, false);
    // With no grouping, a month key filters on the folder alone.
    EXPECT_EQ(nav.KeyToWhereClause(QStringLiteral("05/06 M")).condition, QStringLiteral("FolderID=?"));
}

TEST_F(Navigator, CollidingPathsKeepTheirOwnKeysAndLogs) {
    // "A1"+"2" and "A"+"12" both read "A12" when joined. The keys and listings must still tell the
    // two paths apart.
    insertHeads({head(1, 1, "A1", "2", "U", "01/24", "first"), head(2, 1, "A", "12", "U", "01/24", "second")});
    group(true, true, false);
    QTreeWidgetItem *a1 = node("A1 S");
    QTreeWidgetItem *a = node("A S");
    ASSERT_EQ(a1->childCount(), 1);
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_NE(keyOf(a1->child(0)), keyOf(a->child(0)));
    EXPECT_EQ(KeyLastWord(keyOf(a->child(0))), QStringLiteral("T"));
    const auto listedUnder = [&](QTreeWidgetItem *serial) {
        // The chain of first children goes from the serial to the station, to the month, to the
        // interval-trend folder.
        nav.FillLogList(keyOf(serial->child(0)->child(0)->child(0)));  // station, month, interval trends
        return listTexts(nav);
    };
    EXPECT_EQ(listedUnder(a1), QStringList{"first"});
    EXPECT_EQ(listedUnder(a), QStringList{"second"});
}

// Identities with quotes are values, not SQL: each lists only its own logs.
TEST_F(Navigator, QuotedIdentitiesListOnlyTheirOwnLogs) {
    // Every quote in these user IDs has to reach the query as part of a bound value. The third
    // user checks that nothing else matches.
    insertHeads({head(1, 5, "SN1", "ST", "O'HARA", "-----", "hara"), head(2, 5, "SN1", "ST", "'Or'a'='a", "-----", "tricky"),
                 head(3, 5, "SN1", "ST", "OTHER", "-----", "other")});
    group(false, false, true);
    for (const auto &[user, name] : {std::pair{"O'HARA", "hara"}, std::pair{"'Or'a'='a", "tricky"}}) {
        // The key is the user followed directly by the folder and then " E", the letter of types
        // 5.
        nav.FillLogList(QString::fromLatin1(user) + QStringLiteral("----- E"));
        EXPECT_EQ(listTexts(nav), QStringList{QString::fromLatin1(name)}) << user;
    }
}

TEST_F(Navigator, NullAndBlankValuesShareTheStarFolderAndStayReachable) {
    // NULL, empty, blank and "*" identities and folders all land in one "*" folder. The root
    // therefore has just two children: that folder and SN.
    insertHeads({head(1, 1, QVariant(), "ST", "U", QVariant(), "a"), head(2, 1, "", "ST", "U", "", "b"),
                 head(3, 1, "  ", "ST", "U", "  ", "c"), head(4, 1, "*", "ST", "U", "*", "d"),
                 head(5, 1, "SN", "ST", "U", "01/24", "e")});
    group(true, false, false);
    ASSERT_EQ(root()->childCount(), 2);
    QTreeWidgetItem *star = node("* S");
    EXPECT_EQ(star->text(0), QStringLiteral("*"));
    ASSERT_EQ(star->childCount(), 1);
    EXPECT_EQ(star->child(0)->text(0), QStringLiteral("*"));
    // The key is the star serial, then the star folder, then the interval-trend letter. It must
    // list all four logs.
    nav.FillLogList(QStringLiteral("** I"));
    EXPECT_EQ(listTexts(nav), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(Navigator, NumbersAndCountsBeyondSixteenBits) {
    CreateLogDatabase(LogDatabasePath());
    {
        Database db = OpenLogDatabase(false);
        Database::Transaction transaction(db);
        {
            // The statement is scoped so it finishes before the commit.
            Database::Statement insert = db.prepare(QStringLiteral(
                "INSERT INTO Log_Head (SeqNo,Types,SerialNo,StationID,UserID,FolderID,Names) "
                "VALUES (?,2,'SN','ST','U','02/24',?)"));
            // 33000 rows and sequence numbers up to 73000 exceed both signed and unsigned 16-bit
            // ranges. The names are zero-padded to five digits so that text order matches number
            // order, which puts seqNo 40001 first and 73000 last.
            for (int n = 1; n <= 33000; ++n)
                insert.exec({n + 40000, QStringLiteral("L%1").arg(n, 5, 10, QLatin1Char('0'))});
        }
        transaction.commit();
    }
    group(false, false, false);
    // Clicking a type folder lists its logs and selects the first one. This sets the global log
    // type and sequence number.
    nav.tvwLogNodeClick(node("02/24 A"));
    EXPECT_EQ(nav.lvwLog()->topLevelItemCount(), 33000);
    EXPECT_EQ(keyOf(nav.lvwLog()->topLevelItem(0)), QStringLiteral("40001 K"));
    EXPECT_EQ(SelectedLogType, 2);
    EXPECT_EQ(SelectedSeqNo, 40001);
    // Item 32999 is the last row; clicking it must select seqNo 73000 without truncation.
    nav.lvwLogItemClick(nav.lvwLog()->topLevelItem(32999));
    EXPECT_EQ(SelectedSeqNo, 73000);
}

TEST_F(Navigator, ListsOfFoldersAndOfLogs) {
    // The rows are inserted as 7, 3, 9, so the a, b, c order of the listing cannot come from
    // insertion order.
    insertHeads({head(7, 1, "SN", "ST", "U", "03/24", "b"), head(3, 1, "SN", "ST", "U", "03/24", "a"),
                 head(9, 1, "SN", "ST", "U", "03/24", "c"), head(4, 6, "SN", "ST", "U", "03/24", "t")});
    group(true, false, false);

    // The root lists one row per serial folder under the header "Serial No.".
    nav.FillLogList(kRootKey);
    EXPECT_EQ(nav.lvwLog()->headerItem()->text(0), QStringLiteral("Serial No."));
    EXPECT_EQ(listKeys(nav), QStringList{"SN S"});

    nav.FillLogList(QStringLiteral("SN S"));
    EXPECT_EQ(nav.lvwLog()->headerItem()->text(0), QStringLiteral("(MM/YY)"));
    nav.FillLogList(QStringLiteral("SN03/24 M"));
    EXPECT_EQ(nav.lvwLog()->headerItem()->text(0), QStringLiteral("Folder"));
    // A month lists its type folders with an empty second column, and the list is not marked as
    // sorted.
    EXPECT_EQ(listTexts(nav), (QStringList{"Interval Trend", "Trouble Events"}));
    EXPECT_EQ(nav.lvwLog()->topLevelItem(1)->text(1), QString());
    EXPECT_FALSE(nav.listSorted());

    nav.FillLogList(QStringLiteral("SN03/24 I"));
    // A log list has five columns: name, serial, station, user and date/time. The first log
    // becomes current.
    EXPECT_EQ(nav.lvwLog()->columnCount(), 5);
    EXPECT_EQ(nav.lvwLog()->headerItem()->text(4), QStringLiteral("Date/Time"));
    EXPECT_EQ(listTexts(nav), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(listKeys(nav), (QStringList{"3 G", "7 G", "9 G"}));
    EXPECT_EQ(nav.lvwLog()->currentItem(), nav.lvwLog()->topLevelItem(0));
    const QTreeWidgetItem *a = nav.lvwLog()->topLevelItem(0);
    EXPECT_EQ((QStringList{a->text(1), a->text(2), a->text(3)}), (QStringList{"SN", "ST", "U"}));
    EXPECT_FALSE(a->text(4).isEmpty());
    // Filling with a log key is a no-op, so the list of the log's folder stays as it was.
    nav.FillLogList(QStringLiteral("3 G"));
    EXPECT_EQ(listKeys(nav), (QStringList{"3 G", "7 G", "9 G"})) << "a log key leaves the list as it is";

    // The column heads toggle the order of the names, whichever head is clicked.
    nav.FillLogList(QStringLiteral("SN03/24 M"));
    QHeaderView *heads = nav.lvwLog()->header();
    const QStringList orders[] = {{"Interval Trend", "Trouble Events"}, {"Trouble Events", "Interval Trend"},
                                  {"Interval Trend", "Trouble Events"}};
    for (const QStringList &order : orders) {
        // Clicking any section toggles the order. The first click gives ascending order, which
        // matches the unsorted start, the second click reverses it, and the third restores it.
        ClickAt(heads->viewport(), QPoint(heads->sectionPosition(1) + 5, heads->height() / 2), Qt::LeftButton);
        EXPECT_EQ(listTexts(nav), order);
    }

    // A type folder whose logs are gone lists nothing, shows the folder placeholder with Detail
    // disabled and keeps the selection.
    const FlexGrid &grid = summaryPane();
    // Showing the log first gives the grid five columns, so the check that follows can see it fall
    // back to the two-column folder summary.
    data->ShowLogSummary(QStringLiteral("3 G"));
    ASSERT_EQ(grid.Cols(), 5);
    // Once the interval-trend logs are deleted, their folder lists nothing. The NoLogListed signal
    // then drives DataPage to the folder placeholder, while the earlier selection of type 1, seqNo
    // 3 stays.
    OpenLogDatabase(false).exec(QStringLiteral("DELETE FROM Log_Head WHERE Types=1"));
    nav.FillLogList(QStringLiteral("SN03/24 I"));
    EXPECT_EQ(nav.lvwLog()->topLevelItemCount(), 0);
    EXPECT_EQ(GridTexts(grid), (QList<QStringList>{{"Property", "Value"}, {"Type", "Folder"}}));
    EXPECT_FALSE(cmdDetail->isEnabled());
    EXPECT_EQ(SelectedLogType, 1);
    EXPECT_EQ(SelectedSeqNo, 3);
}

TEST_F(Navigator, ClicksSelectSummariseAndOpen) {
    InstallStoredLogs();
    group(true, false, false);
    const FlexGrid &grid = summaryPane();
    auto summaries = recordKeys(nav, &LogNavigator::ShowLogSummary);
    int details = 0;
    QObject::connect(&nav, &LogNavigator::DetailRequested, [&] { ++details; });
    QTreeWidget *tree = nav.tvwLog();
    QTreeWidget *list = nav.lvwLog();

    // A left click on a serial folder summarises its first child, a folder: no log selected.
    Settings().ShowConverted = true;
    QTreeWidgetItem *serial = node("SN-0001 S");
    ClickAt(tree->viewport(), centreOf(tree, serial), Qt::LeftButton);
    EXPECT_FALSE(Settings().ShowConverted);
    EXPECT_EQ(nav.CurrentKey(), QStringLiteral("SN-0001 S"));
    // A serial folder's summary is that of its first child, the "-----" month, which is a folder,
    // so no log is selected.
    EXPECT_EQ(*summaries, QStringList{"SN-0001----- M"});
    EXPECT_EQ(SelectedLogType, 0);

    // Double-clicking the month folder item opens it and expands the serial folder.
    QTreeWidgetItem *month = list->topLevelItem(1);
    ASSERT_EQ(keyOf(month), QStringLiteral("SN-000101/24 M"));
    // The last argument makes this a double click. It fills the list with the month's kinds and
    // expands the serial without moving the tree's current item.
    ClickAt(list->viewport(), centreOf(list, month), Qt::LeftButton, true);
    EXPECT_TRUE(serial->isExpanded());
    EXPECT_EQ(listKeys(nav), QStringList{"SN-000101/24 I"});
    EXPECT_EQ(tree->currentItem(), serial) << "the tree's selection stays";
    EXPECT_EQ(*summaries, (QStringList{"SN-0001----- M", "SN-000101/24 M", "SN-000101/24 I"}));
    EXPECT_EQ(GridTexts(grid), (QList<QStringList>{{"Property", "Value"}, {"Type", "Folder"}}));
    summaries->clear();

    // Double-clicking the interval-trend folder item lists its log; clicking the log selects it
    // and a double click opens it.
    ClickAt(list->viewport(), centreOf(list, list->topLevelItem(0)), Qt::LeftButton, true);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QString logKey = keyOf(list->topLevelItem(0));
    EXPECT_EQ(*summaries, (QStringList{"SN-000101/24 I", logKey}));
    // In the log summary, grid row 1 holds the name and row 3 the serial.
    EXPECT_EQ(grid.TextMatrix(1, 1), list->topLevelItem(0)->text(0)) << "the log's name";
    EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("SN-0001"));
    EXPECT_TRUE(cmdDetail->isEnabled());
    SaveArtefact(&page, QStringLiteral("navigator-logs"));
    // Double-clicking the log selects it, sends one DetailRequested and repeats its summary.
    ClickAt(list->viewport(), centreOf(list, list->topLevelItem(0)), Qt::LeftButton, true);
    EXPECT_EQ(SelectedLogType, 1);
    EXPECT_EQ(SelectedSeqNo, KeyLeadingNumber(logKey));
    EXPECT_EQ(details, 1);
    EXPECT_EQ(*summaries, (QStringList{"SN-000101/24 I", logKey, logKey}));

    // A right click on a tree node selects and lists it for the Delete command, without a summary.
    summaries->clear();
    // A right click lists the node's children and records the node as the delete menu's tag, but
    // sends no summary.
    QTreeWidgetItem *other = node("SN0003 S");
    ClickAt(tree->viewport(), centreOf(tree, other), Qt::RightButton);
    EXPECT_EQ(tree->currentItem(), other);
    EXPECT_EQ(nav.mnuDeleteTag(), QStringLiteral("SN0003 S"));
    EXPECT_TRUE(summaries->isEmpty());
    EXPECT_EQ(list->topLevelItemCount(), other->childCount());
    EXPECT_TRUE(nav.mnuDeletes()->isVisible());
    auto deletes = recordKeys(nav, &LogNavigator::DeleteRequested);
    // The Delete action is found by object name and triggered directly; the menu is then hidden so
    // it does not stay open for later events.
    nav.mnuDeletes()->findChild<QAction *>(QStringLiteral("mnuDelete"))->trigger();
    nav.mnuDeletes()->hide();
    EXPECT_EQ(*deletes, QStringList{"SN0003 S"});

    // A press on empty space changes nothing.
    ClickAt(tree->viewport(), QPoint(tree->viewport()->width() - 2, tree->viewport()->height() - 2), Qt::LeftButton);
    // The current key is still the log key from the earlier double click: the right click did not
    // change it.
    EXPECT_EQ(nav.CurrentKey(), logKey);
    EXPECT_EQ(tree->currentItem(), other);
    EXPECT_TRUE(other->isSelected());

    SaveArtefact(&page, QStringLiteral("navigator"));
}

// A double click on a folder item lists the folder and summarises its first item; the release
// that ends the double click clicks nothing of the new listing under the pointer.
TEST_F(Navigator, DoubleClickedFolderSummarisesItsFirstItemOnly) {
    InstallStoredLogs();
    group(false, false, false);
    auto summaries = recordKeys(nav, &LogNavigator::ShowLogSummary);
    QTreeWidget *list = nav.lvwLog();
    // A left click on the root lists the month folders, with "-----" first.
    ClickAt(nav.tvwLog()->viewport(), centreOf(nav.tvwLog(), root()), Qt::LeftButton);
    ASSERT_EQ(keyOf(list->topLevelItem(0)), QStringLiteral("----- M"));
    summaries->clear();

    // The month's first kind is summarised after the month itself, and only that kind.
    ClickAt(list->viewport(), centreOf(list, list->topLevelItem(0)), Qt::LeftButton, true);
    EXPECT_EQ(listKeys(nav), (QStringList{"----- D", "----- E", "----- B"}));
    EXPECT_EQ(*summaries, (QStringList{"----- M", "----- D"}));
    summaries->clear();

    // The alarm-events item is the second: its listing has a second log under the pointer.
    ClickAt(list->viewport(), centreOf(list, list->topLevelItem(1)), Qt::LeftButton, true);
    const QStringList logs = listKeys(nav);
    ASSERT_EQ(logs.size(), 2);
    // Only the folder and its first log are summarised; the release did not click the second row,
    // so neither the list's selection nor the global selection moved.
    EXPECT_EQ(*summaries, (QStringList{"----- E", logs[0]}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem *>{list->topLevelItem(0)});
    EXPECT_EQ(SelectedSeqNo, 0) << "no click selected a log";
    EXPECT_EQ(nav.CurrentKey(), QStringLiteral("----- E"));
}

TEST_F(Navigator, ClickingATypeFolderSelectsItsFirstLog) {
    // The logs are inserted as seqNo 12 then 11, so the first log listed is 11, named "y".
    insertHeads({head(12, 2, "SN", "ST", "U", "03/24", "z"), head(11, 2, "SN", "ST", "U", "03/24", "y")});
    group(false, false, false);
    nav.tvwLogNodeClick(node("03/24 A"));
    EXPECT_EQ(SelectedLogType, 2);
    EXPECT_EQ(SelectedSeqNo, 11);
}

// A key press followed by a release moves the current item down to SN2. The list then shows SN2's
// month, as a node click would.
TEST_F(Navigator, ArrowKeysInTheTreeActAsNodeClicks) {
    insertHeads({head(5, 1, "SN1", "ST", "U", "01/24", "x"), head(6, 1, "SN2", "ST", "U", "01/24", "y")});
    group(true, false, false);
    nav.tvwLog()->setCurrentItem(node("SN1 S"));
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(nav.tvwLog(), &key);
    }
    EXPECT_EQ(nav.tvwLog()->currentItem(), node("SN2 S"));
    EXPECT_EQ(listKeys(nav), QStringList{"SN201/24 M"});
}

TEST_F(Navigator, GroupingBoxesRebuildOnlyWhenTheyChange) {
    InstallStoredLogs();
    group(true, false, false);
    QTreeWidgetItem *first = root()->child(0);
    // With the dirty flag cleared, BuildLogTree keeps the existing items; the pointer comparison
    // shows the child is the same object.
    TreeDirty = false;
    nav.BuildLogTree();
    EXPECT_EQ(root()->child(0), first) << "nothing changed: no rebuild";

    // chkLogClick takes a box index and its new state. Ticking station and clearing serial
    // regroups by station alone. The rebuild clears the dirty flag, makes the root current and
    // lists the root's station folders, whose keys end in "T".
    nav.chkLogClick(1, true);
    nav.chkLogClick(0, false);
    EXPECT_FALSE(TreeDirty);
    EXPECT_EQ(Settings().DataSelect, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(nav.tvwLog()->currentItem(), root());
    EXPECT_EQ(KeyLastWord(keyOf(root()->child(0))), QStringLiteral("T"));
    EXPECT_EQ(listKeys(nav).size(), root()->childCount());
}

// A handler reached from a slot of the navigator's own signal is ignored, so a build or a fill
// never runs inside another.
TEST_F(Navigator, BusyNavigatorIgnoresNestedHandlers) {
    InstallStoredLogs();
    group(true, false, false);
    int nested = 0;
    // Runs inside tvwLogNodeClick while the navigator is busy. The nested box click only stores
    // the setting and marks the tree dirty, and the nested fill is dropped, so the list keeps the
    // serial's listing.
    QObject::connect(&nav, &LogNavigator::ShowLogSummary, [&] {
        ++nested;
        EXPECT_TRUE(nav.busy());
        nav.chkLogClick(2, true);
        nav.FillLogList(kRootKey);
    });
    nav.tvwLogNodeClick(node("SN0003 S"));
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(TreeDirty) << "the nested click left its rebuild for later";
    EXPECT_TRUE(Settings().DataSelect[2]);
    EXPECT_EQ(listKeys(nav).first(), QStringLiteral("SN0003----- M"));
    EXPECT_FALSE(nav.busy());
}

// The two groupings most used read their grouped rows from an index in the order of the tree's
// levels, never from the heads themselves; the root and the folders show their own icons.
TEST_F(Navigator, TheGroupedQueryWalksAnIndexInOrder) {
    InstallStoredLogs();
    {
        // This part needs only the database and the settings, not a built tree.
        Database db = OpenLogDatabase(false);
        for (bool all : {false, true}) {
            Settings().DataSelect = {true, all, all};
            QString plan;
            // SQLite's EXPLAIN QUERY PLAN yields rows with a "detail" column. A "USE TEMP B-TREE"
            // step would mean rows were sorted apart from the index.
            for (const DatabaseRow &step : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + LogTreeQuery()))
                plan += step.value("detail").toString() + "; ";
            EXPECT_TRUE(plan.contains(all ? "COVERING INDEX Log_Head_TreeByIdentity" : "COVERING INDEX Log_Head_TreeBySerial"))
                << plan.toStdString();
            EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
        }
    }
    group(true, false, false);
    // Cache keys compare icon identity. The root's differs, while the serial and month folders
    // share one.
    const qint64 rootIcon = root()->icon(0).cacheKey();
    const qint64 folderIcon = root()->child(0)->icon(0).cacheKey();
    EXPECT_FALSE(root()->icon(0).isNull());
    EXPECT_FALSE(root()->child(0)->icon(0).isNull());
    EXPECT_NE(rootIcon, folderIcon);
    EXPECT_EQ(root()->child(0)->child(0)->icon(0).cacheKey(), folderIcon);
}

// Each kind of stored log shows its own image in the list, the same for every log of that kind,
// and none of them is a folder's.
TEST_F(Navigator, EachKindOfLogShowsItsOwnImage) {
    QList<QVariantList> heads;
    int seqNo = 1;
    for (const LogKind &kind : kLogKinds)
        for (const char *name : {"a", "b"})
            heads << head(seqNo++, kind.types, "SN", "ST", "U", "03/24", QString::fromLatin1(name));
    insertHeads(heads);
    // Service mode makes every kind's folder appear, including the one shown only in service mode.
    ServiceMode = true;
    group(true, false, false);
    // The icon is rendered at 16 pixels, so pictures are compared by pixels rather than by icon
    // identity.
    const auto picture = [](const QTreeWidgetItem *item) { return item->icon(0).pixmap(16).toImage(); };

    QList<QImage> kindPictures;
    for (const LogKind &kind : kLogKinds) {
        SCOPED_TRACE(kind.typeLetter.toLatin1());
        nav.FillLogList(QStringLiteral("SN03/24 ") + kind.typeLetter);
        ASSERT_EQ(nav.lvwLog()->topLevelItemCount(), 2);
        const QImage first = picture(nav.lvwLog()->topLevelItem(0));
        EXPECT_FALSE(first.isNull());
        EXPECT_EQ(picture(nav.lvwLog()->topLevelItem(1)), first);
        // Each kind's picture must differ from those of all kinds before it.
        EXPECT_FALSE(kindPictures.contains(first)) << "a picture another kind already shows";
        kindPictures << first;
        SaveArtefact(&page, QStringLiteral("data-list-%1").arg(kind.typeLetter));
    }
    nav.FillLogList(QStringLiteral("SN03/24 M"));
    ASSERT_EQ(nav.lvwLog()->topLevelItemCount(), 6);
    // The month list's first row is a type folder, and its picture must match no log's picture.
    EXPECT_FALSE(kindPictures.contains(picture(nav.lvwLog()->topLevelItem(0)))) << "a log's picture on a folder";
}

// A file that stops being readable between two builds leaves the tree and its keys as they were.
TEST_F(Navigator, AnUnreadableDatabaseKeepsTheTreeBuiltBefore) {
    InstallStoredLogs();
    group(true, false, false);
    const int folders = root()->childCount();
    // Replacing the file with 4096 'x' bytes leaves a file that exists but cannot be read as a
    // database.
    QFile::remove(LogDatabasePath());
    QFile file(LogDatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    TreeDirty = true;
    // The failed build throws, leaves the tree dirty so a later build retries, and keeps the old
    // root, children and key lookups.
    EXPECT_THROW(nav.BuildLogTree(), DatabaseError);
    EXPECT_TRUE(TreeDirty);
    ASSERT_EQ(nav.tvwLog()->topLevelItemCount(), 1);
    EXPECT_EQ(root()->childCount(), folders);
    EXPECT_EQ(nav.nodeOf(QStringLiteral("SN0003 S")), node("SN0003 S"));
}

TEST_F(Navigator, AMissingDatabaseIsReportedAndKeepsTheTree) {
    // Nothing has been installed, so the first build throws and leaves no tree.
    EXPECT_THROW(nav.BuildLogTree(), DatabaseError);
    EXPECT_TRUE(TreeDirty);
    ScriptedDialogs dialogs;
    dialogs.answer(MsgResult::OK);
    // A box click catches the error and reports it in one critical message; the scripted dialog
    // answers OK. The tree stays empty.
    nav.chkLogClick(0, true);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(nav.tvwLog()->topLevelItemCount(), 0);
    // Filling a list reaches the database directly and throws.
    EXPECT_THROW(nav.FillLogList(QStringLiteral("01/24 I")), DatabaseError);
}

}  // namespace
