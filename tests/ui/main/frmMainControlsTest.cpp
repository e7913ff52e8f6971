/*
 * Checks the main window that LoadWindow builds through the MainWindowTest fixture: that each
 * named control and each indexed control array exists, which controls start hidden or enabled in
 * normal and service mode, where Tab goes from Power Off, which captions and title the message
 * texts give, and pictures of every page. Caption reads a control's shown text whichever of three
 * widget kinds it is, so one caption table can list group boxes, buttons and labels alike.
 * ServiceMode and the message language are set before LoadWindow or SetMainTexts, which then put
 * them into effect.
 */
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "ui/main/MainLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using ControlsAndCaptions = MainWindowTest;

// A group box gives its title, a button its text and a label its text; any other widget gives an
// empty string, so its check fails against a non-empty expected caption.
QString Caption(const QWidget *control) {
    if (auto *box = qobject_cast<const QGroupBox *>(control))
        return box->title();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    return {};
}

}  // namespace

TEST_F(ControlsAndCaptions, EveryControlArrayIsThereWithItsIndexes) {
    LoadWindow();
    // Each entry is an array name with an inclusive index range; lblStatus is listed twice so that
    // indexes 0 to 9 and 11 are looked up but 10 is not.
    const struct { const char *name; int first, last; } arrays[] = {
        {"fraMenu", 0, 5},   {"cmdInst", 0, 5},      {"fraDown", 0, 3},    {"shpStatus", 0, 3},
        {"lblStatus", 0, 9}, {"lblStatus", 11, 11},  {"chkAutoLoad", 0, 1}, {"cmdDown", 0, 10},
        {"lblTitle", 0, 1},  {"lblInst", 0, 9},      {"chkLog", 0, 2},     {"optBrowse", 0, 1},
        {"chkBrowse", 0, 6}, {"cmdBrowse", 0, 4},    {"optHistory", 0, 2}, {"fraOption", 0, 3},
        {"cmdOptionDisp", 0, 15}, {"lblOption", 0, 7}, {"txtOption", 0, 2}, {"cmdOption", 0, 3},
        {"cmdCal", 0, 2},    {"cmdCoefficient", 0, 1}, {"lblcompens", 0, 9}};
    // Only the lookup is made for each name, e.g. cmdDown(0) through cmdDown(10), eleven controls;
    // nothing else of them is checked here.
    for (const auto &a : arrays)
        for (int i = a.first; i <= a.last; ++i)
            control(Indexed(a.name, i));
    for (const char *name : {"uclHV4003", "rtbLog", "txtSuffix", "fraDown3Ceneter", "picOptionToTavrell", "fraInst",
                             "fraInstCeneter", "vfgInst", "vfgInstSensor", "tvwLog", "lvwLog", "fraLog",
                             "fraLogCenter", "vfgLog", "cmdDetail", "cmdLogInst", "chkEvent", "chkOutline",
                             "vfgSummary", "vfgBrowse", "zelGraph", "cmbBrowse", "vfgHistory", "cmdLastCal",
                             "fraOptionCenter0", "fraOptionCenter1", "fraOptionType", "fraOptionHC", "fraOptionElem",
                             "cmbInterval", "vfgCal", "vfgCompens", "cmdCompen", "vfgOption"})
        control(name);
    // The window's own timer, not the progress window's of the same name.
    auto *timer = window->findChild<QTimer *>("tmrInter", Qt::FindDirectChildrenOnly);
    // Asserting stops the test before the checks below would dereference a missing timer.
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // The timer is already running after load, firing every 100 ms.
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_NE(window->findChild<QObject *>("mnuDelete"), nullptr);
    EXPECT_NE(window->findChild<QObject *>("mnuHistDel"), nullptr);
    // uclHV4003 exists but starts hidden.
    EXPECT_TRUE(control("uclHV4003")->isHidden());
}

