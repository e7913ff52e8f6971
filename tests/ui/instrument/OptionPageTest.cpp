// The Option page on the real main window, offscreen: the page in every state of the switches and
// the link, the identity boxes' key filter and whole-text rule, the interval list, the clocks on a
// fixed clock, and the calibration grid's filling.
#include "ui/main/ArtefactsHelper.h"
#include "OptionPageFixture.h"

#include "core/OleDate.h"
#include "core/Readings.h"
#include "core/TextHelpers.h"
#include "core/TextForms.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "ui/instrument/OptionCommands.h"
#include "ui/instrument/CalibrationGrid.h"
#include "ui/instrument/OptionPage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The back colour of a calibration-grid tick cell for a channel that is switched off.
constexpr int32_t kGrey = RgbValue(192, 192, 192);
// The back colour of the calibration grid's span column in service mode.
constexpr int32_t kCyan = RgbValue(192, 255, 255);

// One settings-grid row as the page shows it: title, tick, warning, alarm, auto cal.
struct GridRow {
    // The gas title as shown, or the default instrument's title when the page is blank.
    QString title;
    // FlexGrid::Checked or FlexGrid::Unchecked, compared with the cell's tick state.
    int tick;
    // The level texts as shown: "-----" where there is no value, or where the channel is off or
    // has no gas.
    QString warning, alarm, autoCal;
};

}  // namespace

TEST(AlarmOrder, OnlyAWarningAboveItsAlarmIsOutOfOrder) {
    // A level of -101 on either side counts as in order here, even 60 over -101. Equal levels
    // count as in order, and only a real warning above its alarm fails, down to a 0.1 difference.
    const struct { float warning, alarm; bool inOrder; } cases[] = {
        {60, 50, false}, {50, 50, true}, {40, 50, true}, {-101, 50, true}, {60, -101, true}, {0, -101, true},
        {50.5f, 50.4f, false},
    };
    // A default record. Both levels of channel 2 are rewritten in every case, so no case depends
    // on the one before it.
    clsInstrument record;
    for (const auto &c : cases) {
        record.setWarning(2, c.warning);
        record.setAlarm(2, c.alarm);
        EXPECT_EQ(ValidateAlarmOrder(record, 2), c.inOrder) << c.warning << " / " << c.alarm;
    }
}

TEST(DefaultSpanValues, UnsetEntriesOfTheFirstFourChannelsTakeTheInstrumentsOrTheDefaultValue) {
    // The default instrument is shared and the settings are program-wide, so both are saved here
    // and put back at the end.
    const std::shared_ptr<clsInstrument> &defaults = DefaultInstrument();
    const std::array<float, 4> kept{defaults->AutoCalib(0), defaults->AutoCalib(1), defaults->AutoCalib(2),
                                    defaults->AutoCalib(3)};
    const std::array<float, 8> factoryBefore = Settings().FactoryAutoCal;
    for (int16_t i = 0; i < 4; ++i)
        defaults->setAutoCalib(i, 50 + i);
    clsInstrument connected;
    connected.setAutoCalib(1, 30);
    connected.setAutoCalib(3, 0);  // a value of 0 is a value
    connected.setAutoCalib(4, 70);
    // Only channel 0 has a factory value, 12. Every other entry is unset (-101).
    Settings().FactoryAutoCal = {12, -101, -101, -101, -101, -101, -101, -101};

    FillDefaultSpanValues(connected);
    // Channel 0 keeps its 12. Channel 1 takes the connected 30, channel 2 the default's 52 since
    // the connected value is unset, and channel 3 the connected 0. Channel 4 stays -101 despite
    // the connected 70, because only the first four channels are filled.
    const std::array<float, 8> expected{12, 30, 52, 0, -101, -101, -101, -101};
    EXPECT_EQ(Settings().FactoryAutoCal, expected);

    // The shared default instrument and the settings get their values back, so later tests see
    // them unchanged.
    for (int16_t i = 0; i < 4; ++i)
        defaults->setAutoCalib(i, kept[i]);
    Settings().FactoryAutoCal = factoryBefore;
}

