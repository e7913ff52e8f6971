// Opening a stored interval trend of 10,000 samples and 2,049 events on the Log Browse page: the
// Detail command up to the filled table (reload, summary and the merged table, where an event
// shares the line of a sample of its second), turn about with the reload alone; the medians are
// printed with their ratio.
//
// The database lies in a temporary folder under $TMPDIR; TMPDIR=/dev/shm leaves the disk out.
#include "BenchSupport.h"
#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsInterval.h"
#include "platform/FlexGrid.h"
#include "ui/views/LogBrowseView.h"

#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 9;
constexpr int kSamples = clsInterval::kSamples;
constexpr int kEvents = clsInterval::kEvents;

// Samples a minute apart; an event every fourth sample, every other one in a sample's second and
// the rest seven seconds after it, on the four gases in turn.
int32_t StoreTrend() {
    clsInterval trend;
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(2);
    trend.setInstrument(instrument);
    const OleDate begin = DateSerial(2006, 4, 10) + TimeSerial(12, 30, 45);
    trend.SetDataAD(QStringLiteral("01AD") + OleDateToDateTime(begin).toString(QStringLiteral("yyMMddHHmmss")) +
                        QStringLiteral("0060    "),
                    false);
    trend.SetDataAC(QStringLiteral("01ACCH4  100  0.1H2S 30.0  0.1 O2 25.0 0.05CO   500    1"), false);
    for (int i = 0; i < kSamples; ++i)
        for (int16_t g = 0; g < 4; ++g)
            trend.AddValue(g, AddSeconds(begin, 60 * (i + 1)), 0.1f * float((i * 7 + g) % 1013));
    for (int e = 0; e < kEvents; ++e)
        trend.AddEvents(int16_t(e % 4), AddSeconds(begin, 60 * (4 * e + 1) + (e % 2 ? 7 : 0)), -102 - e % 12, begin);
    trend.Update();
    Database db = OpenLogDatabase(false);
    return db.query(QStringLiteral("SELECT MAX(SeqNo) AS N FROM Log_Head")).front().value(QStringLiteral("N")).toInt();
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("TQ35X_HOME", folder.path().toLocal8Bit());
    DefaultInstrument();  // the settings' gas table gives the trend's columns their units
    CreateLogDatabase(LogDatabasePath());
    SelectedLogType = 1;
    SelectedSeqNo = StoreTrend();

    QWidget window;
    window.resize(1000, 700);
    auto *page = new QGroupBox(&window);
    page->setGeometry(0, 0, 1000, 700);
    LogBrowseView::Host host;
    host.page = page;
    host.showPage = [page] { page->show(); };
    LogBrowseView view(host);
    view.vfgBrowse()->setGeometry(10, 40, 980, 640);
    window.show();

    const bench::Pair pair = bench::CompareTurnAbout(
        kRuns, [&view] { return bench::Milliseconds([&view] { view.cmdDetail_Click(); }); },
        [] {
            return bench::Milliseconds([] {
                clsInterval trend;
                trend.ClearDatas();
                trend.setSeqNo(SelectedSeqNo);
                trend.ReLoad();
            });
        });
    std::printf("Opening a stored trend on the Log Browse page, median of %d runs each, turn about\n"
                "(goal: the filled table of %d rows under 500 ms):\n",
                kRuns, int(view.vfgBrowse()->Rows()));
    bench::PrintPair("Detail to the filled table against ReLoad alone", pair);
    return 0;
}
