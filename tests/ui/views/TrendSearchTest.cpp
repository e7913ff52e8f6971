// The trend search: the query on a database made for the test, the flag and cell tests, and the
// presses on the Log Browse page's table and graph that open the trend-search window.
#include "BrowseViewFixture.h"

#include "support/MouseClicks.h"

#include <QFile>
#include "platform/RgbValue.h"
#include "platform/Twips.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/TrendSearch.h"
#include "ui/views/frmIntermittence.h"

using namespace browsetest;

namespace {

OleDate EventTime() { return OleDateFromDateTime(At(8, 2)); }

// A head row of the given kind, serial number and time, `seconds` from the event time.
int32_t InsertHead(int32_t types, const QString &serialNo, int seconds) {
    Database db = OpenLogDatabase(true);
    const int32_t seqNo = db.query(QStringLiteral("SELECT COALESCE(MAX(SeqNo), 0) + 1 AS N FROM Log_Head"))
                              .front()
                              .value(QStringLiteral("N"))
                              .toInt();
    db.exec(QStringLiteral("INSERT INTO Log_Head (SeqNo, Types, SerialNo, Dates) VALUES (?, ?, ?, ?)"),
            {seqNo, types, serialNo, OleDateToIso(OleDateFromDateTime(At(8, 2).addSecs(seconds)))});
    return seqNo;
}

// A mouse move over a point of a shown widget, as the window system hands it on.
void MoveTo(QWidget *widget, const QPoint &at) {
    QWindow *window = widget->window()->windowHandle();
    qt_handleMouseEvent(window, widget->mapTo(widget->window(), QPointF(at)), widget->mapToGlobal(QPointF(at)),
                        Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, 0);
}

}  // namespace