// The page in every state of the switches and the link: what is filled, what is enabled and
// shown, the settings grid's cells and colours, and the calibration grid's header, titles, ticks
// and column 2.
TEST_F(OptionPageTest, FillsOrBlanksEveryStateOfTheSwitchesAndTheLink) {
    // filled is true in service mode, or when the link is up and a read has set the comm flags;
    // settings mode alone does not fill the page.
    const struct {
        bool service, settings, linked, commFlags;
        bool filled;
    } cases[] = {
        {false, false, false, false, false}, {false, false, true, false, false}, {false, false, false, true, false},
        {false, false, true, true, true},    {false, true, false, false, false}, {false, true, true, true, true},
        {true, false, false, false, true},   {true, false, true, true, true},    {true, true, true, false, true},
    };
    // The settings grid of the described record. CO is off, so its levels show dashes. H2S has no
    // decimal point, so it shows 60. The auto cal column shows dashes in every row.
    const std::vector<GridRow> recordRows = {
        {"CH4(100%LEL)", FlexGrid::Checked, "10.0", "50.0", "-----"},
        {"O2(25VOL%)", FlexGrid::Checked, "19.5", "18.0", "-----"},
        {"CO(1000ppm)", FlexGrid::Unchecked, "-----", "-----", "-----"},
        {"H2S(100ppm)", FlexGrid::Checked, "60", "60", "-----"},
        {"----(---)", FlexGrid::Unchecked, "-----", "-----", "-----"},
        {"----(---)", FlexGrid::Unchecked, "-----", "-----", "-----"},
        {"----(---)", FlexGrid::Unchecked, "-----", "-----", "-----"},
    };
    for (const auto &c : cases) {
        ServiceMode = c.service;
        SettingsMode = c.settings;
        // The settings are reset and the window rebuilt for each case, so no lock, colour or text
        // carries over.
        ResetProgramSettings();
        LoadWindow();
        DescribeReadInstrument();
        clsInstrument &record = window->ConnectedInstrument();
        record.setCommFlags(c.commFlags);
        // Status 2 is the linked state. Being linked also needs the comm flags from a read.
        window->link().setStatus(c.linked ? 2 : 0);
        const bool linked = c.linked && c.commFlags;
        // The factory values are taken before the page opens, because the service-mode span column
        // is checked against them.
        const std::array<float, 8> factory = Settings().FactoryAutoCal;
        // Side button 4 shows page 5.
        window->cmdInst_Click(4);
        SCOPED_TRACE(testing::Message() << "service " << c.service << " settings " << c.settings << " linked "
                                        << c.linked << " read " << c.commFlags);

        // Filling the grid clears its edit-busy flag again.
        EXPECT_FALSE(window->state().GridEditBusy);
        EXPECT_EQ(visiblePage(), 5);
        const QStringList identity{box(0).text(), box(1).text(), box(2).text()};
        EXPECT_EQ(identity, c.filled ? QStringList({"SN-0042", "Pit 7", "crew"}) : QStringList({"", "", ""}));
        // A blank page shows the list's default of 300.
        EXPECT_EQ(intervalList().currentText(), c.filled ? "60" : "300");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(control(Indexed("cmdOption", i))->isEnabled(), c.filled) << "cmdOption " << i;
        // These controls are shown only in service mode, filled or not.
        for (const char *name : {"cmdOptionDisp(6)", "cmdOptionDisp(15)", "cmdOptionDisp(7)", "cmdOption(2)",
                                 "cmdOption(3)", "fraOptionType", "fraOptionHC", "fraOptionElem",
                                 "cmdOptionDisp(8)", "cmdOptionDisp(9)", "cmdOptionDisp(10)"})
            EXPECT_EQ(control(name)->isVisibleTo(window->page(5)), c.service) << name;
        if (c.filled) {
            EXPECT_TRUE(control("cmdOptionDisp(6)")->isEnabled() && control("cmdOptionDisp(7)")->isEnabled());
        }

        FlexGrid &grid = settingsGrid();
        // The settings grid is shown in service or settings mode.
        EXPECT_EQ(grid.isVisibleTo(window->page(5)), c.service || c.settings);
        if (c.service || c.settings) {
            EXPECT_EQ(RowTexts(grid, 0), QStringList({"", "Sensor", "Warning and Alarm point", "Warning and Alarm point", ""}));
            EXPECT_EQ(RowTexts(grid, 1), QStringList({"Gas", "Enable", "Warning", "Alarm", "Auto Cal."}));
            // The header "Warning and Alarm point" spans columns 2 and 3 of row 0: x 2, y 0, width
            // 2, height 1.
            EXPECT_EQ(grid.MergedRange(0, 2), QRect(2, 0, 2, 1));
            for (int n = 0; n < 7; ++n) {
                const int row = n + 2;
                GridRow expected = recordRows[n];
                if (!c.filled) {  // the default instrument's titles, nothing ticked
                    const clsInstrument &d = *DefaultInstrument();
                    expected = {GasTitle(d.GasName(n), d.GasUnit(n), d.GasFullScale(n)), FlexGrid::Unchecked, "-----",
                                "-----", "-----"};
                }
                EXPECT_EQ(RowTexts(grid, row),
                          QStringList({expected.title, "", expected.warning, expected.alarm, expected.autoCal}))
                    << "channel " << n;
                EXPECT_EQ(grid.CellChecked(row, 1), expected.tick) << "channel " << n;
                // Channel 3 is locked by DescribeReadInstrument in every case, so its tick cell
                // takes the fixed colour and true data even on a blank page.
                const bool locked = n == 3;
                EXPECT_EQ(grid.CellBackColor(row, 1), locked ? grid.BackColorFixed() : 0) << "channel " << n;
                EXPECT_EQ(grid.CellData(row, 1).toBool(), locked) << "channel " << n;
                // Only channel 1 of a filled page turns red: warning 19.5 above alarm 18. H2S's
                // equal 60 and 60 does not.
                const int32_t level = c.filled && n == 1 ? kRed : 0;
                EXPECT_EQ(grid.CellBackColor(row, 2), level) << "channel " << n;
                EXPECT_EQ(grid.CellBackColor(row, 3), level) << "channel " << n;
                for (int column = 1; column < 5; ++column)
                    EXPECT_EQ(grid.CellAlignment(row, column), FlexGrid::AlignCenterCenter);
            }
            EXPECT_EQ(grid.CellAlignment(1, 0), FlexGrid::AlignCenterCenter);
            EXPECT_EQ(grid.CellAlignment(0, 2), FlexGrid::AlignCenterCenter);
        }

        const FlexGrid &cal = calibrationGrid();
        ASSERT_EQ(cal.Rows(), 8);
        ASSERT_EQ(cal.Cols(), 4);
        // Service mode marks the auto cal column "(F)" for the factory values it shows.
        EXPECT_EQ(cal.FormatString(), c.service ? "Gas|Span|Auto Cal.(F)|Current Reading" : "Gas|Span|Auto Cal.|Current Reading");
        EXPECT_EQ(RowTexts(cal, 0), cal.FormatString().split('|'));
        for (int n = 0; n < 7; ++n) {
            const int row = n + 1;
            // Linked, the record's titles are shown. Otherwise channels 0 to 3 show the default
            // instrument's titles and channels 4 to 6 stay empty.
            QString title = linked ? recordRows[n].title : QString();
            if (!linked && n < 4) {
                const clsInstrument &d = *DefaultInstrument();
                title = GasTitle(d.GasName(n), d.GasUnit(n), d.GasFullScale(n));
            }
            EXPECT_EQ(cal.TextMatrix(row, 0), title) << "channel " << n;
            // The ticks follow the record's switches whether or not anything is linked.
            const bool on = record.GasEnabled(n);
            EXPECT_EQ(cal.CellChecked(row, 1), on ? FlexGrid::Checked : FlexGrid::Unchecked) << "channel " << n;
            EXPECT_EQ(cal.CellBackColor(row, 1), on ? cal.BackColor() : kGrey) << "channel " << n;
            // Service mode shows the factory values and a linked page the record's auto cal
            // values, both with the channel's decimal point. A channel without gas shows dashes.
            QString span = "-----";
            if (title != "----(---)" && c.service)
                span = FormatReading(factory[n], record.GasPoint(n), false);
            else if (title != "----(---)" && linked)
                span = FormatReading(record.AutoCalib(n), record.GasPoint(n), false);
            EXPECT_EQ(cal.TextMatrix(row, 2), span) << "channel " << n;
            EXPECT_EQ(cal.CellBackColor(row, 2), c.service ? kCyan : 0) << "channel " << n;
            // No reading is shown until the instrument sends one.
            EXPECT_EQ(cal.TextMatrix(row, 3), "") << "channel " << n;
        }
        // The page's own setting of the list stores nothing.
        EXPECT_EQ(record.Intervals(), 60);
        // Filling the list did not mark the interval as changed.
        EXPECT_FALSE(record.Change_Interval());
        // The window is dropped so the next case loads a new one under its own modes.
        window.reset();
    }
}