// What the window definition and the start-up defaults leave, with and without "-R": the controls
// never shown stay hidden whatever the layout does, and the grouping starts by serial number.
TEST_F(ControlsAndCaptions, DesignTimeVisibilityAndEnableStates) {
    // Hidden by the window itself, not by a hidden page or a window not shown yet.
    const auto shown = [](QWidget *control) { return control->isVisibleTo(control->parentWidget()); };
    // Both modes run in one test; SCOPED_TRACE tags each failure with the mode it came from.
    for (bool service : {false, true}) {
        SCOPED_TRACE(service ? "service mode" : "normal mode");
        // Set before LoadWindow so the freshly loaded window takes the mode.
        ServiceMode = service;
        LoadWindow();
        window->show();
        EXPECT_FALSE(shown(control("optHistory(0)"))) << "Time Limit";
        EXPECT_TRUE(shown(control("optHistory(1)")));
        EXPECT_TRUE(shown(control("optHistory(2)")));
        EXPECT_FALSE(shown(control("cmdDown(9)"))) << "Initialize";
        // Initialize also takes no keyboard focus, so Tab cannot land on it while it is hidden.
        EXPECT_EQ(control("cmdDown(9)")->focusPolicy(), Qt::NoFocus);
        // Suspend and Get & Save are shown only in service mode.
        for (const char *name : {"cmdDown(6)", "cmdDown(10)"})
            EXPECT_EQ(shown(control(name)), service) << name;
        // The start-up's connect handler offers these; in service mode Initialize too, unseen.
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(control(Indexed("cmdDown", i))->isEnabled(), i == 0 || i == 1 || i == 8 || (service && i >= 9))
                << i;
        // Only chkLog(0) starts ticked, in both modes.
        const bool ticked[3] = {true, false, false};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(control<QCheckBox>(Indexed("chkLog", i))->isChecked(), ticked[i]) << i;
    }
}

