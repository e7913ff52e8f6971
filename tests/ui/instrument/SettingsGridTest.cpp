// Editing the Option page's settings grid through the grid's own edit events on the real main
// window, and the gas selection dialog worked as a person works it through the dialog seam.
#include "OptionPageFixture.h"
#include "ui/main/ArtefactsHelper.h"

#include "core/Readings.h"
#include "ui/instrument/OptionPage.h"
#include "ui/instrument/frmGasSel.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class SettingsGridTest : public OptionPageTest {
protected:
    // The page in service mode (or the settings mode alone) over a read instrument whose channel
    // 0 has full scale 100 and a step of 0.5.
    void ShowPage(bool service = true) {
        ServiceMode = service;
        SettingsMode = !service;
        LoadWindow();
        DescribeReadInstrument();
        window->ConnectedInstrument().setGasDesit(0, 0.5f);
        window->ConnectedInstrument().setCommFlags(true);
        window->link().setStatus(2);
        window->show();
        window->cmdInst_Click(4);
    }

    clsInstrument &record() const { return window->ConnectedInstrument(); }

    // The two alternatives of channel 2 that the dialog offers.
    static void OfferTwoGasesOnChannel2() {
        auto &alternatives = Settings().GasChangeTable[2];
        alternatives = {};
        alternatives[0] = {true, "CO", false, "ppm", 500, 1, 0, 25, 50, 100};
        alternatives[1] = {true, "HCN", false, "ppm", 30, 0.1f, 1, 4.7f, 10, 10};
    }

    static QRadioButton *option(QDialog &dialog, int index) {
        return dialog.findChild<QRadioButton *>(QStringLiteral("optGasList(%1)").arg(index));
    }
    static QPushButton *button(QDialog &dialog, int index) {
        return dialog.findChild<QPushButton *>(QStringLiteral("cmdGasSel(%1)").arg(index));
    }
};

}  // namespace