TEST_F(OptionPageTest, ServiceModeBeforeAnyReadShowsTheRecordsStartValues) {
    ServiceMode = true;
    LoadWindow();
    window->cmdInst_Click(4);
    // Before any read the record's identities are "*", and service mode fills the page with them.
    EXPECT_EQ(box(0).text(), "*");
    EXPECT_EQ(box(2).text(), "*");
    EXPECT_EQ(intervalList().currentText(), "300");
    EXPECT_TRUE(control("cmdOption(0)")->isEnabled());
    for (int row = 2; row < 9; ++row)
        EXPECT_EQ(RowTexts(settingsGrid(), row), QStringList({"----(---)", "", "-----", "-----", "-----"}));
    // Opening the page did not mark the interval as changed.
    EXPECT_FALSE(window->ConnectedInstrument().Change_Interval());
}

TEST_F(OptionPageTest, AnIntervalNotInTheListShows300AndOnlyAUsersChoiceStoresOne) {
    ServiceMode = true;
    LoadWindow();
    DescribeReadInstrument();
    clsInstrument &record = window->ConnectedInstrument();
    // 120 is not one of the list's entries, so the list cannot show it.
    record.setIntervals(120);
    record.ClearChangeFlags();
    window->cmdInst_Click(4);
    // The list falls back to 300, while the record keeps its 120 and is not marked changed.
    EXPECT_EQ(intervalList().currentText(), "300");
    EXPECT_EQ(record.Intervals(), 120);
    EXPECT_FALSE(record.Change_Interval());

    // The user steps the list down to "600".
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&intervalList(), &down);
    // Down steps from 300 to the next entry, 600. This user choice is stored and flagged.
    EXPECT_EQ(intervalList().currentText(), "600");
    EXPECT_EQ(record.Intervals(), 600);
    EXPECT_TRUE(record.Change_Interval());
}

