// The Data page's summary pane and Delete command over the stored-logs fixture, with the shapes
// its instruments cannot produce written into the same database: the summary grid read back
// (texts, spans, colours, alignment), the selection it records, and deletes answered through the
// dialog seam.
#include "ui/views/DataPage.h"

#include "core/DateText.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "platform/FlexGrid.h"
#include "support/GridTexts.h"
#include "support/MouseClicks.h"
#include "support/ScriptedDialogs.h"
#include "support/StoredLogsFixture.h"
#include "support/TestSupport.h"
#include "ui/views/LogNavigator.h"
#include "ui/main/ArtefactsHelper.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The text the summaries show in a cell that has no value: a disabled gas, a blank channel, a Null
// or status reading, or a trend with no alarm point.
const QString kDash = QStringLiteral("-----");

// The form written into every inserted Dates column; it keeps whole seconds, so the times the page
// reads back match the expected texts exactly.
QString iso(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Expected texts go through the same OLE-date conversion and formatter as the page, so the
// comparisons do not depend on how the formatter lays out a date.
QString generalDate(const QDateTime &when) { return GeneralDateText(OleDateFromDateTime(when)); }
// The shorter form the interval summary uses for the times of maxima and minima.
QString monthDayTime(const QDateTime &when) { return MonthDayTimeText(OleDateFromDateTime(when)); }

// Rows written straight into the program folder's database, in one transaction; the SeqNo of the
// first.
int32_t Insert(const QString &table, const QList<QVariantMap> &rows) {
    // Rows go into the program folder's database, the same one the page and navigator read, so
    // inserted rows appear beside the stored logs.
    Database db = OpenLogDatabase(false);
    // Every row of one call is written under one transaction, committed only after the last
    // insert.
    Database::Transaction transaction(db);
    // Keys are numbered on from nextSeqNo, one per row in list order: with 40 and three rows the
    // keys are 40, 41 and 42, and 40 is returned.
    const int32_t first = db.nextSeqNo(table);
    int32_t seqNo = first;
    for (const QVariantMap &row : rows) {
        // SeqNo comes first, then each key of the map in QVariantMap's sorted key order; the
        // values list is built in the same order, so every name keeps its value.
        QStringList names{QStringLiteral("SeqNo")};
        QVariantList values{seqNo++};
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            names << it.key();
            values << it.value();
        }
        // Table and column names are spliced into the text, while every value is bound through one
        // placeholder each.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), Placeholders(values.size())),
                values);
    }
    transaction.commit();
    return first;
}
// The one-row form, used where a single head or event is enough.
int32_t Insert(const QString &table, const QVariantMap &row) { return Insert(table, QList<QVariantMap>{row}); }

// Reads the first column of each row as a number; the query decides which rows and in what order.
QList<qlonglong> SeqNosOf(Database &db, const QString &query) {
    QList<qlonglong> seqNos;
    for (const DatabaseRow &row : db.query(query))
        seqNos << row.values().front().toLongLong();
    return seqNos;
}

// Every stored row's SeqNo, table by table.
QMap<QString, QList<qlonglong>> StoredRows() {
    // A snapshot of the whole database by key, compared before and after a delete to prove exactly
    // which rows went.
    QMap<QString, QList<qlonglong>> rows;
    Database db = OpenLogDatabase(false);
    // Every detail table plus the heads and the latest-calibration table; ordering by SeqNo makes
    // two snapshots equal only when the same rows remain.
    for (const QString &table : AllDetailTables() + QStringList{"Log_Head", "cLatestHist"})
        rows[table] = SeqNosOf(db, QStringLiteral("SELECT SeqNo FROM %1 ORDER BY SeqNo").arg(table));
    return rows;
}

// A label and one value spread over the four value columns.
QStringList Property(int label, const QString &value) { return {LoadMessage(label), value, value, value, value}; }

// A Log_Head row with every identifying column filled; each entry of `columns` replaces a default
// or adds a column. The fixed Dates value is the time the trend summaries are expected to show.
QVariantMap Head(int types, const QVariantMap &columns = {}) {
    QVariantMap head{{"Types", types},         {"Names", "log"},      {"SerialNo", "SNX"}, {"StationID", "ST"},
                     {"UserID", "U"},          {"FolderID", "05/24"}, {"Dates", "2024-05-02 10:20:30"}};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        head[it.key()] = it.value();
    return head;
}

// A trend head with four channels: gas 3 disabled, gas 4 named with one space. The blank serial
// and empty user are expected to show as "*", and the blank gas as "----(---)".
QVariantMap TrendHead(int types, int samples) {
    return Head(types, {{"Names", "trend"},     {"SerialNo", "  "},   {"StationID", "ST 9"}, {"UserID", ""},
                        {"Dcount", samples},    {"Interval", 10},     {"Gas1Name", "CH4"},   {"Gas1Unit", "ppm"},
                        {"Gas1Full", 100},      {"Gas1Point", 0},     {"Gas1Enable", 1},     {"Gas2Name", "O2"},
                        {"Gas2Unit", "vol%"},   {"Gas2Full", 25},     {"Gas2Point", 1},      {"Gas2Enable", 1},
                        {"Gas3Name", "CO"},     {"Gas3Unit", "ppm"},  {"Gas3Full", 500},     {"Gas3Point", 0},
                        {"Gas3Enable", 0},      {"Gas4Name", " "},    {"Gas4Unit", "ppm"},   {"Gas4Full", 30},
                        {"Gas4Point", 1},       {"Gas4Enable", 1}});
}