// Typed levels of channel 0 (full scale 100, step 0.5, one decimal): what each entry stores and
// shows, and which are refused with the editor kept open.
TEST_F(SettingsGridTest, TypedLevelsAreRoundedToTheStepOrRefused) {
    ShowPage();
    const struct { QString text; bool stored; float level; QString shown; } cases[] = {
        {"10.3", true, 10.5f, "10.5"}, {"10.25", true, 10.0f, "10.0"}, {"10.75", true, 11.0f, "11.0"},
        {"100", true, 100.0f, "100.0"}, {"0", true, 0.0f, "0.0"},     {"100.1", false, 0, ""},
        {"-1", false, 0, ""},          {"abc", false, 0, ""},         {"1e5", false, 0, ""},
        {"--", true, -101, "-----"},   {"-----", true, -101, "-----"}, {"a--b", true, -101, "-----"},
        {"", true, -101, "-----"},     {"   ", true, -101, "-----"},
    };
    for (const auto &c : cases) {
        record().setWarning(0, 33);
        record().ClearChangeFlags();
        settingsGrid().setTextMatrix(2, 2, "33.0");
        ASSERT_TRUE(enterCell(2, 2, c.text)) << c.text.toStdString();
        EXPECT_EQ(record().Warning(0), c.stored ? c.level : 33.0f) << c.text.toStdString();
        EXPECT_EQ(record().Change_Warn(0), c.stored) << c.text.toStdString();
        EXPECT_EQ(cellEditor() != nullptr, !c.stored) << c.text.toStdString();  // a refused entry stays open
        EXPECT_EQ(settingsGrid().TextMatrix(2, 2), c.stored ? c.shown : QString("33.0")) << c.text.toStdString();
        escapeCell();
        EXPECT_FALSE(window->state().GridEditBusy);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// The page refilled (an instrument download ends) while a level is being typed: the entry stays
// open with the focus and is taken only when the user takes it.
TEST_F(SettingsGridTest, ARefillWhileALevelIsTypedLeavesTheEntryOpen) {
    ShowPage();
    window->activateWindow();
    FlexGrid &grid = settingsGrid();
    grid.setFocus();
    grid.setCurrentCell(2, 2);
    testsupport::Key(&grid, Qt::Key_F2);
    QLineEdit *editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("42");
    ASSERT_TRUE(editor->hasFocus());
    window->routines().ShowOptionPage();
    EXPECT_EQ(record().Warning(0), 10.0f);
    EXPECT_FALSE(record().Change_Warn(0));
    ASSERT_EQ(cellEditor(), editor);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "42");
    testsupport::Key(editor, Qt::Key_Return);
    EXPECT_EQ(record().Warning(0), 42.0f);
    EXPECT_EQ(grid.TextMatrix(2, 2), "42.0");
    EXPECT_EQ(cellEditor(), nullptr);
}

TEST_F(SettingsGridTest, LevelsOutOfOrderTurnRedAndADisabledChannelKeepsWhatIsTyped) {
    ShowPage();
    FlexGrid &grid = settingsGrid();
    ASSERT_TRUE(enterCell(2, 3, "50"));
    ASSERT_TRUE(enterCell(2, 2, "60"));
    EXPECT_EQ(record().Warning(0), 60.0f);
    EXPECT_EQ(grid.CellBackColor(2, 2), kRed);
    EXPECT_EQ(grid.CellBackColor(2, 3), kRed);
    grid.setCurrentCell(3, 3);
    testsupport::Key(&grid, Qt::Key_F2);
    cellEditor()->setText("x");
    testsupport::Key(cellEditor(), Qt::Key_Return);  // refused: the entry stays open
    SaveArtefact(window.get(), "OptionPage-EN-service-editing");
    escapeCell();
    ASSERT_TRUE(enterCell(2, 2, "50"));
    EXPECT_EQ(grid.CellBackColor(2, 2), 0);
    EXPECT_EQ(grid.CellBackColor(2, 3), 0);

    // Channel 2 is off: the level is stored, the cell shows "-----".
    ASSERT_TRUE(enterCell(4, 3, "70"));
    EXPECT_EQ(record().Alarm(2), 70.0f);
    EXPECT_TRUE(record().Change_Alarm(2));
    EXPECT_EQ(grid.TextMatrix(4, 3), "-----");
    EXPECT_EQ(cellEditor(), nullptr);
}

// The cells no entry reaches: headers, titles, ticks (typed), the auto-cal column and locked
// ticks; with the settings switch alone a click does not toggle a tick either.
TEST_F(SettingsGridTest, OnlyTheLevelsTakeTypedText) {
    for (bool service : {true, false}) {
        ShowPage(service);
        FlexGrid &grid = settingsGrid();
        for (QPoint cell : {QPoint(1, 2), QPoint(4, 2), QPoint(1, 5), QPoint(4, 8)}) {
            grid.setCurrentCell(cell.y(), cell.x());
            testsupport::Key(&grid, Qt::Key_7, "7");
            EXPECT_EQ(cellEditor(), nullptr) << cell.x() << "," << cell.y();
        }
        EXPECT_TRUE(enterCell(8, 2, "1"));  // a level of a channel without gas still takes text
        if (!service) {
            clickCell(2, 1);
            EXPECT_EQ(grid.CellChecked(2, 1), FlexGrid::Checked);
            EXPECT_TRUE(record().GasEnabled(0));
        }
        EXPECT_FALSE(window->state().GridEditBusy);
        window.reset();
    }
}

TEST_F(SettingsGridTest, AStepTheLevelCannotBeRoundedToIsRefusedWithAMessage) {
    ShowPage();
    record().setGasDesit(0, 0);
    record().setGasDesit(1, 0.0001f);  // 20 / 0.0001 steps do not fit
    dialogs.answer(MsgResult::OK);
    dialogs.answer(MsgResult::OK);
    ASSERT_TRUE(enterCell(2, 2, "10"));
    escapeCell();
    ASSERT_TRUE(enterCell(3, 2, "20"));
    escapeCell();
    EXPECT_EQ(dialogs.sequence(), QStringList({"This sensor's resolution does not allow this level.",
                                               "This sensor's resolution does not allow this level."}));
    EXPECT_EQ(dialogs.messages()[0].title, "Sensor Level");
    EXPECT_EQ(record().Warning(0), 10.0f);
    EXPECT_EQ(record().Warning(1), 19.5f);
}

// A level the instrument cannot take in five characters is refused at entry, never cut later.
TEST_F(SettingsGridTest, ALevelTooLongForTheInstrumentIsRefused) {
    ShowPage();
    record().setGasFullScale(0, 200000);
    record().setGasDesit(0, 10);
    record().setGasPoint(0, 0);
    ASSERT_TRUE(enterCell(2, 2, "99990"));
    EXPECT_EQ(record().Warning(0), 99990.0f);
    ASSERT_TRUE(enterCell(2, 2, "123456"));
    EXPECT_NE(cellEditor(), nullptr);
    EXPECT_EQ(record().Warning(0), 99990.0f);
    escapeCell();
}

// Numbers are read in the user's locale: a decimal comma under a German one. The check runs in a
// child process whose system locale is German.
TEST_F(SettingsGridTest, ADecimalCommaUnderAGermanLocale) {
    if (!testsupport::RunsInLocale("de_DE.UTF-8"))
        return;
    if (QLocale::system().decimalPoint() != QStringLiteral(","))
        GTEST_SKIP() << "the system locale did not take the German decimal comma";
    ShowPage();
    ASSERT_TRUE(enterCell(2, 2, "10,3"));
    EXPECT_EQ(record().Warning(0), 10.5f);
    EXPECT_EQ(settingsGrid().TextMatrix(2, 2), "10,5");
}

TEST_F(SettingsGridTest, ALockedChannelCannotBeSwitchedOff) {
    ShowPage();
    dialogs.answer(MsgResult::OK);
    clickCell(5, 1);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "This sensor is not removed.");
    EXPECT_EQ(dialogs.messages()[0].title, "Sensor On/Off");
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(settingsGrid().CellChecked(5, 1), FlexGrid::Checked);
    EXPECT_TRUE(record().GasEnabled(3));
    EXPECT_FALSE(record().Change_GasEnable(3));
}

