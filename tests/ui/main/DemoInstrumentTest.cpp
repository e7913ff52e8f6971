// The demonstration instrument that ./run.sh serves, read from its own file as tq35x-sim reads
// it and downloaded whole by the real main window over a pseudo-terminal: every stored trend
// column holds the gas of one instrument channel, under that channel's name and unit, and the
// Instrument Information page lists each of those gases once, with its levels. Its working day
// gives every view something to show: a trend long enough for a graph, an alarm trend the trend
// search finds, each event list, and each gas's calibrations.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "logs/clsAlarm.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "sim/Description.h"
#include "support/MouseClicks.h"
#include "support/TestSupport.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/LogNavigator.h"
#include "ui/views/TrendSearch.h"
#include "ui/views/frmIntermittence.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

QString GasColumn(int column, const char *field) { return QStringLiteral("Gas%1%2").arg(column).arg(QLatin1String(field)); }

}  // namespace

class DemoInstrumentTest : public MainWindowOnSimulatorTest {
protected:
    // The instrument of sim/demo-instrument.txt, on top of the standard one as tq35x-sim makes it.
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        sim::Memory memory = sim::Memory::standard();
        QString error;
        ASSERT_TRUE(sim::loadDescription(QStringLiteral(TQ_SOURCE_DIR "/sim/demo-instrument.txt"), memory, &error))
            << error.toStdString();
        instrument = std::make_unique<sim::Instrument>(sim, memory);
    }
    void TearDown() override {
        SelectedLogType = SelectedSeqNo = 0;
        MainWindowOnSimulatorTest::TearDown();
    }

    // The main window shown, after a Complete Download that succeeded.
    frmMain &completeDownload() {
        frmMain &w = LoadWindow();
        w.resize(1000, 700);
        w.show();
        Settings().LinkDelay = 0;
        w.link().Connected();
        control<QPushButton>("cmdDown(0)")->click();
        EXPECT_TRUE(w.ConnectedInstrument().CommFlags()) << "the instrument download failed";
        return w;
    }

    // The SeqNo of the one stored log of a kind; 0 when there is none.
    static int32_t storedLog(int types) {
        const std::vector<DatabaseRow> heads = Database::open(LogDatabasePath())
                                                   .query(QStringLiteral("Select SeqNo From Log_Head Where Types = ?"), {types});
        EXPECT_EQ(heads.size(), 1u) << "logs of type " << types;
        return heads.empty() ? 0 : heads.front().value(QStringLiteral("SeqNo")).toInt();
    }

    // The stored log opened on the Log Browse page, as the Data page's Detail command opens it.
    FlexGrid *browse(int types, int32_t seqNo) {
        SelectedLogType = types;
        SelectedSeqNo = seqNo;
        control<QPushButton>("cmdDetail")->click();
        EXPECT_EQ(visiblePage(), 3);
        return control<FlexGrid>("vfgBrowse");
    }

    // The type folder of the interval trends in the Data page's tree, clicked.
    void clickIntervalFolder() {
        QTreeWidget *tree = window->logNavigator().tvwLog();
        tree->expandAll();
        QTreeWidgetItem *folder = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().endsWith(QStringLiteral(" I")))
                folder = *it;
        ASSERT_TRUE(folder);
        tree->scrollToItem(folder);
        testsupport::ClickAt(tree->viewport(), tree->visualItemRect(folder).center(), Qt::LeftButton);
    }
};

