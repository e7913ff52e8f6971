// The Instrument Information page of the real main window: blank before an instrument's
// settings are at hand, filled from the instrument the Download page's command read from the
// simulator, the service rows, the marks of a running span calibration, and the locked channels a
// download switches on.
#include "ArtefactsHelper.h"
#include "ConnectedWindowFixture.h"

#include "core/OleDate.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "instrument/DefaultInstrument.h"
#include "platform/RgbValue.h"

#include <QGroupBox>
#include <QLabel>

namespace {

using testsupport::at;

const char *const kCalibratedInstrument = R"(user USER01
station ST-A
serial SN0001
program 123
sum 3A7F
warning 0 -
latest 0 2024-04-30 09:15:00 0 50
latest 2 2024-04-30 09:20:00 20.5 20.9
latest 3 2024-04-30 09:25:00 0 100
)";

const QString kDash = QStringLiteral("-----");

}  // namespace

class InstrumentPageTest : public ConnectedWindowTest {
protected:
    void ShowPage() { control<QPushButton>("cmdInst(1)")->click(); }
    QString Caption() { return control<QGroupBox>("fraMenu(1)")->title(); }
    QString Value(int label) { return control<QLabel>(Indexed("lblInst", label))->text(); }
    bool Shown(int label) { return !control(Indexed("lblInst", label))->isHidden(); }
    FlexGrid *Summary() { return control<FlexGrid>("vfgInst"); }
    FlexGrid *Sensors() { return control<FlexGrid>("vfgInstSensor"); }
    static QString Language() { return LanguageCode() == "JP" ? QStringLiteral("jp") : QStringLiteral("en"); }
};

TEST_F(InstrumentPageTest, BeforeAnyInstrumentWasReadItShowsTheSettingsFileGasTable) {
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(language);
        frmMain &w = LoadWindow();
        w.show();
        ShowPage();
        EXPECT_EQ(visiblePage(), 1);
        EXPECT_EQ(Caption(), LoadMessage(5057));
        for (int label : {3, 4, 5})
            EXPECT_EQ(Value(label), "") << label;
        for (int label : {6, 7, 8, 9})
            EXPECT_FALSE(Shown(label)) << label;

        EXPECT_EQ(RowTexts(Summary(), 0), QStringList({"", "Calibration History", "Calibration History",
                                                       "Calibration History", "Calibration History"}));
        EXPECT_EQ(Summary()->MergedRange(0, 1), QRect(1, 0, 4, 1)) << "one title over the four columns";
        EXPECT_EQ(RowTexts(Summary(), 1), QStringList({"Gas", "Calib.Date", "Before", "After", "A.Cal."}));
        EXPECT_EQ(Sensors()->MergedRange(0, 2), QRect(2, 0, 2, 1));
        const clsInstrument &gases = *DefaultInstrument();
        for (int16_t n = 0; n < 7; ++n) {
            const QString title = GasTitle(gases.GasName(n), gases.GasUnit(n), gases.GasFullScale(n));
            EXPECT_EQ(RowTexts(Summary(), 2 + n), QStringList({title, "", kDash, kDash, kDash})) << n;
            EXPECT_EQ(RowTexts(Sensors(), 2 + n), QStringList({title, "", kDash, kDash})) << n;
            EXPECT_EQ(Sensors()->CellChecked(2 + n, 1), FlexGrid::Unchecked) << n;
        }
        SaveArtefact(window.get(), "frmMain-instrument-page-blank-" + Language());
    }
}

TEST_F(InstrumentPageTest, ConnectedItShowsTheInstrumentAndInServiceModeItsProgram) {
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(language);
        frmMain &w = ConnectAndRead(kCalibratedInstrument);
        // The download filled the page before the latest calibrations came in; the side button
        // shows them.
        EXPECT_EQ(Caption(), LoadMessage(5059));
        w.ConnectedInstrument().setCalibDate(3, at(1999, 12, 31, 10, 0));
        w.ConnectedInstrument().setCalibDate(4, 0);
        ShowPage();
        EXPECT_EQ(Caption(), LoadMessage(5059));
        EXPECT_EQ(QStringList({Value(3), Value(4), Value(5)}), QStringList({"SN0001", "ST-A", "USER01"}));
        for (int label : {6, 7, 8, 9})
            EXPECT_FALSE(Shown(label)) << label;

        const QStringList summary[7] = {
            {"CH4(100%LEL)", GeneralDateText(at(2024, 4, 30, 9, 15)), "0", "50", kDash},
            {"----(---)", kDash, kDash, kDash, kDash},
            {"O2(25vol%)", GeneralDateText(at(2024, 4, 30, 9, 20)), "20.5", "20.9", kDash},
            {"CO(500ppm)", kDash, "0", "100", kDash},   // calibrated in 1999
            {"H2S(30ppm)", kDash, "-----", "-----", kDash},  // on the zero date, no readings
        };
        for (int16_t n = 0; n < 5; ++n)
            EXPECT_EQ(RowTexts(Summary(), 2 + n), summary[n]) << n;
        for (int16_t n = 5; n < 7; ++n)
            EXPECT_EQ(Summary()->TextMatrix(2 + n, 4), kDash) << n;

        const struct { QStringList row; int tick; } sensors[] = {
            {{"CH4(100%LEL)", "", kDash, "50"}, FlexGrid::Checked},  // warning unset
            {{"----(---)", "", kDash, kDash}, FlexGrid::Unchecked},
            {{"O2(25vol%)", "", "19.5", "18.0"}, FlexGrid::Checked},
        };
        for (int16_t n = 0; n < 3; ++n) {
            EXPECT_EQ(RowTexts(Sensors(), 2 + n), sensors[n].row) << n;
            EXPECT_EQ(Sensors()->CellChecked(2 + n, 1), sensors[n].tick) << n;
        }
        // A channel switched off shows no levels, whatever the record holds.
        w.ConnectedInstrument().setWarning(2, 19);
        w.ConnectedInstrument().setGasEnabled(2, false);
        ShowPage();
        EXPECT_EQ(RowTexts(Sensors(), 4), QStringList({"O2(25vol%)", "", kDash, kDash}));
        EXPECT_EQ(Sensors()->CellChecked(4, 1), FlexGrid::Unchecked);
        w.ConnectedInstrument().setGasEnabled(2, true);
        ShowPage();
        SaveArtefact(window.get(), "frmMain-instrument-page-connected-" + Language());

        ServiceMode = true;
        ShowPage();
        for (int label : {6, 7, 8, 9})
            EXPECT_TRUE(Shown(label)) << label;
        EXPECT_EQ(Value(7), "00123");
        EXPECT_EQ(Value(9), "3A7F");
        SaveArtefact(window.get(), "frmMain-instrument-page-service-" + Language());

        // A link reset blanks the page again, with the service rows kept and emptied.
        w.link().setStatus(uclHvif::StatusIdle);
        ShowPage();
        EXPECT_EQ(Caption(), LoadMessage(5057));
        EXPECT_TRUE(Shown(7));
        EXPECT_EQ(Value(7), "");
        ServiceMode = false;
        window.reset();
    }
}

