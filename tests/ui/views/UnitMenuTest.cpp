// The first gas's unit popup: when a grid's mouse press opens it, what it offers and checks, and
// what a choice sets and asks for.
#include "ui/views/UnitMenu.h"

#include "core/ProgramValues.h"
#include "core/Settings.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class UnitPopup : public testing::Test {
protected:
    void SetUp() override {
        Settings().ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
        Settings().ShowConverted = false;
        FirstGasName = QStringLiteral("CH4");
        SelectedLogType = 1;
        QObject::connect(&menu, &UnitMenu::RefillLogSummary, [this] { refills << "summary"; });
        QObject::connect(&menu, &UnitMenu::RefillLogBrowse, [this] { refills << "browse"; });
    }
    void TearDown() override {
        menu.mnuUnits()->hide();
        Settings().ShowConverted = false;
        Settings().ConvertedUnits = {};
        FirstGasName.clear();
        SelectedLogType = 0;
    }

    bool popupShown() const { return menu.mnuUnits()->isVisible(); }

    QWidget window;
    UnitMenu menu{&window};
    QStringList refills;
};

TEST_F(UnitPopup, OnlyTheRightButtonOnATrendWithASecondUnitOpensIt) {
    const struct {
        int button;
        int32_t types;
        const char *firstGas;
        bool shown;
    } cases[] = {{2, 1, "CH4", true}, {2, 2, "HC", true}, {1, 1, "CH4", false}, {4, 2, "CH4", false},
                 {2, 3, "CH4", false}, {2, 5, "CH4", false}, {2, 0, "CH4", false}, {2, 1, "PO", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.types << " " << c.firstGas);
        SelectedLogType = c.types;
        FirstGasName = QString::fromLatin1(c.firstGas);
        menu.GridMouseDown(QStringLiteral("1"), c.button);
        EXPECT_EQ(popupShown(), c.shown);
        menu.mnuUnits()->hide();
    }
}

TEST_F(UnitPopup, OffersTheTwoUnitsWithTheOneInForceChecked) {
    Settings().ShowConverted = true;
    menu.GridMouseDown(QStringLiteral("0"), 2);
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(menu.mnuUnits()->actions().size(), 1);
    EXPECT_EQ(menu.mnuUnit()->title(), "CH4");
    EXPECT_EQ(menu.unitname(0)->text(), "%LEL");
    EXPECT_EQ(menu.unitname(1)->text(), "VOL%");
    EXPECT_FALSE(menu.unitname(0)->isChecked());
    EXPECT_TRUE(menu.unitname(1)->isChecked());
    EXPECT_EQ(menu.Tag(), "0");

    // Before the settings name the units the items have no captions.
    menu.mnuUnits()->hide();
    Settings().ConvertedUnits = {};
    Settings().ShowConverted = false;
    menu.GridMouseDown(QStringLiteral("1"), 2);
    EXPECT_EQ(menu.unitname(0)->text(), "");
    EXPECT_TRUE(menu.unitname(0)->isChecked());
    EXPECT_EQ(menu.Tag(), "1");
}

// A choice sets the flag and asks the page it came from to fill again, even for the unit in force.
TEST_F(UnitPopup, ChoiceSetsTheUnitAndRefillsThePageItCameFrom) {
    menu.GridMouseDown(QStringLiteral("1"), 2);
    menu.unitname(1)->trigger();
    EXPECT_TRUE(Settings().ShowConverted);
    EXPECT_TRUE(menu.unitname(1)->isChecked());
    EXPECT_FALSE(menu.unitname(0)->isChecked());
    menu.unitname(1)->trigger();  // already in force
    EXPECT_TRUE(menu.unitname(1)->isChecked());
    menu.GridMouseDown(QStringLiteral("0"), 2);
    menu.unitname(0)->trigger();
    EXPECT_FALSE(Settings().ShowConverted);
    EXPECT_EQ(refills, (QStringList{"browse", "browse", "summary"}));
}

}  // namespace