// The key filter of the identity boxes: typed keys by the rule of each box, pastes by the same
// rule over the whole text; the record takes the text from before each key that passes.
TEST_F(OptionPageTest, IdentityBoxesTakeOnlyTheirCharactersUpToTheirLimit) {
    LoadWindow();
    window->cmdInst_Click(4);
    clsInstrument &record = window->ConnectedInstrument();
    const struct {
        int box;
        QString before;
        int key;
        QString text;
        QString after;
        bool beep;
    } cases[] = {
        {0, "ABCDEFGHIJK", Qt::Key_L, "L", "ABCDEFGHIJKL", false},   // the twelfth serial character
        {0, "ABCDEFGHIJKL", Qt::Key_M, "M", "ABCDEFGHIJKL", true},   // a thirteenth
        {1, "ABCDEFGHIJ", Qt::Key_K, "K", "ABCDEFGHIJ", true},        // an eleventh station character
        {2, "abc", Qt::Key_D, "d", "abcd", false},                    // lower case stays
        {2, "", Qt::Key_Asterisk, "*", "*", false},
        {2, "a", Qt::Key_Space, " ", "a ", false},
        {1, "", Qt::Key_Minus, "-", "-", false},
        {0, "", Qt::Key_Underscore, "_", "", true},
        {1, "A", Qt::Key_Period, ".", "A", true},
        {2, "A", Qt::Key_Slash, "/", "A", true},
        {0, "A", Qt::Key_Eacute, QString(QChar(0xE9)), "A", true},
        {1, "A", Qt::Key_Return, "\r", "A", true},
        {0, "ABCDEFGHIJKL", Qt::Key_Backspace, "\b", "ABCDEFGHIJK", false},  // Backspace at the limit
        {1, "A", Qt::Key_Left, "", "A", false},  // a key that types nothing is no key press of the box
    };
    for (const auto &c : cases) {
        QLineEdit &target = box(c.box);
        // The box gets its text before the record is set to "none" and the flags cleared, so only
        // the key's own handling can store anything.
        target.setText(c.before);
        record.setSerialNo("none");
        record.setStationID("none");
        record.setUserID("none");
        record.ClearChangeFlags();
        const int beeps = dialogs.beeps();
        EXPECT_EQ(type(target, c.key, c.text), c.after) << c.box << " " << c.before.toStdString() << " + " << c.text.toStdString();
        EXPECT_EQ(dialogs.beeps() - beeps, c.beep ? 1 : 0) << c.before.toStdString() << " + " << c.text.toStdString();
        // A key that passed stored the text from before it.
        const bool stored = !c.beep && !c.text.isEmpty();
        const QString field = c.box == 0 ? record.SerialNo() : c.box == 1 ? record.StationID() : record.UserID();
        // A blank text is stored as "*", as the "*" case shows with its empty before-text.
        EXPECT_EQ(field, stored ? BlankToStar(c.before) : QString("none")) << c.before.toStdString() << " + " << c.text.toStdString();
    }

    // Pastes: the whole text obeys the box's rule, or the paste is refused with a beep.
    const struct { int box; QString before, clipboard, after; } pastes[] = {
        {1, "", "AB-12", "AB-12"},
        {1, "", "AB_12", ""},
        {1, "ABCDEFGH", "XYZ", "ABCDEFGH"},
        {0, "ABCDEFGH", "XYZ", "ABCDEFGHXYZ"},
        {2, "", "a/b", ""},
    };
    for (const auto &p : pastes) {
        QLineEdit &target = box(p.box);
        target.setText(p.before);
        QApplication::clipboard()->setText(p.clipboard);
        const int beeps = dialogs.beeps();
        // The paste is sent as a Ctrl+V key press carrying its control character, so it goes
        // through the box's key filter.
        EXPECT_EQ(type(target, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier), p.after) << p.clipboard.toStdString();
        // A refused paste leaves the text unchanged and beeps once. A paste that is taken does not
        // beep.
        EXPECT_EQ(dialogs.beeps() - beeps, p.after == p.before ? 1 : 0) << p.clipboard.toStdString();
    }
}