// While a span calibration runs, a requested channel whose calibration date is not of the last
// two hours did not take the span: its row is red and says so, with the reading before.
TEST_F(InstrumentPageTest, RunningSpanMarksTheRequestedChannelsItDidNotReach) {
    frmMain &w = ConnectAndRead(kCalibratedInstrument);
    const OleDate now = at(2024, 5, 1, 12, 0);
    SetOleClock([now] { return now; });
    clsInstrument &record = w.ConnectedInstrument();
    const OleDate dates[7] = {at(2024, 5, 1, 11, 0),  at(2024, 5, 1, 11, 30), at(2024, 5, 1, 9, 59),
                              at(2024, 5, 1, 12, 1), at(2024, 5, 1, 10, 1),  at(2024, 4, 1), at(2024, 4, 1)};
    for (int16_t n = 0; n < 7; ++n) {
        record.setCalibDate(n, dates[n]);
        record.setCalibBefore(n, 3);
        record.setCalibAfter(n, 40);
    }
    w.state().SpanRequested = {true, true, true, true, true, false, false};
    OperationState = 4;
    ShowPage();

    const QString failed = QStringLiteral("FAIL");
    const struct { QStringList row; bool red; } expected[7] = {
        {{"CH4(100%LEL)", GeneralDateText(dates[0]), "3", "40", kDash}, false},
        {{"----(---)", GeneralDateText(dates[1]), "3", "40", kDash}, false},  // no gas: shown all the same
        {{"O2(25vol%)", GeneralDateText(dates[2]), "3.0", failed, kDash}, true},  // too early
        {{"CO(500ppm)", GeneralDateText(dates[3]), "3", failed, kDash}, true},  // later than now
        {{"H2S(30ppm)", GeneralDateText(dates[4]), "3.0", "40.0", kDash}, false},
        {{"----(---)", kDash, kDash, kDash, kDash}, false},  // not requested
    };
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(RowTexts(Summary(), 2 + n), expected[n].row) << n;
        EXPECT_EQ(Summary()->CellBackColor(2 + n, 0), 0) << n;
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(Summary()->CellBackColor(2 + n, column), expected[n].red ? RgbValue(255, 0, 0) : 0)
                << n << "," << column;
    }
    SaveArtefact(window.get(), "frmMain-instrument-page-span-marks");

    // Once the span is over the page shows the rows plainly again.
    OperationState = 0;
    ShowPage();
    EXPECT_EQ(Summary()->TextMatrix(4, 3), "40.0");
    EXPECT_EQ(Summary()->CellBackColor(4, 1), 0);
}

// A download in which a channel the settings file locks is reported off switches it on in the
// record, marked changed, before the status box, this page and the Option page are filled.
TEST_F(InstrumentPageTest, DownloadSwitchesTheLockedChannelsOnBeforeThePagesAreFilled) {
    QStringList seen;
    ASSERT_TRUE(describeInstrument(kCalibratedInstrument));
    frmMain &w = LoadWindow();
    w.show();
    Settings().GasLocked[1] = true;  // reported without a gas
    Settings().GasLocked[5] = true;  // beyond the channels the lock applies to
    w.routines().ShowOptionPage = [&] {
        seen << control<QLabel>("lblStatus(5)")->text() << Value(3) << Summary()->TextMatrix(3, 0);
    };
    Settings().LinkDelay = 0;
    w.link().Connected();
    control<QPushButton>("cmdDown(1)")->click();

    EXPECT_EQ(seen, QStringList({"SN0001", "SN0001", "----(---)"})) << "the Option page is filled last";
    const clsInstrument &record = w.ConnectedInstrument();
    EXPECT_TRUE(record.GasEnabled(1));
    EXPECT_TRUE(record.Change_GasEnable(1));
    EXPECT_FALSE(record.GasEnabled(5));
    EXPECT_FALSE(record.Change_GasEnable(5));
    EXPECT_EQ(Sensors()->CellChecked(3, 1), FlexGrid::Checked);
    EXPECT_EQ(Sensors()->CellChecked(7, 1), FlexGrid::Unchecked);
    EXPECT_EQ(visiblePage(), 0) << "the download leaves the Download page in front";
}