TEST_F(SettingsGridTest, SwitchingAChannelOffAsksFirst) {
    ShowPage();
    dialogs.answer(MsgResult::No);
    clickCell(2, 1);
    EXPECT_EQ(settingsGrid().CellChecked(2, 1), FlexGrid::Checked);
    EXPECT_TRUE(record().GasEnabled(0));
    EXPECT_FALSE(record().Change_GasEnable(0));

    dialogs.answer(MsgResult::Yes);
    clickCell(2, 1);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].text, "Gas Sensor Disable.\r\nReady?");
    EXPECT_EQ(dialogs.messages()[1].title, "Sensor Disable");
    EXPECT_EQ(dialogs.messages()[1].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(record().GasEnabled(0));
    EXPECT_EQ(record().Warning(0), -101.0f);
    EXPECT_EQ(record().Alarm(0), -101.0f);
    EXPECT_EQ(record().AutoCalib(0), -101.0f);
    for (int16_t k = 0; k < 7; ++k)
        EXPECT_TRUE(record().Change_GasEnable(k)) << k;
    EXPECT_TRUE(record().GasEnabled(1));
    EXPECT_EQ(RowTexts(settingsGrid(), 2), QStringList({"CH4(100%LEL)", "", "-----", "-----", "-----"}));
    EXPECT_EQ(settingsGrid().CellChecked(2, 1), FlexGrid::Unchecked);
    EXPECT_EQ(calibrationGrid().CellChecked(1, 1), FlexGrid::Unchecked);  // its span tick goes
    EXPECT_EQ(calibrationGrid().CellChecked(2, 1), FlexGrid::Checked);
    EXPECT_FALSE(window->state().GridEditBusy);
}