TEST_F(DemoInstrumentTest, CompleteDownloadStoresEachGasUnderItsOwnChannel) {
    frmMain &w = completeDownload();
    const clsInstrument &connected = w.ConnectedInstrument();
    ASSERT_TRUE(connected.CommFlags());

    Database db = Database::open(LogDatabasePath());
    const std::vector<DatabaseRow> heads = db.query(QStringLiteral("Select * From Log_Head Where Types = 1"));
    ASSERT_EQ(heads.size(), 1u);
    const DatabaseRow &head = heads.front();
    QStringList trendGases, trendUnits;
    int oxygen = 0;  // the stored column of O2
    for (int16_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int16_t channel = LogColumnChannel(connected.MeasType(), k);
        const QString name = head.value(GasColumn(k + 1, "Name")).toString().trimmed();
        ASSERT_TRUE(connected.GasEnabled(channel)) << channel;
        EXPECT_EQ(name, connected.GasName(channel));
        const QString unit = head.value(GasColumn(k + 1, "Unit")).toString();
        EXPECT_EQ(unit, connected.GasUnit(channel));
        trendGases << name;
        trendUnits << unit;
        if (name == QLatin1String("O2"))
            oxygen = k + 1;
    }
    ASSERT_NE(oxygen, 0) << trendGases.join(u' ').toStdString();
    const std::vector<DatabaseRow> samples =
        db.query(QStringLiteral("Select %1 As O2 From Interval_Data Where RelNo = ?").arg(GasColumn(oxygen, "Value")),
                 {head.value(QStringLiteral("SeqNo"))});
    ASSERT_FALSE(samples.empty());
    for (const DatabaseRow &sample : samples)
        EXPECT_NEAR(sample.value(QStringLiteral("O2")).toDouble(), 20.9, 0.2) << "the oxygen of air";

    // The Instrument Information page lists the trend's gases, each once and with both levels;
    // every other channel is off.
    control<QPushButton>("cmdInst(1)")->click();
    auto *summary = control<FlexGrid>("vfgInst");
    auto *sensors = control<FlexGrid>("vfgInstSensor");
    QStringList listed;
    for (int16_t n = 0; n < clsInstrument::kChannels; ++n) {
        SCOPED_TRACE(n);
        const QString title = summary->TextMatrix(2 + n, 0);
        EXPECT_EQ(sensors->TextMatrix(2 + n, 0), title);
        if (!connected.GasEnabled(n)) {
            EXPECT_EQ(title, "----(---)");
            continue;
        }
        listed << connected.GasName(n);
        EXPECT_NE(sensors->TextMatrix(2 + n, 2), "-----") << "warning";
        EXPECT_NE(sensors->TextMatrix(2 + n, 3), "-----") << "alarm";
    }
    QStringList sortedTrendGases = trendGases;
    sortedTrendGases.sort();
    listed.sort();
    EXPECT_EQ(listed, sortedTrendGases);
    EXPECT_EQ(listed.removeDuplicates(), 0);
    SaveArtefact(window.get(), QStringLiteral("demo-instrument-instrument-page"));

    // The Data page sums the trend up under the same gases and units (the first gas's unit is
    // the conversion's), one row titling the four columns.
    control<QPushButton>("cmdInst(2)")->click();
    ASSERT_NO_FATAL_FAILURE(clickIntervalFolder());
    auto *log = control<FlexGrid>("vfgLog");
    int titles = -1;
    for (int row = 0; row < log->Rows(); ++row)
        if (log->TextMatrix(row, 1).startsWith(trendGases[0]))
            titles = row;
    ASSERT_NE(titles, -1);
    for (int k = 1; k < 4; ++k) {
        const QString title = log->TextMatrix(titles, 1 + k);
        EXPECT_TRUE(title.startsWith(trendGases[k]) && title.endsWith(trendUnits[k] + u')')) << title.toStdString();
    }
    SaveArtefact(window.get(), QStringLiteral("demo-instrument-data-page"));

    control<QPushButton>("cmdDetail")->click();
    EXPECT_EQ(visiblePage(), 3);
    SaveArtefact(window.get(), QStringLiteral("demo-instrument-log-browse"));
}