// The nearest alarm trend of the instrument within the window wins, under 600 s from the event,
// the earlier of two equally near; both ends of the window count.
TEST(SearchTrendLog, NearestAlarmTrendOfTheInstrumentInTheWindow) {
    struct Case {
        const char *name;
        std::vector<std::pair<QString, int>> alarmTrends;  // serial number and seconds from the event
        int16_t before, after;
        int expected;  // index into alarmTrends, -1 none
    };
    const QString serial = QStringLiteral("SN-9");
    const std::vector<Case> cases{
        {"after nearer", {{serial, -3}, {serial, 1}}, -10, 10, 1},
        {"tie: the earlier", {{serial, 2}, {serial, -2}}, -10, 10, 1},
        {"start included", {{serial, -10}}, -10, 10, 0},
        {"end included", {{serial, 10}}, -10, 10, 0},
        {"beyond the end", {{serial, 11}, {serial, -11}}, -10, 10, -1},
        {"another instrument", {{QStringLiteral("SN-8"), 0}}, -10, 10, -1},
        {"600 s never", {{serial, 600}, {serial, -700}}, -900, 900, -1},
        {"599 s in a wide window", {{serial, 599}, {serial, 650}}, -900, 900, 0},
        {"a quote in the serial", {{QStringLiteral("O'K"), 0}}, -10, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(LogDatabasePath());
        Settings().TrendSearchBefore = c.before;
        Settings().TrendSearchAfter = c.after;
        // The shown interval trend and an interval trend at the event time are never found.
        const int32_t shown = InsertHead(1, c.alarmTrends.front().first, 0);
        std::vector<int32_t> seqNos;
        for (const auto &[serialNo, seconds] : c.alarmTrends)
            seqNos.push_back(InsertHead(2, serialNo, seconds));
        const QString searched = c.alarmTrends.front().first == QLatin1String("SN-8") ? serial : c.alarmTrends.front().first;
        EXPECT_EQ(SearchTrendLog(shown, searched, EventTime()), c.expected < 0 ? -1 : seqNos[size_t(c.expected)]);
    }
    Settings() = ProgramSettings{};
}

TEST(SearchTrendLog, FlagAndCellTests) {
    for (const char *text : {"WARNING", "ALARM", "OVER"})
        EXPECT_TRUE(IsSearchFlag(QLatin1String(text))) << text;
    for (const char *text : {"Alarm", "ALARM ", "NORMAL", "STEL", ""})
        EXPECT_FALSE(IsSearchFlag(QLatin1String(text))) << text;

    FlexGrid grid;
    grid.setCols(6);
    grid.setRows(3);
    const int32_t red = RgbValue(255, 0, 0);
    const struct {
        int types, row, col;
        const char *text;
        int32_t colour;
        bool search;
    } cells[]{
        {1, 1, 2, "ALARM(12.5)", red, true},   {1, 1, 3, "WARNING", red, true},   {1, 2, 4, "OVER", red, true},
        {1, 1, 2, "ALARM(12.5)", 0, false},    {1, 1, 2, "STEL", red, false},     {1, 1, 2, "ALAR", red, true},
        {1, 0, 2, "ALARM", red, false},        {1, 1, 0, "ALARM", red, false},    {2, 1, 2, "ALARM", red, false},
        {3, 1, 2, "ALARM", red, false},        {1, 1, 2, "Alarm", red, false},
    };
    for (const auto &cell : cells) {
        grid.setTextMatrix(cell.row, cell.col, QLatin1String(cell.text));
        grid.setCellBackColor(cell.row, cell.col, cell.colour);
        EXPECT_EQ(IsSearchCell(cell.types, grid, cell.row, cell.col), cell.search)
            << cell.types << " " << cell.row << "," << cell.col << " " << cell.text;
    }
    EXPECT_FALSE(IsSearchCell(1, grid, -1, -1));
}

// The page's interval trend (the fixture's events: an alarm of the first gas and a warning of the
// second at 08:02, an over-range of the third at 08:04:20) and alarm trends of the same
// instrument near its events.
class TrendSearchPage : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        Settings().TrendSearchBefore = -10;
        Settings().TrendSearchAfter = 10;
        std::vector<std::array<double, 4>> values{{1.5, 20.9, 3, 0}, {12.5, 30.0, 4, 0}, {150, 20.7, 600, 0},
                                                  {2.5, 20.6, 6, 0},  {3.5, 20.5, 7, 0},  {4.5, 20.4, 8, 0}};
        interval = Store<clsIntervals>(sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, values,
                                                          {{1, 2, 2, 0}, {2, 1, 2, 0}, {3, 5, 4, 20}}),
                                       1);
        nearAlarm = storeAlarm(At(8, 2, 3), 5);
        storeAlarm(At(8, 1, 54), 4);  // 6 s before: farther
        search = std::make_unique<TrendSearch>(*view, window, [](const PrintRequest &) {});
    }
    void TearDown() override {
        search.reset();
        LogBrowse::TearDown();
    }

    static int32_t storeAlarm(const QDateTime &alarmPoint, int samples) {
        return Store<clsAlarms>(sim::alarmTrend(1, kTester, Gases("CH4"), alarmPoint, 10, Samples(samples, {5, 20.9, 3, -101})), 2);
    }

    QPoint cellCentre(int row, int col) const {
        return table().visualRect(table().model()->index(row, col)).center();
    }

    // What the opened window showed, read while it was open; the window is then closed by its
    // close box.
    void expectWindow() {
        dialogs.answerModal([this](QDialog &dialog) {
            auto &window = static_cast<frmIntermittence &>(dialog);
            shownSeqNo = window.view().BrowsedAlarm().SeqNo();
            shownGraph = window.view().optBrowse(1)->isChecked();
            pointerWhileOpen = tablePressed ? table().MousePointer() : view->zelGraph()->MousePointer();
            window.close();
        });
    }

    std::unique_ptr<TrendSearch> search;
    int32_t interval = 0;
    int32_t nearAlarm = 0;
    int32_t shownSeqNo = 0;
    bool shownGraph = false;
    bool tablePressed = true;
    int pointerWhileOpen = -1;
};

