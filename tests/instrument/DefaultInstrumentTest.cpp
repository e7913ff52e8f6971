/*
 * Checks that the shared default instrument record starts with fixed gas-table values and that the
 * settings file round-trips that table, its interval and its spare channel. The fixture puts the
 * global Settings back to a fresh ProgramSettings before and after each test, then clears and
 * re-defaults the shared record, so no test sees another's values. The last test starts from the
 * settings file alone and checks that reading, resetting and writing all reach the record even
 * before DefaultInstrument was asked for.
 */
#include "core/Readings.h"
#include "core/Settings.h"
#include "instrument/DefaultInstrument.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class DefaultInstrumentTest : public testing::Test {
protected:
    void SetUp() override {
        Settings() = ProgramSettings();
        record = DefaultInstrument();
        // Clearing comes before ResetSettingsDefaults so that the defaults, not leftovers from an
        // earlier test, fill the record.
        record->ClearDatas();
        ResetSettingsDefaults();
    }
    void TearDown() override { Settings() = ProgramSettings(); }
    std::shared_ptr<clsInstrument> record;
};

}  // namespace

TEST_F(DefaultInstrumentTest, StartValuesFillTheRecord) {
    EXPECT_EQ(record->Intervals(), 300);
    EXPECT_EQ(record->LogOverWrite(), 1);
    EXPECT_EQ(record->GasName(2), "O2");
    EXPECT_EQ(record->GasUnit(3), "ppm");
    EXPECT_EQ(record->Warning(2), 19.5f);
    EXPECT_FALSE(record->GasEnabled(6));
    EXPECT_EQ(LogColumnUnit(1, 1), "VOL%");
    EXPECT_EQ(LogColumnUnit(1, 2), "ppm");
    EXPECT_EQ(GasColumnTitle(*record, 0, true), "CH4(100%LEL)");
    EXPECT_EQ(GasColumnTitle(*record, 3, false), "CO(ppm)");
    // Index 7 lies past the seven channels, so the title falls back to dashes for both name and
    // unit.
    EXPECT_EQ(GasColumnTitle(*record, 7, true), "----(---)");
}

TEST_F(DefaultInstrumentTest, TheSettingsFileReadsAndWritesTheRecordsGasTable) {
    record->setGasName(4, "NH3");
    record->setGasFullScale(4, 75.5f);
    record->setIntervals(60);
    WriteSettingsFile();
    ResetSettingsDefaults();
    // The reset puts channel 4 back to "CO2", so the values checked after ReadSettingsFile can
    // only have come from the file.
    ASSERT_EQ(record->GasName(4), "CO2");
    ReadSettingsFile();
    EXPECT_EQ(record->GasName(4), "NH3");
    EXPECT_EQ(record->GasFullScale(4), 75.5f);
    EXPECT_EQ(record->Intervals(), 60);

    // Channel 8 reaches only the record's spare levels.
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line's last field, 42, is expected to land in Settings().GasGraphColor[7], while the
    // name 'spare' is not kept.
    file.write("Gas Inst\t8\t'spare'\tTRUE\tTRUE\t1\t'u'\t11\t22\t1\t1\t1\t5\t42\r\n");
    file.close();
    ReadSettingsFile();
    EXPECT_EQ(record->Warning(7), 11);
    EXPECT_EQ(record->Alarm(7), 22);
    EXPECT_EQ(record->GasName(7), "");
    EXPECT_EQ(Settings().GasGraphColor[7], 42);
}

// Whatever the start-up does first, the settings reach the record's gas table: reading, resetting
// and writing before anyone asked for DefaultInstrument lose nothing.
TEST(DefaultInstrumentFirstUse, TheSettingsMakeTheRecordWhenTheyFirstNeedIt) {
    Settings() = ProgramSettings();
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "DefaultValue1" 77 becomes the interval, and gas 5 of the file fills record index 4.
    file.write("DefaultValue1\t77\r\nGas Inst\t5\t'NH3'\tTRUE\tFALSE\t2\t'ppm'\t1\t2\t0.5\t75.5\t3\t4\t5\r\n");
    file.close();
    ReadSettingsFile();
    EXPECT_EQ(DefaultInstrument()->Intervals(), 77);
    EXPECT_EQ(DefaultInstrument()->GasName(4), "NH3");
    EXPECT_EQ(DefaultInstrument()->GasFullScale(4), 75.5f);

    Settings() = ProgramSettings();
    ResetSettingsDefaults();
    EXPECT_EQ(DefaultInstrument()->GasName(4), "CO2");
    Settings() = ProgramSettings();
    EXPECT_NO_THROW(WriteSettingsFile());
    Settings() = ProgramSettings();
}