TEST_F(OptionPageTest, LeavingABoxStoresItsWholeText) {
    LoadWindow();
    window->cmdInst_Click(4);
    clsInstrument &record = window->ConnectedInstrument();
    box(0).setText("SN 1");
    box(1).setText("  ");
    box(2).clear();
    for (int i = 0; i < 3; ++i)
        leave(box(i));
    EXPECT_EQ(record.SerialNo(), "SN 1");
    // Text of spaces or no text at all is stored as "*". "SN 1" keeps its inner space.
    EXPECT_EQ(record.StationID(), "*");
    EXPECT_EQ(record.UserID(), "*");
    EXPECT_TRUE(record.Change_SerialNo() && record.Change_StationID() && record.Change_UserID());

    // Switching to another window, or the page refilled under the box, is no leaving for another
    // control: a download's identity is not overwritten by what the box held.
    record.ClearChangeFlags();
    box(0).setText("later");
    // None of these focus reasons stores the box, so the serial stays "SN 1" and unflagged.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(&box(0), &away);
    }
    EXPECT_EQ(record.SerialNo(), "SN 1");
    EXPECT_FALSE(record.Change_SerialNo());
}

TEST_F(OptionPageTest, SuffixBoxStoresItsTextAsTypedAndRefusesWhatWouldLeaveTheProgramFolder) {
    ServiceMode = true;
    LoadWindow();
    QLineEdit &suffix = *control<QLineEdit>("txtSuffix");
    suffix.setText(" _site 1 ");
    leave(suffix);
    // The suffix is stored exactly as typed, with its spaces and underscore.
    EXPECT_EQ(Settings().RecordSuffix, " _site 1 ");

    // setText skips the key filter, so the box holds "a." before any key is typed.
    suffix.setText("a.");
    EXPECT_EQ(type(suffix, Qt::Key_Period, "."), "a.");
    EXPECT_EQ(type(suffix, Qt::Key_Slash, "/"), "a.");
    EXPECT_EQ(type(suffix, Qt::Key_Backslash, "\\"), "a.");
    EXPECT_EQ(type(suffix, Qt::Key_B, "b"), "a.b");
    QApplication::clipboard()->setText("/../etc");
    EXPECT_EQ(type(suffix, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier), "a.b");
    // Four beeps: the period, the slash, the backslash and the paste.
    EXPECT_EQ(dialogs.beeps(), 4);
    leave(suffix);
    EXPECT_EQ(Settings().RecordSuffix, "a.b");
}