// A page laid out like the main window's data page: the navigator's tree on the left, its list
// above the summary grid on the right, with Detail and the instrument button below.
class DataPageTest : public testing::Test {
protected:
    // The grid and buttons start without a parent; adding them to the layout installed on `page`
    // makes the page their owner.
    DataPageTest() : vfgLog(new FlexGrid), cmdDetail(new QPushButton), cmdLogInst(new QPushButton) {
        vfgLog->setObjectName(QStringLiteral("vfgLog"));
        cmdDetail->setObjectName(QStringLiteral("cmdDetail"));
        auto *layout = new QHBoxLayout(&page);
        layout->addWidget(nav.tvwLog(), 2);
        auto *right = new QVBoxLayout;
        right->addWidget(nav.lvwLog(), 1);
        right->addWidget(vfgLog, 1);
        right->addWidget(cmdDetail);
        right->addWidget(cmdLogInst);
        layout->addLayout(right, 5);
        // The instrument button stays hidden; only its enabled state is checked.
        cmdLogInst->hide();
        // The page works on the navigator and widgets by reference, so they must exist before it
        // and outlive it; `data` is declared after them.
        data = std::make_unique<DataPage>(nav, *vfgLog, *cmdDetail, *cmdLogInst);
        // As the main window connects them.
        QObject::connect(&nav, &LogNavigator::ShowLogSummary, data.get(), &DataPage::ShowLogSummary);
        QObject::connect(&nav, &LogNavigator::NoLogListed, data.get(), &DataPage::ShowFolderSummary);
        QObject::connect(&nav, &LogNavigator::DeleteRequested, data.get(), &DataPage::mnuDeleteClick);
    }
    // The settings, the selection and the flags are shared by the whole program, so every test
    // starts from defaults and a freshly installed set of stored logs.
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        Settings() = ProgramSettings();
        // CH4 is the only gas with a conversion factor here; the alarm trend test's converted
        // numbers come from 0.05.
        Settings().ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
        Settings().ConversionTable = {{QStringLiteral("CH4"), 0.05f}};
        // A dirty tree makes the next BuildLogTree build it again instead of keeping the old
        // nodes.
        TreeDirty = true;
        SelectedLogType = SelectedSeqNo = 0;
        ServiceMode = false;
        FirstGasName.clear();
        InstallStoredLogs();
        page.resize(1100, 640);
        page.show();
    }
    // Language and settings are restored so the next test, in this file or another, does not
    // inherit them.
    void TearDown() override {
        SelectMessageLanguage(std::nullopt);
        Settings() = ProgramSettings();
        ServiceMode = false;
    }

    // Summarises a log by the key the navigator hands out, its SeqNo and type letter, such as "37
    // W".
    void summarise(int32_t seqNo, char letter) { data->ShowLogSummary(QStringLiteral("%1 %2").arg(seqNo).arg(letter)); }
    // A missing node is recorded as a failure, but null is still returned, so callers may go on
    // and fail at their own check.
    QTreeWidgetItem *node(const QString &key) const {
        QTreeWidgetItem *found = nav.nodeOf(key);
        EXPECT_TRUE(found) << key.toStdString();
        return found;
    }
    // The item is scrolled into view first; an item off-screen has no usable visual rectangle to
    // click.
    static void clickItem(QTreeWidget *view, QTreeWidgetItem *item, Qt::MouseButton button) {
        view->scrollToItem(item);
        ClickAt(view->viewport(), view->visualItemRect(item).center(), button);
    }
    // The popup's Delete command on a tree node or list item, reached by a right click.
    void deleteFromPopup(QTreeWidget *view, QTreeWidgetItem *item) {
        // The right click both opens the popup and records which node or item the Delete command
        // is for.
        clickItem(view, item, Qt::RightButton);
        ASSERT_TRUE(nav.mnuDeletes()->isVisible());
        // The popup is only checked and then hidden; its Delete action is triggered directly
        // instead of being clicked inside the menu.
        nav.mnuDeletes()->hide();
        nav.mnuDeletes()->findChild<QAction *>(QStringLiteral("mnuDelete"))->trigger();
    }
    // The first grouping flag groups the tree by serial number and month, giving keys such as
    // "SN-0001 S" and "SN-000102/24 M"; marking the tree dirty makes the rebuild happen now.
    void groupBySerial() {
        Settings().DataSelect = {true, false, false};
        TreeDirty = true;
        nav.BuildLogTree();
    }

    QWidget page;
    LogNavigator nav;
    FlexGrid *vfgLog;
    QPushButton *cmdDetail;
    QPushButton *cmdLogInst;
    std::unique_ptr<DataPage> data;
    ScriptedDialogs dialogs;
};