TEST_F(SettingsGridTest, SwitchingAChannelOnTakesTheChosenGas) {
    ShowPage();
    OfferTwoGasesOnChannel2();
    dialogs.answerModal([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Gas Select");
        EXPECT_TRUE(option(dialog, 0)->isVisible() && option(dialog, 1)->isVisible());
        EXPECT_FALSE(option(dialog, 2)->isVisible());
        EXPECT_EQ(option(dialog, 1)->text(), "HCN(30ppm)");
        EXPECT_FALSE(button(dialog, 0)->isEnabled());  // nothing chosen yet
        option(dialog, 1)->click();
        EXPECT_TRUE(button(dialog, 0)->isEnabled());
        SaveArtefact(&dialog, "frmGasSel-two");
        button(dialog, 0)->click();
    });
    clickCell(4, 1);
    EXPECT_EQ(dialogs.sequence(), QStringList({"frmGasSel"}));
    const clsInstrument &r = record();
    EXPECT_TRUE(r.GasEnabled(2));
    EXPECT_EQ(r.GasName(2), "HCN");
    EXPECT_EQ(r.GasUnit(2), "ppm");
    EXPECT_EQ(r.GasFullScale(2), 30.0f);
    EXPECT_EQ(r.GasDesit(2), 0.1f);
    EXPECT_EQ(r.GasPoint(2), 1);
    EXPECT_EQ(r.Warning(2), 4.7f);
    EXPECT_EQ(r.Alarm(2), 10.0f);
    EXPECT_EQ(r.AutoCalib(2), 10.0f);
    EXPECT_EQ(Settings().FactoryAutoCal[2], 10.0f);
    EXPECT_TRUE(r.Change_GasEnable(2) && r.Change_Warn(2) && r.Change_Alarm(2) && r.Change_AutoCal(2) && r.Change_GasPoint(2));
    EXPECT_EQ(RowTexts(settingsGrid(), 4), QStringList({"HCN(30ppm)", "", "4.7", "10.0", "-----"}));
    EXPECT_EQ(settingsGrid().CellChecked(4, 1), FlexGrid::Checked);
    EXPECT_FALSE(window->state().GridEditBusy);

    // Cancel leaves the record as it was and the tick clear.
    record().setGasEnabled(2, false);
    record().ClearChangeFlags();
    window->routines().ShowOptionPage();
    dialogs.answerModal([](QDialog &dialog) {
        option(dialog, 0)->click();
        button(dialog, 1)->click();
    });
    clickCell(4, 1);
    EXPECT_FALSE(record().GasEnabled(2));
    EXPECT_FALSE(record().Change_GasEnable(2));
    EXPECT_EQ(settingsGrid().CellChecked(4, 1), FlexGrid::Unchecked);
}

// What the channel takes from the table is seen through the grid above; here the table's bounds.
TEST(GasSelection, ApplyRefusesAPlaceOutsideTheTable) {
    clsInstrument record;
    EXPECT_EQ(testsupport::VbErrorNumber([&] { ApplyGasSelection(record, 8, 0); }), 9);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { ApplyGasSelection(record, 1, 9); }), 9);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { ApplyGasSelection(record, -1, 0); }), 9);
}

// The layout in twips by the numbers: an area that needs no scaling, and one half as high as the
// least, where every height counts double.
TEST(GasSelection, LayoutRowsAndScaling) {
    const GasSelPlaces large = GasSelLayout(6000, 3000, 375, 255, 5);
    EXPECT_EQ(large.frame, QRectF(0, 0, 6000, 2265));
    EXPECT_EQ(large.buttons[0], QRectF(0, 2445, 2940, 375));
    EXPECT_EQ(large.buttons[1], QRectF(3000, 2445, 2940, 375));
    ASSERT_EQ(large.options.size(), 5u);
    const double slot = 6000 / 3.1;
    EXPECT_EQ(large.options[0], QRectF(60, 240, slot, 255));
    EXPECT_EQ(large.options[2], QRectF(2 * slot + 60, 240, slot, 255));
    EXPECT_EQ(large.options[4], QRectF(slot + 60, 755 + 240, slot, 255));

    const GasSelPlaces two = GasSelLayout(6000, 3000, 375, 255, 2);
    EXPECT_EQ(two.options[1], QRectF(6000 / 2.1 + 60, 240, 6000 / 2.1, 255));

    const GasSelPlaces flat = GasSelLayout(1500, 1250, 375, 255, 8);  // half the least width and height
    EXPECT_EQ(flat.frame, QRectF(0, 0, 1500, (2500 - 750 - 360) / 2.0));
    EXPECT_EQ(flat.options[7], QRectF((3000 / 4.1 * 3 + 60) / 2, (1390 / 3.0 + 240) / 2, 3000 / 4.1 / 2, 255));
    EXPECT_TRUE(GasSelLayout(6000, 3000, 375, 255, 0).options.empty());
}