// The clocks on a fixed clock: the PC clock alone while nothing is linked; once linked, both only
// when the second's text changes, the instrument's by its offset.
TEST_F(OptionPageTest, ClocksFollowTheLinkAndChangeOncePerSecond) {
    // Two seconds before midnight on a leap day, so the next steps cross into the last second of
    // the day.
    OleDate now = testsupport::at(2024, 2, 29, 23, 59, 58);
    SetOleClock([&now] { return now; });
    LoadWindow();
    window->cmdInst_Click(4);
    QLabel *pc = control<QLabel>("lblOption(5)");
    QLabel *instrument = control<QLabel>("lblOption(6)");
    // Not linked, the instrument clock is emptied on every tick, even of a stale text.
    instrument->setText("stale");
    window->tmrInter_Timer();
    EXPECT_EQ(pc->text(), GeneralDateText(now));
    EXPECT_EQ(instrument->text(), "");

    const OleDate offset = 90.5 / 86400;  // the instrument runs 90.5 s behind
    window->ConnectedInstrument().setSysDateOffset(offset);
    window->link().setStatus(2);
    // The Tag holds the text of the last second shown. Setting it to the current second makes the
    // next tick see no change.
    pc->setProperty("Tag", GeneralDateText(now));
    pc->setText("kept");
    window->tmrInter_Timer();  // the same second as the Tag: nothing changes
    EXPECT_EQ(pc->text(), "kept");
    EXPECT_EQ(instrument->text(), "");

    // One second on, the text differs from the Tag. Both clocks are written, and the Tag keeps the
    // new second.
    now += 1.0 / 86400;
    window->tmrInter_Timer();
    EXPECT_EQ(pc->text(), GeneralDateText(now));
    EXPECT_EQ(pc->property("Tag").toString(), GeneralDateText(now));
    // The instrument clock shows the PC time less the offset, 90.5 seconds earlier.
    EXPECT_EQ(instrument->text(), GeneralDateText(now - offset));
    pc->setText("kept");
    window->tmrInter_Timer();
    EXPECT_EQ(pc->text(), "kept");

    // Another page shown: the clocks stand still.
    now += 1.0 / 86400;
    // Side button 0 shows another page, and the timer then leaves the labels as they are.
    window->cmdInst_Click(0);
    window->tmrInter_Timer();
    EXPECT_EQ(pc->text(), "kept");
}

// Pictures of the page for a person to look at: English and Japanese, normal, settings and
// service mode, blank and filled.
TEST_F(OptionPageTest, Pictures) {
    const struct { MessageLanguage language; bool service, settings, linked; const char *name; } shots[] = {
        {MessageLanguage::English, false, false, false, "OptionPage-EN-normal-blank"},
        {MessageLanguage::English, false, false, true, "OptionPage-EN-normal-linked"},
        {MessageLanguage::English, false, true, false, "OptionPage-EN-settings-blank"},
        {MessageLanguage::English, true, false, true, "OptionPage-EN-service-linked"},
        {MessageLanguage::Japanese, false, false, true, "OptionPage-JP-normal-linked"},
        {MessageLanguage::Japanese, true, false, false, "OptionPage-JP-service-unlinked"},
        {MessageLanguage::Japanese, true, false, true, "OptionPage-JP-service-linked"},
    };
    for (const auto &s : shots) {
        SelectMessageLanguage(s.language);
        ServiceMode = s.service;
        SettingsMode = s.settings;
        ResetProgramSettings();
        LoadWindow();
        DescribeReadInstrument();
        window->ConnectedInstrument().setCommFlags(s.linked);
        // The shots that count as linked set both the comm flags and status 2, as the fill test
        // needs.
        window->link().setStatus(s.linked ? 2 : 0);
        window->show();
        window->resize(1100, 760);
        window->cmdInst_Click(4);
        // The Tag is cleared so this tick counts as a new second and writes the clocks into the
        // picture.
        control("lblOption(5)")->setProperty("Tag", QString());
        window->tmrInter_Timer();
        SaveArtefact(window.get(), s.name);
        if (s.service && s.linked) {
            for (const QSize size : {QSize(1, 1), QSize(1280, 1024)}) {  // the minimum size, and a large screen
                window->resize(size);
                // Resize is called after each size change so the page lays itself out for it.
                window->Resize();
                SaveArtefact(window.get(), QString(s.name) + (size.width() == 1 ? "-minimum" : "-1280x1024"));
            }
            window->resize(1100, 760);
            window->Resize();
            // The calibration frame in place of the status frame, with the grid this page filled.
            control("fraOption(1)")->hide();
            for (int i = 0; i < 4; ++i)
                control(Indexed("cmdOption", i))->hide();
            control("fraOption(2)")->show();
            window->Resize();
            SaveArtefact(window.get(), QString(s.name) + "-calibration");
        }
        // Each shot loads its own window under its own language and modes.
        window.reset();
    }
}
