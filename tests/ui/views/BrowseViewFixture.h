#pragma once
// The Log Browse view on a page of a window of the test's own, and logs stored from the
// instrument's lines the way a download stores them.
#include "ui/views/LogBrowseView.h"

#include "core/DateText.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarms.h"
#include "logs/clsIntervals.h"
#include "platform/FlexGrid.h"
#include "sim/LogLines.h"
#include "support/ScriptedDialogs.h"
#include "support/StoredLogsFixture.h"
#include "support/TestSupport.h"
#include "ui/print/PrintRequest.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace browsetest {

using namespace testsupport;

inline const sim::LogIdentity kTester{"TESTER", "BENCH", "SN-9"};

inline sim::LogGasTable Gases(const QByteArray &first, double firstScale = 100, double firstStep = 0.1) {
    return {sim::LogGas{first, firstScale, firstStep}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{"CO ", 500, 1},
            sim::LogGas{"***", 0, 1}};
}

inline std::shared_ptr<clsInstrument> TesterInstrument() {
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setUserID(QString::fromLatin1(kTester.userId));
    instrument->setStationID(QString::fromLatin1(kTester.stationId));
    instrument->setSerialNo(QString::fromLatin1(kTester.serialNo));
    instrument->setRomNumber(1300);
    return instrument;
}

inline int32_t LastSeqNo(int32_t types) {
    Database db = OpenLogDatabase(false);
    return db.query(QStringLiteral("SELECT MAX(SeqNo) AS N FROM Log_Head WHERE Types = ?"), {types})
        .front()
        .value(QStringLiteral("N"))
        .toInt();
}

// Stores a downloaded log's lines as the download does: every line tested, then every line kept,
// then each record stored. The new log's SeqNo.
template <typename Collection>
int32_t Store(const QList<QByteArray> &lines, int32_t types) {
    const auto instrument = TesterInstrument();
    Collection collection;
    collection.setInstruments(instrument);
    for (bool test : {true, false})
        for (const QByteArray &line : lines)
            EXPECT_TRUE(collection.SetDatas(QString::fromLatin1(line), test)) << line.toStdString();
    for (auto &record : collection) {
        record.setInstrument(instrument);
        record.Update();
    }
    return LastSeqNo(types);
}

inline QDateTime At(int hour, int minute, int second = 0) { return QDateTime(QDate(2024, 3, 1), QTime(hour, minute, second)); }

inline std::vector<std::array<double, 4>> Samples(int count, const std::array<double, 4> &values) {
    return std::vector<std::array<double, 4>>(size_t(count), values);
}

// An alarm trend whose alarm point is `minute` past noon.
inline int32_t StoreAlarmTrend(int count, const QByteArray &firstGas = "CH4", const std::array<double, 4> &values = {5, 20.9, 3, -101},
                        double firstStep = 0.1, int minute = 0) {
    return Store<clsAlarms>(sim::alarmTrend(1, kTester, Gases(firstGas, 100, firstStep), At(12, minute), 10,
                                            Samples(count, values)),
                            2);
}

inline QStringList RowTexts(const FlexGrid &grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid.Cols(); ++c)
        texts << grid.TextMatrix(row, c);
    return texts;
}

inline QStringList ColumnTexts(const FlexGrid &grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid.Rows(); ++r)
        texts << grid.TextMatrix(r, column);
    return texts;
}

// The view on a page of a window of the test's own: the host shows the page, places the summary
// above the table as the main window does and counts its layouts; channels 0 to 2 are enabled.
class LogBrowse : public testing::Test {
protected:
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        SettingsInstrument *gasTable = Settings().DefaultGasTable;
        Settings() = ProgramSettings{};
        Settings().DefaultGasTable = gasTable;
        Settings().ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
        Settings().ConversionTable = {{QStringLiteral("CH4"), 0.05f}, {QStringLiteral("HC"), 0.1f}};
        SelectedLogType = SelectedSeqNo = 0;
        FirstGasName.clear();
        window.resize(700, 600);
        page = new QGroupBox(&window);
        page->setGeometry(0, 0, 700, 600);
        page->hide();
        LogBrowseView::Host host;
        host.page = page;
        host.showPage = [this] {
            page->show();
            layOut();
        };
        host.layOut = [this] { layOut(); };
        host.gasEnabled = [](int16_t channel) { return channel < 3; };
        host.print = [this](const PrintRequest &request) { printed.push_back(request); };
        host.returnFromPage = [this] { ++returns; };
        host.lastExportFile = &lastExportFile;
        view = std::make_unique<LogBrowseView>(std::move(host));
        window.show();
    }
    void TearDown() override {
        view.reset();
        SelectMessageLanguage(std::nullopt);
        Settings().ShowConverted = false;
        FirstGasName.clear();
        SelectedLogType = SelectedSeqNo = 0;
    }

    void layOut() {
        ++layouts;
        const bool table = view->optBrowse(0)->isChecked();
        view->vfgBrowse()->setVisible(table);
        int top = 40;
        if (!view->vfgSummary()->isHidden()) {
            view->vfgSummary()->setGeometry(10, top, 680, 200);
            top += 210;
        }
        view->vfgBrowse()->setGeometry(10, top, 680, tableHeight);
    }

    // A table height whose last visible row is `bottom` while row 1 is the first below the heading.
    void showRowsUpTo(int bottom) {
        FlexGrid &grid = *view->vfgBrowse();
        tableHeight = (bottom + 1) * grid.rowHeight(0) + 2 * grid.frameWidth();
        layOut();
    }

    void open(int32_t types, int32_t seqNo) {
        SelectedLogType = types;
        SelectedSeqNo = seqNo;
        view->cmdDetail_Click();
    }

    static int32_t fixtureLog(int32_t types, int instrument = 0) {
        Database db = OpenLogDatabase(false);
        const auto rows = db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? AND SerialNo = ? ORDER BY Dates"),
                                   {types, StoredInstruments()[instrument].serial});
        return rows.empty() ? 0 : rows.front().value(QStringLiteral("SeqNo")).toInt();
    }

    FlexGrid &table() const { return *view->vfgBrowse(); }
    FlexGrid &summary() const { return *view->vfgSummary(); }

    ScriptedDialogs dialogs;
    QWidget window;
    QGroupBox *page = nullptr;
    std::unique_ptr<LogBrowseView> view;
    int layouts = 0;
    int tableHeight = 400;
    // What the commands handed to the window: print requests, Return presses, the last export.
    std::vector<PrintRequest> printed;
    int returns = 0;
    QString lastExportFile;
};

}  // namespace browsetest