// Alarm, trouble and power events of 0, 10 and 11 rows: newest first, at most ten rows or the
// eight newest and their total; event codes beyond 16 bits and empty fields show nothing.
TEST_F(DataPageTest, EventSummariesShowTheNewestEventsAndTheirTotal) {
    // Event k is stored k minutes after this base time, so a larger k is a newer event.
    const QDateTime base(QDate(2024, 5, 1), QTime(8, 0));
    // Each event kind is summarised with no events, exactly ten and one more than ten.
    for (char letter : {'V', 'W', 'P'})
        for (int count : {0, 10, 11}) {
            SCOPED_TRACE(testing::Message() << letter << " " << count);
            const LogKind &kind = *KindOfLogLetter(QString(QChar(letter)));
            // Power events carry an on/off type instead of a gas and an event code.
            const bool power = kind.types == 7;
            const int32_t head = Insert(QStringLiteral("Log_Head"), Head(kind.types));
            // Event 0's code, 70000, does not fit in 16 bits and is expected to show nothing; the
            // others run -102 - k % 14, e.g. k = 3 gives -105.
            const auto code = [](int k) { return k == 0 ? 70000 : -102 - k % 14; };
            QList<QVariantMap> events;
            for (int n = 0; n < count; ++n) {
                // Because 7 shares no factor with 10 or 11, n * 7 % count visits each k once: for
                // 10 rows the order is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
                const int k = n * 7 % count;  // stored out of order
                QVariantMap event{{"RelNo", head}, {"Dates", iso(base.addSecs(60 * k))}};
                if (power)
                    event["Power_Type"] = k % 2;
                else
                    event.insert(QVariantMap{{"GasName", k == 2 ? QVariant() : QVariant(QStringLiteral("G%1").arg(k))},
                                             {"Alarm_Type", code(k)}});
                events << event;
            }
            // With no events nothing is inserted, leaving the head without detail rows.
            if (count)
                Insert(DetailTablesOf(kind).front(), events);
            // The row the summary should show for event k; power events read ON for odd k and OFF
            // for even k.
            const auto eventRow = [&](int k) {
                const QString when = generalDate(base.addSecs(60 * k));
                if (power)
                    return QStringList{when, k % 2 ? "ON" : "OFF"};
                return QStringList{when, k == 2 ? QString() : QStringLiteral("G%1").arg(k),
                                   k == 0 ? QString() : EventCodeText(code(k))};
            };

            // Detail is disabled first so the check after summarising proves that summarising
            // enabled it.
            cmdDetail->setEnabled(false);
            summarise(head, letter);
            EXPECT_EQ(SelectedLogType, kind.types);
            EXPECT_EQ(SelectedSeqNo, head);
            EXPECT_TRUE(cmdDetail->isEnabled());
            // The empty row shown when there are no events and between the newest rows and the
            // total.
            const QStringList blank(power ? 2 : 3, QString());
            QList<QStringList> expected{power ? QStringList{"DateTime", "Power"}
                                              : QStringList{"DateTime", kind.types == 6 ? "Gas/Body" : "Gas", "Event"}};
            if (count == 0)
                expected << blank;
            // Newest first: ten events show k = 9 down to 0, all of them; eleven show k = 10 down
            // to 3, eight rows, followed by a blank row and the total.
            for (int k = count - 1; k >= std::max(0, count > 10 ? count - 8 : 0); --k)
                expected << eventRow(k);
            if (count > 10)
                expected << blank
                         << (power ? QStringList{"...", "Total 11 Datas"} : QStringList{"...", "Total", "11 Datas"});
            EXPECT_EQ(GridTexts(*vfgLog), expected);
            // Row 9 holds the event with k = 1, whose code is -103.
            if (count == 10 && !power) {
                EXPECT_EQ(vfgLog->TextMatrix(9, 2), QStringLiteral("WARNING"));
            }
            // From column 1 on, the headings are centred and the data are left-aligned.
            for (int column = 1; column < vfgLog->Cols(); ++column) {
                EXPECT_EQ(vfgLog->CellAlignment(0, column), FlexGrid::AlignCenterCenter);
                EXPECT_EQ(vfgLog->CellAlignment(1, column), FlexGrid::AlignLeftCenter);
            }
            // No row may merge its cells, so equal neighbouring texts such as blanks stay
            // separate.
            for (int row = 0; row < vfgLog->Rows(); ++row)
                EXPECT_FALSE(vfgLog->MergeRow(row)) << row;
            // Only the eleven-row case is saved as a picture, one per event kind.
            if (count == 11)
                SaveArtefact(&page, QStringLiteral("data-summary-events-%1").arg(letter));
        }
}