TEST_F(DemoInstrumentTest, EveryViewHasSomethingToShowAfterCompleteDownload) {
    ServiceMode = true;  // the power events come with a Complete Download in service mode only
    Settings().TrendSearchBefore = -10;  // the search window of a new user's settings
    Settings().TrendSearchAfter = 10;
    frmMain &w = completeDownload();
    const clsInstrument &connected = w.ConnectedInstrument();
    ASSERT_TRUE(connected.CommFlags());

    // Each gas's latest calibration, on the Instrument Information page and the Calibration
    // History page.
    const QString neverCalibrated = FormatDateOrDash(OleDateFromDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
    control<QPushButton>("cmdInst(1)")->click();
    auto *calibrations = control<FlexGrid>("vfgInst");
    for (int16_t n = 0; n < clsInstrument::kChannels; ++n) {
        if (!connected.GasEnabled(n))
            continue;
        SCOPED_TRACE(n);
        const QString date = calibrations->TextMatrix(2 + n, 1);
        EXPECT_NE(date, neverCalibrated);
        EXPECT_NE(date, "-----");
        EXPECT_NE(calibrations->TextMatrix(2 + n, 2), "-----") << "before";
        EXPECT_NE(calibrations->TextMatrix(2 + n, 3), "-----") << "after";
    }
    SaveArtefact(window.get(), QStringLiteral("demo-day-instrument-information"));

    control<QPushButton>("cmdInst(3)")->click();
    auto *latest = control<FlexGrid>("vfgHistory");
    int listed = -1;
    for (int row = 1; row < latest->Rows(); ++row)
        if (latest->TextMatrix(row, 1) == connected.SerialNo())
            listed = row;
    ASSERT_NE(listed, -1) << "the Calibration History page lists no calibration of the instrument";
    for (int16_t n = 0; n < clsInstrument::kChannels; ++n) {
        if (connected.GasEnabled(n)) {
            EXPECT_NE(latest->TextMatrix(listed, 4 + n), "-----") << n;
        }
    }
    SaveArtefact(window.get(), QStringLiteral("demo-day-calibration-history-page"));

    // The Data page lists the interval trend.
    control<QPushButton>("cmdInst(2)")->click();
    ASSERT_NO_FATAL_FAILURE(clickIntervalFolder());
    SaveArtefact(window.get(), QStringLiteral("demo-day-data-page"));

    // The interval trend: its table, a graph, and each level the day crossed in its gas's column
    // at its time, coloured as a cell where a trend search starts: the CO and H2S warnings and
    // the H2S alarm, whose trend search finds the alarm trend of that alarm.
    const int32_t alarmTrend = storedLog(2);
    FlexGrid *table = browse(1, storedLog(1));
    ASSERT_TRUE(table);
    auto *graph = control<QRadioButton>("optBrowse(1)");
    EXPECT_TRUE(graph->isEnabled()) << "too few samples for a graph";
    QStringList crossings;
    int alarmRow = -1;
    int alarmColumn = -1;
    for (int row = 1; row < table->Rows(); ++row)
        for (int column = 2; column < table->Cols(); ++column) {
            const QString flag = table->TextMatrix(row, column).section(u'(', 0, 0);
            if (flag != QLatin1String("WARNING") && flag != QLatin1String("ALARM"))
                continue;
            const bool searchCell = IsSearchCell(1, *table, row, column);
            crossings << QStringList{table->TextMatrix(row, 1), table->TextMatrix(0, column).section(u'(', 0, 0).trimmed(),
                                     flag, searchCell ? QStringLiteral("search") : QStringLiteral("no search")}
                             .join(u' ');
            if (flag == QLatin1String("ALARM") && searchCell) {
                alarmRow = row;
                alarmColumn = column;
            }
        }
    EXPECT_EQ(crossings, (QStringList{GeneralDateText(testsupport::at(2026, 12, 14, 11, 24, 50)) + " CO WARNING search",
                                      GeneralDateText(testsupport::at(2026, 12, 14, 13, 52, 45)) + " H2S WARNING search",
                                      GeneralDateText(testsupport::at(2026, 12, 14, 13, 59, 0)) + " H2S ALARM search"}));
    ASSERT_NE(alarmRow, -1) << "no alarm in the interval trend";
    const QModelIndex alarmCell = table->model()->index(alarmRow, alarmColumn);
    table->scrollToItem(table->item(alarmRow, alarmColumn), QAbstractItemView::PositionAtCenter);
    SaveArtefact(window.get(), QStringLiteral("demo-day-interval-trend-table"));
    int32_t foundSeqNo = 0;
    dialogs.answerModal([&](QDialog &dialog) {
        auto &search = static_cast<frmIntermittence &>(dialog);
        foundSeqNo = search.view().BrowsedAlarm().SeqNo();
        SaveArtefact(&search, QStringLiteral("demo-day-trend-search"));
        search.view().cmdBrowse(4)->click();
    });
    testsupport::ClickAt(table->viewport(), table->visualRect(alarmCell).center(), Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmIntermittence"});
    EXPECT_EQ(foundSeqNo, alarmTrend) << "the trend search did not find the alarm trend";
    graph->click();
    control<QCheckBox>("chkBrowse(5)")->click();  // the event flags, where a search starts in the graph
    SaveArtefact(window.get(), QStringLiteral("demo-day-interval-trend-graph"));

    // The alarm trend, with its graph.
    table = browse(2, alarmTrend);
    EXPECT_GT(table->Rows(), 1);
    EXPECT_TRUE(graph->isEnabled());
    SaveArtefact(window.get(), QStringLiteral("demo-day-alarm-trend"));

    // The calibration history and each event list.
    const struct {
        int types;
        const char *picture;
    } lists[] = {{3, "demo-day-calibration-history-log"},
                 {5, "demo-day-alarm-events"},
                 {6, "demo-day-trouble-events"},
                 {7, "demo-day-power-events"}};
    for (const auto &list : lists) {
        SCOPED_TRACE(list.types);
        table = browse(list.types, storedLog(list.types));
        EXPECT_GT(table->Rows(), 1) << "an empty list";
        SaveArtefact(window.get(), QString::fromLatin1(list.picture));
    }
}