// The dialog as each use finds it: the result cleared, the options of the channel, two rows for
// five, and shown alternatives placed in order whatever their indexes.
TEST(GasSelection, DialogOffersTheEnabledAlternativesOfTheChannel) {
    auto &table = Settings().GasChangeTable;
    const auto kept = table;
    for (auto &channel : table)
        channel = {};
    for (int j = 0; j < 5; ++j)
        table[4][j] = {true, QStringLiteral("G%1").arg(j), false, "ppm", float(100 * (j + 1)), 1, 0, 1, 2, 3};
    table[4][1].FullScale = -1;
    table[5][3] = {true, "CO", false, "ppm", 500, 1, 0, 1, 2, 3};
    table[5][6] = {true, "H2S", false, "ppm", 100, 1, 0, 1, 2, 3};

    frmGasSel dialog;
    dialog.setGasNo(4);
    dialog.show();
    std::vector<QPoint> places;
    for (int j = 0; j < 8; ++j) {
        QRadioButton *option = dialog.findChild<QRadioButton *>(QStringLiteral("optGasList(%1)").arg(j));
        EXPECT_EQ(option->isVisible(), j < 5) << j;
        if (j < 5)
            places.push_back(option->pos());
    }
    EXPECT_EQ(dialog.findChild<QRadioButton *>("optGasList(1)")->text(), "G1(ppm)");
    EXPECT_EQ(dialog.findChild<QRadioButton *>("optGasList(4)")->text(), "G4(500ppm)");
    // Three on the first row, two below.
    EXPECT_TRUE(places[0].y() == places[1].y() && places[1].y() == places[2].y());
    EXPECT_TRUE(places[3].y() == places[4].y() && places[3].y() > places[0].y());
    EXPECT_EQ(places[3].x(), places[0].x());
    SaveArtefact(&dialog, "frmGasSel-five");

    dialog.findChild<QRadioButton *>("optGasList(2)")->click();
    EXPECT_EQ(dialog.SelNum(), 2);
    dialog.findChild<QPushButton *>("cmdGasSel(0)")->click();
    EXPECT_TRUE(dialog.Flags());
    EXPECT_EQ(dialog.SelNum(), 2);

    dialog.setGasNo(5);  // a new use: nothing chosen, the channel's own options in the first places
    dialog.show();
    EXPECT_FALSE(dialog.Flags());
    EXPECT_EQ(dialog.SelNum(), -1);
    EXPECT_FALSE(dialog.findChild<QPushButton *>("cmdGasSel(0)")->isEnabled());
    QRadioButton *first = dialog.findChild<QRadioButton *>("optGasList(3)");
    QRadioButton *second = dialog.findChild<QRadioButton *>("optGasList(6)");
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(first->pos(), places[0]);
    EXPECT_EQ(second->pos().y(), places[0].y());
    EXPECT_GT(second->pos().x(), first->pos().x());
    EXPECT_LT(second->geometry().right(), dialog.findChild<QWidget *>("fraGasSel")->width());
    SaveArtefact(&dialog, "frmGasSel-late-indexes");
    dialog.findChild<QPushButton *>("cmdGasSel(1)")->click();
    EXPECT_FALSE(dialog.Flags());
    table = kept;
}