// A log whose head is gone still selects its key and shows an empty event table; a folder item
// shows the placeholder, disables Detail and keeps the selection; a type folder whose logs are
// gone shows the placeholder when it is clicked.
TEST_F(DataPageTest, FoldersAndVanishedLogsShowTheirFrames) {
    // No head has SeqNo 37 here, yet the key still sets the selected type and SeqNo and enables
    // Detail, with one blank event row.
    data->ShowLogSummary(QStringLiteral("37 W"));
    EXPECT_EQ(SelectedLogType, 6);
    EXPECT_EQ(SelectedSeqNo, 37);
    EXPECT_TRUE(cmdDetail->isEnabled());
    EXPECT_EQ(GridTexts(*vfgLog), (QList<QStringList>{{"DateTime", "Gas/Body", "Event"}, {"", "", ""}}));

    // What a folder or an empty list shows in the summary grid.
    const QList<QStringList> placeholder{{"Property", "Value"}, {"Type", "Folder"}};
    // A key ending in S names a serial folder, which shows the placeholder and disables both
    // buttons but leaves the last selected log in place.
    data->ShowLogSummary(QStringLiteral("SN-0001 S"));
    EXPECT_EQ(GridTexts(*vfgLog), placeholder);
    EXPECT_FALSE(cmdDetail->isEnabled());
    EXPECT_FALSE(cmdLogInst->isEnabled());
    EXPECT_EQ(SelectedSeqNo, 37);
    EXPECT_EQ(vfgLog->CellAlignment(0, 1), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(vfgLog->CellAlignment(1, 1), FlexGrid::AlignLeftCenter);

    // The tree is expanded so the nodes clicked below have rectangles on screen.
    groupBySerial();
    nav.tvwLog()->expandAll();
    // Clicking a folder node fills the list and summarises a log from it, here a calibration
    // history of four columns.
    clickItem(nav.tvwLog(), node("SN-0001----- D"), Qt::LeftButton);
    EXPECT_EQ(vfgLog->Cols(), 4) << "the folder's calibration history is summarised";
    EXPECT_TRUE(cmdDetail->isEnabled());
    // Every head of type 5 is removed, so the folder clicked next lists no logs and falls back to
    // the placeholder.
    OpenLogDatabase(false).exec(QStringLiteral("DELETE FROM Log_Head WHERE Types=5"));
    clickItem(nav.tvwLog(), node("SN-0001----- E"), Qt::LeftButton);
    EXPECT_EQ(nav.lvwLog()->topLevelItemCount(), 0);
    EXPECT_EQ(GridTexts(*vfgLog), placeholder);
    EXPECT_FALSE(cmdDetail->isEnabled());
}

// The newest of 0, 1 and 5 calibration records, titled and rounded by the history's head: a
// blank channel, 2, 0 and 5 decimals, a full scale of -1, status words.
TEST_F(DataPageTest, HistorySummaryShowsTheNewestRecordByTheHeadsGases) {
    // The head fixes how each channel is shown: gas 1 with 2 decimals, gas 2 blank, gas 3 with 0
    // decimals, gas 4 with a full scale of -1 and 5 decimals, gases 5 to 7 with 1.
    const QVariantMap head = Head(3, {{"Gas1Name", "CO"},   {"Gas1Unit", "ppm"},  {"Gas1Full", 150}, {"Gas1Point", 2},
                                      {"Gas2Name", " "},    {"Gas2Unit", ""},     {"Gas2Full", 0},   {"Gas2Point", 0},
                                      {"Gas3Name", "O2"},   {"Gas3Unit", "vol%"}, {"Gas3Full", 25},  {"Gas3Point", 0},
                                      {"Gas4Name", "H2S"},  {"Gas4Unit", "ppm"},  {"Gas4Full", -1},  {"Gas4Point", 5},
                                      {"Gas5Name", "LEL"},  {"Gas5Unit", "%"},    {"Gas5Full", 100}, {"Gas5Point", 1},
                                      {"Gas6Name", "LEL"},  {"Gas6Unit", "%"},    {"Gas6Full", 100}, {"Gas6Point", 1},
                                      {"Gas7Name", "LEL"},  {"Gas7Unit", "%"},    {"Gas7Full", 100}, {"Gas7Point", 1}});
    const QDateTime newest(QDate(2024, 3, 9), QTime(14, 5, 6));
    // One calibration record; its own gas name and decimals differ from the head's, and the
    // expected texts show that the head's are used.
    const auto record = [&](int32_t relNo, const QDateTime &when, double first) {
        // The record's own gas columns differ from the head's and are not shown.
        QVariantMap row{{"RelNo", relNo}, {"Dates", iso(when)}, {"Gas1Name", "XX"}, {"Gas1Point", 0},
                        {"Gas1Before", first}, {"Gas1After", -109}, {"Gas2Before", 3},   {"Gas2After", 4},
                        {"Gas3Before", 20.6},  {"Gas3After", -101}, {"Gas4Before", 3.7}, {"Gas4After", 2.2}};
        for (int gas = 5; gas <= 7; ++gas)
            row.insert(QVariantMap{{QStringLiteral("Gas%1Before").arg(gas), 1.5}, {QStringLiteral("Gas%1After").arg(gas), 1.5}});
        return row;
    };
    const QStringList titles{"DateTime", "Gas", "Before", "After"};
    const auto newestRows = [&](const QString &first) {
        // Expected newest rows: the first reading in 2 decimals, -109 as "FAIL(Cal.)", the blank
        // channel as dashes, O2 20.6 with 0 decimals as "21", -101 as a dash, and H2S, whose full
        // scale is -1, titled without a scale and read as "4" and "2".
        QList<QStringList> rows{{generalDate(newest), "CO(150ppm)", first, "FAIL(Cal.)"},
                                {"", "----(---)", kDash, kDash},
                                {"", "O2(25vol%)", "21", kDash},
                                {"", "H2S(ppm)", "4", "2"}};
        for (int gas = 5; gas <= 7; ++gas)
            rows << QStringList{"", "LEL(100%)", FormatReading(1.5f, 1, false), FormatReading(1.5f, 1, false)};
        return rows;
    };

    // A history without records shows the titles and one blank row.
    const int32_t none = Insert(QStringLiteral("Log_Head"), head);
    summarise(none, 'H');
    EXPECT_EQ(GridTexts(*vfgLog), (QList<QStringList>{titles, {"", "", "", ""}}));

    // One record: the newest rows and nothing after them.
    const int32_t one = Insert(QStringLiteral("Log_Head"), head);
    Insert(QStringLiteral("cHistory"), record(one, newest, 50));
    summarise(one, 'H');
    EXPECT_EQ(GridTexts(*vfgLog), QList<QStringList>{titles} + newestRows(FormatReading(50, 2, false)));

    // Five records inserted out of date order; the one with reading 60 is newest by date, though
    // third in the list.
    const int32_t five = Insert(QStringLiteral("Log_Head"), head);
    Insert(QStringLiteral("cHistory"), {record(five, newest.addDays(-40), 1), record(five, newest.addDays(-2), 2),
                                        record(five, newest, 60), record(five, newest.addDays(-90), 3),
                                        record(five, newest.addDays(-1), 4)});
    summarise(five, 'H');
    // Two blank rows and the total follow the newest record's rows: 1 title, 7 gas rows, 2 blank,
    // 1 total.
    const QStringList blank(4, QString());
    EXPECT_EQ(GridTexts(*vfgLog), (QList<QStringList>{titles} + newestRows(FormatReading(60, 2, false)) +
                                 QList<QStringList>{blank, blank, {"...", "Total", "5", "Datas"}}));
    EXPECT_EQ(SelectedLogType, 3);
    EXPECT_EQ(SelectedSeqNo, five);
    // Gas names are left-aligned while readings, and the total row, are centred.
    EXPECT_EQ(vfgLog->CellAlignment(1, 1), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(vfgLog->CellAlignment(1, 2), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(vfgLog->CellAlignment(10, 3), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(vfgLog->CellAlignment(0, 1), FlexGrid::AlignCenterCenter);
    for (int row = 0; row < vfgLog->Rows(); ++row)
        EXPECT_FALSE(vfgLog->MergeRow(row)) << row;
    SaveArtefact(&page, QStringLiteral("data-summary-history"));
}

// Alarm trends of 360, 361 and 720 samples: the readings of the 361st, "-----" without one (never
// the last trend's), gas 1 in either unit against a limit of 2000, a disabled gas, a Null reading,
// a blank gas name and a first gas named "PO".
TEST_F(DataPageTest, AlarmTrendSummaryShowsTheAlarmPoint) {
    // Stores a trend head and its samples; only sample 361 carries alarm readings: 2500 for gas 1,
    // 20.9 for O2, and a Null for gas 4.
    const auto store = [](int samples, const QVariantMap &changes = {}) {
        QVariantMap head = TrendHead(2, samples);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            head[it.key()] = it.value();
        const int32_t seqNo = Insert(QStringLiteral("Log_Head"), head);
        QList<QVariantMap> rows;
        for (int n = 1; n <= samples; ++n) {
            const bool point = n == 361;
            rows << QVariantMap{{"RelNo", seqNo},
                                {"Gas1Value", point ? 2500 : 1},
                                {"Gas2Value", point ? 20.9 : 1},
                                {"Gas3Value", 7},
                                {"Gas4Value", point ? QVariant() : QVariant(1)}};
        }
        Insert(QStringLiteral("Alarm_Data"), rows);
        return seqNo;
    };
    // 720 samples have sample 361 in the middle, 361 samples end on it, 360 samples lack it, and
    // the fourth log renames gas 1.
    const int32_t full = store(720), exact = store(361), short_ = store(360), po = store(720, {{"Gas1Name", "PO"}});

    const QString o2 = FormatReading(20.9f, 1, false);
    // The unconverted limit 2000 matches 100 ÷ 0.05, and 2500 exceeds it, so it reads OVER;
    // converted, 2500 × 0.05 gives 125 against 100VOL%. "PO" has no factor and keeps 100ppm. Gas 3
    // is disabled and gas 4 is Null, so both show dashes.
    const struct {
        int32_t seqNo;
        bool converted;
        QString title;
        QStringList readings;
    } cases[] = {
        {full, false, "CH4(2000%LEL)", {"OVER", o2, kDash, kDash}},
        {full, true, "CH4(100VOL%)", {"125", o2, kDash, kDash}},
        {exact, false, "CH4(2000%LEL)", {"OVER", o2, kDash, kDash}},
        {short_, false, "CH4(2000%LEL)", {kDash, kDash, kDash, kDash}},
        {po, false, "PO(100ppm)", {"OVER", o2, kDash, kDash}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + std::to_string(c.seqNo));
        // ShowConverted is read when the summary is built, so it is set before each summary.
        Settings().ShowConverted = c.converted;
        summarise(c.seqNo, 'K');
        // The sample count shown is the head's Dcount.
        const QString count = QString::number(c.seqNo == exact ? 361 : c.seqNo == short_ ? 360 : 720);
        EXPECT_EQ(GridTexts(*vfgLog),
                  (QList<QStringList>{Property(5604, "Value"), Property(5606, "trend"),
                                      Property(5616, generalDate(QDateTime(QDate(2024, 5, 2), QTime(10, 20, 30)))),
                                      Property(5608, "*"), Property(5609, "ST 9"), Property(5610, "*"),
                                      Property(5611, count), Property(5612, "10"),
                                      {"Gas(FullScale)", c.title, "O2(25vol%)", "CO(500ppm)", "----(---)"},
                                      QStringList{"Value"} + c.readings}));
        // Summarising also records the first gas's name, raw rather than converted.
        EXPECT_EQ(FirstGasName, c.seqNo == po ? "PO" : "CH4");
    }

    // The eight property rows each span the four value columns as one cell.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(vfgLog->MergedRange(row, 1), QRect(1, row, 4, 1)) << row;
    // The gas title row and the reading row keep separate cells, with only the title row shaded.
    for (int row : {8, 9})
        for (int column = 1; column <= 4; ++column) {
            EXPECT_EQ(vfgLog->MergedRange(row, column), QRect(column, row, 1, 1));
            EXPECT_EQ(vfgLog->CellBackColor(row, column), row == 8 ? RgbValue(224, 224, 224) : 0);
            EXPECT_EQ(vfgLog->CellAlignment(row, column), FlexGrid::AlignCenterCenter);
        }
    EXPECT_EQ(vfgLog->CellAlignment(0, 1), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(vfgLog->CellAlignment(3, 1), FlexGrid::AlignLeftCenter);
    // The converted setting is turned off and the first log summarised again, so the saved picture
    // shows the unconverted form.
    Settings().ShowConverted = false;
    summarise(full, 'K');
    SaveArtefact(&page, QStringLiteral("data-summary-alarm-trend"));
}

// An interval trend's averages, maxima and their times, and the minimum of gas 2: a reading on
// the limit, above it, below 0 and a status code; a maximum of -101 without its time; a disabled
// gas; Null fields shown empty.
TEST_F(DataPageTest, IntervalTrendSummaryShowsAveragesMaximaAndTheMinimumOfGas2) {
    // Distinct times for gas 1's maximum, gas 2's maximum and gas 2's minimum, so each time cell
    // shows which value it belongs to.
    const QDateTime max1(QDate(2024, 5, 3), QTime(4, 5, 6)), max2(QDate(2024, 5, 4), QTime(7, 8, 9)),
        min2(QDate(2024, 5, 5), QTime(10, 11, 12));
    QVariantMap head = TrendHead(1, 120);
    // A Null name is expected as an empty value. 1999.6 rounds to "2000", on the limit, while
    // 2100, -5 and -107 read OVER. Gas 3 is enabled but Null or -101, so it shows dashes without a
    // time, and disabled gas 4 shows dashes despite its values.
    head.insert(QVariantMap{{"Names", QVariant()},         {"Gas1Avr", 1999.6},         {"Gas1Max", 2100},
                 {"Gas1MaxDate", iso(max1)},    {"Gas2Avr", -5},             {"Gas2Max", -107},
                 {"Gas2MaxDate", iso(max2)},    {"Gas2Min", -3.5},           {"Gas2MinDate", iso(min2)},
                 {"Gas3Enable", 1},             {"Gas3Avr", QVariant()},     {"Gas3Max", -101},
                 {"Gas3MaxDate", iso(max1)},    {"Gas4Enable", 0},           {"Gas4Avr", 3},
                 {"Gas4Max", 4},                {"Gas4MaxDate", iso(max1)}});
    const int32_t seqNo = Insert(QStringLiteral("Log_Head"), head);
    summarise(seqNo, 'G');
    // Only gas 2 has a minimum; the other columns of both Min rows show dashes.
    EXPECT_EQ(GridTexts(*vfgLog),
              (QList<QStringList>{Property(5604, "Value"), Property(5606, ""),
                                  Property(5607, generalDate(QDateTime(QDate(2024, 5, 2), QTime(10, 20, 30)))),
                                  Property(5608, "*"), Property(5609, "ST 9"), Property(5610, "*"),
                                  Property(5611, "120"), Property(5612, "10"),
                                  {"Gas(FullScale)", "CH4(2000%LEL)", "O2(25vol%)", "CO(500ppm)", "----(---)"},
                                  {"Avg", "2000", "OVER", kDash, kDash},
                                  {"Max", "OVER", "OVER", kDash, kDash},
                                  {"Max Date/Time", monthDayTime(max1), monthDayTime(max2), kDash, kDash},
                                  {"Min", kDash, FormatReading(-3.5f, 1, false), kDash, kDash},
                                  {"Min Date/Time", kDash, monthDayTime(min2), kDash, kDash}}));
    EXPECT_EQ(SelectedLogType, 1);
    EXPECT_EQ(SelectedSeqNo, seqNo);
    // The two date/time rows are left-aligned in every column, headings included.
    for (int column = 0; column <= 4; ++column) {
        EXPECT_EQ(vfgLog->CellAlignment(11, column), FlexGrid::AlignLeftCenter);
        EXPECT_EQ(vfgLog->CellAlignment(13, column), FlexGrid::AlignLeftCenter);
    }
    // The Min row's readings stay centred between them.
    EXPECT_EQ(vfgLog->CellAlignment(12, 2), FlexGrid::AlignCenterCenter);
    // The gas title row, row 8, is shaded even in its blank-channel column.
    EXPECT_EQ(vfgLog->CellBackColor(8, 4), RgbValue(224, 224, 224));
    EXPECT_EQ(vfgLog->MergedRange(6, 1), QRect(1, 6, 4, 1));
    EXPECT_EQ(vfgLog->MergedRange(12, 3), QRect(3, 12, 1, 1));
    SaveArtefact(&page, QStringLiteral("data-summary-interval-trend"));
}

// The prompt comes before the confirmation; a closed prompt or No deletes nothing.
TEST_F(DataPageTest, DeletesAskThePasswordFirstAndRefusalsDeleteNothing) {
    // Every delete here asks for this password before its confirmation.
    SetDeletePassword(QStringLiteral("secret"));
    groupBySerial();
    const auto before = StoredRows();
    QTreeWidget *list = nav.lvwLog();
    // Lists the two logs of the interval folder; the confirmation expected below names the first
    // of them.
    nav.FillLogList(QStringLiteral("SN-000102/24 I"));
    QTreeWidgetItem *log = list->topLevelItem(0);
    const QString confirmation = LoadMessage(5327, {log->text(0)});

    // Closing the prompt ends the delete before any confirmation is asked.
    dialogs.closeModal();
    deleteFromPopup(list, log);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmPassword"});

    // The answer differs only in case, and the confirmation still follows; answering No to it
    // leaves every row and both list items.
    dialogs.answerPassword(QStringLiteral("SECRET"));
    dialogs.answer(MsgResult::No);
    deleteFromPopup(list, list->topLevelItem(0));
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmPassword", "frmPassword", confirmation}));
    const MessageRequest asked = dialogs.messages().back();
    EXPECT_EQ(asked.title, QStringLiteral("Delete Sample"));
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_EQ(asked.icon, MsgIcon::Question);
    EXPECT_EQ(StoredRows(), before);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Every scripted answer was used, so no dialog was skipped.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(DataPageTest, DeletingEverythingKeepsTheLatestCalibrations) {
    SetDeletePassword(QStringLiteral("secret"));
    // A latest-calibration row for a stored serial, whose key must survive deleting everything.
    Insert(QStringLiteral("cLatestHist"), QVariantMap{{"SerialNo", "SN-0001"}});
    const auto latest = StoredRows().value(QStringLiteral("cLatestHist"));
    groupBySerial();
    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    // The tree's top node stands for every log; the message after a Yes is checked against its
    // texts.
    deleteFromPopup(nav.tvwLog(), nav.tvwLog()->topLevelItem(0));
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5317));
    EXPECT_EQ(dialogs.messages().back().title, LoadMessage(5318));
    // Every table is expected empty except the latest-calibration rows saved above.
    auto expected = StoredRows();
    for (QList<qlonglong> &rows : expected)
        rows.clear();
    expected[QStringLiteral("cLatestHist")] = latest;
    EXPECT_EQ(StoredRows(), expected);
    // The rebuilt tree keeps its top node with no folders under it, and the list is empty.
    EXPECT_EQ(nav.tvwLog()->topLevelItemCount(), 1);
    EXPECT_EQ(nav.tvwLog()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(nav.lvwLog()->topLevelItemCount(), 0);
}

// A month folder takes exactly the logs of its serial number and month with all their detail
// rows; the rebuilt tree selects the serial folder. Deleting a serial's only month removes the
// serial folder, and the node now in its place is selected.
TEST_F(DataPageTest, DeletingAFolderRemovesExactlyItsLogs) {
    SetDeletePassword(QStringLiteral("secret"));
    groupBySerial();
    nav.tvwLog()->expandAll();
    // What stays: every row but the month's heads and their detail rows.
    auto expected = StoredRows();
    {
        Database db = OpenLogDatabase(false);
        // The month folder 02/24 of SN-0001 holds three heads; their keys and the detail rows
        // pointing to them are all that may go.
        const QList<qlonglong> doomed =
            SeqNosOf(db, QStringLiteral("SELECT SeqNo FROM Log_Head WHERE SerialNo='SN-0001' AND FolderID='02/24'"));
        ASSERT_EQ(doomed.size(), 3);
        QStringList heads;
        for (qlonglong seqNo : doomed) {
            expected[QStringLiteral("Log_Head")].removeOne(seqNo);
            heads << QString::number(seqNo);
        }
        // Detail rows belong to a head through RelNo.
        for (const QString &table : AllDetailTables())
            for (qlonglong seqNo :
                 SeqNosOf(db, QStringLiteral("SELECT SeqNo FROM %1 WHERE RelNo IN (%2)").arg(table, heads.join(u','))))
                expected[table].removeOne(seqNo);
    }

    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    // The month node's Delete is confirmed, then the completion message is checked.
    deleteFromPopup(nav.tvwLog(), node(QStringLiteral("SN-000102/24 M")));
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5339));
    EXPECT_EQ(dialogs.messages().back().title, LoadMessage(5340));
    EXPECT_EQ(StoredRows(), expected);
    EXPECT_EQ(nav.nodeOf(QStringLiteral("SN-000102/24 M")), nullptr);
    // After the rebuild the serial folder is selected and the list shows its children.
    EXPECT_EQ(nav.tvwLog()->currentItem(), node(QStringLiteral("SN-0001 S")));
    EXPECT_EQ(nav.lvwLog()->topLevelItemCount(), node(QStringLiteral("SN-0001 S"))->childCount());

    // A serial number with one month: its folder goes and the next serial folder takes its place.
    Insert(QStringLiteral("Log_Head"), Head(1, {{"SerialNo", "SN-0000"}}));
    TreeDirty = true;
    nav.BuildLogTree();
    nav.tvwLog()->expandAll();
    // The position of the serial folder before the delete; after it, the node now at that
    // position, SN-0001, is expected to be selected.
    const int position = nav.NodePosition(node(QStringLiteral("SN-0000 S")));
    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    deleteFromPopup(nav.tvwLog(), node(QStringLiteral("SN-000005/24 M")));
    EXPECT_EQ(nav.nodeOf(QStringLiteral("SN-0000 S")), nullptr);
    EXPECT_EQ(nav.NodePosition(nav.tvwLog()->currentItem()), position);
    EXPECT_EQ(nav.tvwLog()->currentItem()->text(0), QStringLiteral("SN-0001"));
}

// A user named like SQL is a value: deleting its folder takes its own log only.
TEST_F(DataPageTest, DeletingAQuotedIdentityTakesOnlyItsOwnFolder) {
    SetDeletePassword(QStringLiteral("secret"));
    // The quotes are part of the user name and must be matched as a value, not read as query text.
    const int32_t tricky = Insert(QStringLiteral("Log_Head"), Head(5, {{"UserID", "'Or'a'='a"}}));
    // The event is inserted last, so it has the highest key and is the one removeLast takes out of
    // the expected Alarm_Event list.
    Insert(QStringLiteral("Alarm_Event"), QVariantMap{{"RelNo", tricky}, {"Dates", "2024-05-01 00:00:00"}});
    auto expected = StoredRows();
    expected[QStringLiteral("Log_Head")].removeOne(tricky);
    expected[QStringLiteral("Alarm_Event")].removeLast();
    // The third grouping flag groups the tree by user, giving the key "'Or'a'='a U".
    Settings().DataSelect = {false, false, true};
    TreeDirty = true;
    nav.BuildLogTree();
    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    deleteFromPopup(nav.tvwLog(), node(QStringLiteral("'Or'a'='a U")));
    EXPECT_EQ(StoredRows(), expected);
}

// One log goes with its detail rows and its list item; the tree stays. When it was the selected
// log, the selection and the summary go too and the tree is rebuilt when next shown.
TEST_F(DataPageTest, DeletingOneLogRemovesItsItem) {
    SetDeletePassword(QStringLiteral("secret"));
    groupBySerial();
    nav.tvwLog()->expandAll();
    QTreeWidget *list = nav.lvwLog();
    // Selecting the folder summarises and selects one of its two logs.
    clickItem(nav.tvwLog(), node("SN-000102/24 I"), Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const int32_t selected = SelectedSeqNo;
    // The list item's key gives the other log's SeqNo through its leading number.
    const QString other = list->topLevelItem(1)->data(0, Qt::UserRole).toString();
    const int32_t otherSeqNo = KeyLeadingNumber(other);
    QTreeWidgetItem *otherNode = node(QStringLiteral("SN-000102/24 I"));
    // Cleared so the checks below can tell whether the delete marked the tree dirty.
    TreeDirty = false;

    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    // The right click aims Delete at the second item and also summarises it.
    clickItem(list, list->topLevelItem(1), Qt::RightButton);
    nav.mnuDeletes()->hide();
    // The right click summarised the other log; select the first again, as a left click does.
    clickItem(list, list->topLevelItem(0), Qt::LeftButton);
    ASSERT_EQ(nav.mnuDeleteTag(), other);
    nav.mnuDeletes()->findChild<QAction *>(QStringLiteral("mnuDelete"))->trigger();
    Database db = OpenLogDatabase(false);
    // The head is found by SeqNo and its interval data and events by RelNo; none may remain.
    for (const QString &table : {QStringLiteral("Log_Head"), QStringLiteral("Interval_Data"), QStringLiteral("Interval_Event")})
        EXPECT_TRUE(db.query(QStringLiteral("SELECT SeqNo FROM %1 WHERE %2=?")
                                 .arg(table, table == QLatin1String("Log_Head") ? "SeqNo" : "RelNo"),
                             {otherSeqNo})
                        .empty())
            << table.toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // The same node object means the tree was left as it was.
    EXPECT_EQ(nav.nodeOf(QStringLiteral("SN-000102/24 I")), otherNode) << "the tree is not rebuilt";
    EXPECT_FALSE(TreeDirty);
    EXPECT_EQ(SelectedSeqNo, selected);
    EXPECT_TRUE(cmdDetail->isEnabled());
    // The summary still shows the selected log, with five columns.
    EXPECT_EQ(vfgLog->Cols(), 5);

    // The selected log itself.
    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    // Deleting the selected log clears the selection, marks the tree for rebuilding and leaves the
    // placeholder.
    deleteFromPopup(list, list->topLevelItem(0));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(SelectedLogType, 0);
    EXPECT_EQ(SelectedSeqNo, 0);
    EXPECT_TRUE(TreeDirty);
    EXPECT_FALSE(cmdDetail->isEnabled());
    EXPECT_EQ(GridTexts(*vfgLog), (QList<QStringList>{{"Property", "Value"}, {"Type", "Folder"}}));
    EXPECT_TRUE(db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE SeqNo=?"), {selected}).empty());
}

// A statement refused part-way leaves every row where it was and says why.
TEST_F(DataPageTest, AFailingDeleteLeavesTheDatabaseAsItWas) {
    SetDeletePassword(QStringLiteral("secret"));
    // The trigger makes any delete from Alarm_Event fail with its own message.
    OpenLogDatabase(false).exec(QStringLiteral(
        "CREATE TRIGGER KeepEvents BEFORE DELETE ON Alarm_Event BEGIN SELECT RAISE(ABORT, 'events are kept'); END"));
    groupBySerial();
    const auto before = StoredRows();
    dialogs.answerPassword(QStringLiteral("secret"));
    dialogs.answer(MsgResult::Yes);
    // The third answer closes the error message.
    dialogs.answer(MsgResult::OK);
    // The serial folder's delete reaches Alarm_Event; rows deleted before that statement must come
    // back, so the snapshot is unchanged.
    deleteFromPopup(nav.tvwLog(), node(QStringLiteral("SN-0001 S")));
    EXPECT_EQ(StoredRows(), before);
    // Two messages: the confirmation, then the error carrying the trigger's text with the critical
    // icon.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(dialogs.messages().back().text.contains(QStringLiteral("events are kept")))
        << dialogs.messages().back().text.toStdString();
    EXPECT_EQ(dialogs.messages().back().icon, MsgIcon::Critical);
    EXPECT_NE(nav.nodeOf(QStringLiteral("SN-0001 S")), nullptr);
}

}  // namespace