// With "-R" Get & Save stands where Initialize would be; Tab from Power Off goes to it.
TEST_F(ControlsAndCaptions, TabFromPowerOffReachesGetAndSave) {
    // Service mode must be set before loading so cmdDown(10) exists in the shown layout.
    ServiceMode = true;
    LoadWindow();
    window->show();
    // The window must be active for QApplication::focusWidget to report the focus set below.
    QApplication::setActiveWindow(window.get());
    // With all eleven enabled, Tab can pass over cmdDown(9) only through its focus policy and
    // hiding, not through being disabled.
    for (int i = 0; i <= 10; ++i)  // as a connect in service mode leaves them, and more
        control(Indexed("cmdDown", i))->setEnabled(true);
    control("cmdDown(8)")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control("cmdDown(8)"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The key event goes straight to the focused button; focus should skip cmdDown(9) and land on
    // cmdDown(10).
    QApplication::sendEvent(control("cmdDown(8)"), &tab);
    EXPECT_EQ(QApplication::focusWidget(), control("cmdDown(10)"));
}

TEST_F(ControlsAndCaptions, CaptionsComeFromTheMessageTexts) {
    LoadWindow();
    // In English the title ends with the same part number in both modes.
    EXPECT_EQ(window->windowTitle(), "TREVANTIS - Data Logger Management Program [P.No.07316]");
    // A button shows "&&" as one ampersand.
    const std::pair<const char *, const char *> captions[] = {
        {"cmdInst(0)", "Download"},          {"cmdInst(3)", "Last Calibration"},
        {"cmdInst(5)", "Exit"},              {"fraMenu(0)", "Download"},
        {"lblStatus(0)", "Serial Port"},     {"lblStatus(8)", "Cal.Unit"},
        {"lblStatus(11)", "Filename Suffix string at Save"},
        {"cmdDown(4)", "Alarm Events"},      {"cmdDown(6)", "Power Events"},
        {"cmdDown(7)", "Clear Logger Data"}, {"cmdDown(10)", "Instrument Information Get && Save"},
        {"lblInst(8)", "SUM"},               {"chkLog(1)", "Station ID"},
        {"chkLog(2)", "User ID"},            {"cmdBrowse(4)", "Return"},
        {"chkBrowse(0)", "CH4"},             {"chkBrowse(1)", "CH4"},
        {"chkBrowse(2)", "O2"},              {"chkBrowse(3)", "CO"},
        {"chkBrowse(4)", "CO2"},             {"chkBrowse(5)", "Event"},
        {"optHistory(1)", "Calibraion Date"}, {"fraMenu(5)", "Set"},
        {"cmdOptionDisp(1)", "Graph Color - #1"}, {"cmdOptionDisp(4)", "Graph Color - #4"},
        {"cmdOptionDisp(5)", "Graph Color - TEMP"}, {"fraOptionHC", "HC PATTERN"},
        {"lblOption(7)", "Interval Trend Time (Sec)"}, {"cmdOption(3)", "Temp. Compensation"},
        {"cmdCal(2)", "Exit Calibration"},   {"cmdCompen", "Return"}};
    for (const auto &[name, text] : captions)
        EXPECT_EQ(Caption(control(name)), text) << name;
    // cmdLogInst is hidden after load.
    EXPECT_TRUE(control("cmdLogInst")->isHidden());
    const QFont &font = Settings().UiFont;
    // The first option button shows the UI font's family followed by "(9)", e.g. a family "Sans"
    // gives "Sans(9)".
    EXPECT_EQ(Caption(control("cmdOptionDisp(0)")), QStringLiteral("%1(9)").arg(font.family()));
    // Page 0 is bold while its buttons are not, so the bold does not reach cmdDown(0).
    EXPECT_TRUE(window->page(0)->font().bold());
    EXPECT_FALSE(control("cmdDown(0)")->font().bold());
}

TEST_F(ControlsAndCaptions, TitleCarriesThePartNumberOfLanguageAndMode) {
    const struct { MessageLanguage language; bool service; const char *ending; } cases[] = {
        {MessageLanguage::English, false, "[P.No.07316]"}, {MessageLanguage::English, true, "[P.No.07316]"},
        {MessageLanguage::Japanese, false, "[P.No.07315]"}, {MessageLanguage::Japanese, true, "[P.No.07342]"}};
    // The window is loaded once; SetMainTexts applies each case's language and mode without
    // reloading.
    LoadWindow();
    for (const auto &c : cases) {
        SelectMessageLanguage(c.language);
        ServiceMode = c.service;
        window->SetMainTexts();
        EXPECT_TRUE(window->windowTitle().endsWith(c.ending)) << window->windowTitle().toStdString();
    }
}

// Pictures of every page in both languages at the minimum size and at 1280 x 1024, for a
// person to look at; the window never goes below its minimum size.
TEST_F(ControlsAndCaptions, PicturesOfEveryPage) {
    // Each language gets a fresh window, so pictures of one run do not carry state from the other.
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(language);
        // English runs in normal mode and Japanese in service mode, so the pictures cover both
        // control sets.
        ServiceMode = language == MessageLanguage::Japanese;  // one run shows the service controls
        LoadWindow();
        window->show();
        // QSize(1, 1) asks for less than the minimum, so those pictures show the window at its
        // minimum size.
        for (QSize size : {QSize(1, 1), QSize(1280, 1024)}) {
            window->resize(size);
            for (int page = 0; page < 6; ++page) {
                // Only the page under test is shown among the six.
                for (int i = 0; i < 6; ++i)
                    window->page(i)->setVisible(i == page);
                // Resize lays the window out again for the page just shown.
                window->Resize();
                // Multiplying by 15 puts the pixel size into the units of kMinimumOuterWidth, and
                // subtracting 15 allows one pixel short: a minimum of 12000 accepts 799 pixels,
                // since 799 × 15 = 11985.
                EXPECT_GE(window->frameGeometry().width() * 15, kMinimumOuterWidth - 15);
                EXPECT_GE(window->frameGeometry().height() * 15, kMinimumOuterHeight - 15);
                // The artefact name joins language, size and page, e.g.
                // "frmMain-<code>-minimum-page3".
                const QString name = QStringLiteral("frmMain-%1-%2-page%3")
                                         .arg(LanguageCode())
                                         .arg(size.width() == 1 ? QStringLiteral("minimum") : QStringLiteral("1280x1024"))
                                         .arg(page);
                SaveArtefact(window.get(), name);
                // Page 3 also gets a picture with its graph option selected, after laying the
                // window out again.
                if (page == 3) {  // the Log Browse page's graph view too
                    control<QAbstractButton>("optBrowse(1)")->setChecked(true);
                    window->Resize();
                    SaveArtefact(window.get(), name + QStringLiteral("-graph"));
                    // The table option is restored so the next size's page 3 picture starts from
                    // the table view.
                    control<QAbstractButton>("optBrowse(0)")->setChecked(true);
                }
            }
        }
    }
}