// A press on a coloured event cell opens the alarm trend logged nearest the event in the window,
// under the hourglass; the right button and cells without an event start nothing.
TEST_F(TrendSearchPage, PressOnAnEventCellOpensTheAlarmTrend) {
    open(1, interval);
    ASSERT_EQ(table().TextMatrix(2, 2), "ALARM(12.5)");
    QWidget *cells = table().viewport();

    MoveTo(cells, cellCentre(2, 2));
    EXPECT_EQ(table().MousePointer(), FlexGrid::PointerCustom);
    EXPECT_FALSE(table().MouseIcon().isNull());
    MoveTo(cells, cellCentre(3, 2));
    EXPECT_EQ(table().MousePointer(), FlexGrid::PointerDefault);

    expectWindow();
    ClickAt(cells, cellCentre(2, 2), Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmIntermittence"});
    EXPECT_EQ(shownSeqNo, nearAlarm);
    EXPECT_EQ(TrendSearchSeqNo, nearAlarm);
    EXPECT_EQ(TrendSearchLogType, 2);
    EXPECT_EQ(pointerWhileOpen, FlexGrid::PointerHourglass);
    EXPECT_EQ(table().MousePointer(), FlexGrid::PointerDefault);

    // The right button belongs to the unit popup; a reading cell and the date cell are no events.
    ClickAt(cells, cellCentre(2, 2), Qt::RightButton);
    ClickAt(cells, cellCentre(3, 2), Qt::LeftButton);
    ClickAt(cells, cellCentre(2, 1), Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence().size(), 1);
}

// Nothing logged near the over-range at 08:04:20: the box says so, with the pointer already back.
TEST_F(TrendSearchPage, NothingFoundSaysSoWithThePointerBack) {
    struct PointerAtBox : ScriptedDialogs {
        const FlexGrid *grid = nullptr;
        int pointer = -1;
        MsgResult message(const MessageRequest &request) override {
            pointer = grid->MousePointer();
            return ScriptedDialogs::message(request);
        }
    };
    PointerAtBox seam;  // the seam in force while it lives
    seam.grid = &table();
    open(1, interval);
    seam.answer(MsgResult::OK);
    ClickAt(table().viewport(), cellCentre(5, 4), Qt::LeftButton);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Trend data not found");
    EXPECT_EQ(seam.messages()[0].title, "Trend search");
    EXPECT_EQ(seam.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(seam.pointer, FlexGrid::PointerDefault);
    EXPECT_EQ(table().MousePointer(), FlexGrid::PointerDefault);
}

// On the graph, a press on a "WARNING", "ALARM" or "OVER" flag searches while the Event box is
// ticked; with the box clear nothing happens.
TEST_F(TrendSearchPage, PressOnAGraphFlagOpensTheAlarmTrend) {
    view->optBrowse(1)->setChecked(true);
    view->chkBrowse(5)->setChecked(true);
    open(1, interval);
    view->optBrowse(1)->click();
    uclZelGraph &graph = *view->zelGraph();
    ASSERT_TRUE(graph.isVisible());
    graph.setGeometry(10, 40, 680, 500);
    graph.Refresh();
    // The alarm flag of the first gas, on its series' flag row.
    const GraphSeriesEvents &flags = graph.model().events[0];
    ASSERT_EQ(flags.EventTexts[0], "ALARM");
    const QPoint flag(TwipsToPixels(graph.xPos(float(flags.EventPoints[0].X))), TwipsToPixels(flags.RowY));
    QWidget *picture = graph.Picture();
    MoveTo(picture, flag);
    EXPECT_EQ(graph.MousePointer(), 99);
    EXPECT_FALSE(graph.MouseIcon().isNull());

    tablePressed = false;
    expectWindow();
    ClickAt(picture, flag, Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmIntermittence"});
    EXPECT_EQ(shownSeqNo, nearAlarm);
    EXPECT_TRUE(shownGraph);
    EXPECT_EQ(pointerWhileOpen, 11);
    EXPECT_EQ(graph.MousePointer(), 0);

    view->chkBrowse(5)->click();
    MoveTo(picture, flag);
    EXPECT_EQ(graph.MousePointer(), 0);
    ClickAt(picture, flag, Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence().size(), 1);
}
