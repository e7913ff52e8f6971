// The demonstration instrument that ./run.sh serves, read from its own file as tq35x-sim reads
// it and downloaded whole by the real main window over a pseudo-terminal: every stored trend
// column holds the gas of one instrument channel, under that channel's name and unit, and the
// Instrument Information page lists each of those gases once, with its levels.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "sim/Description.h"
#include "support/MouseClicks.h"
#include "ui/views/LogNavigator.h"

#include <QPushButton>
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
    frmMain &w = LoadWindow();
    w.resize(1000, 700);
    w.show();
    Settings().LinkDelay = 0;
    w.link().Connected();
    control<QPushButton>("cmdDown(0)")->click();
    const clsInstrument &connected = w.ConnectedInstrument();
    ASSERT_TRUE(connected.CommFlags()) << "the instrument download failed";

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
