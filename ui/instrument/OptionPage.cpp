#include "ui/instrument/OptionPage.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/common/HandlerGuard.h"
#include "ui/instrument/CalibrationGrid.h"
#include "ui/instrument/OptionCommands.h"
#include "ui/instrument/PageValues.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QValidator>
#include <functional>

namespace {

constexpr int kSettingsRows = 9;
constexpr int kSettingsCols = 5;
constexpr std::array<int, 3> kIdentityLimits{12, 10, 10};
const QStringList kIntervalEntries{"10", "20", "30", "60", "180", "300", "600"};

// Takes a text whole or not at all, so what a paste or an input method brings in obeys the same
// rule as typed keys.
class TextRuleValidator : public QValidator {
public:
    TextRuleValidator(std::function<bool(const QString &)> rule, QObject *parent)
        : QValidator(parent), rule_(std::move(rule)) {}
    State validate(QString &text, int &) const override { return rule_(text) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString &)> rule_;
};

// Empties every cell of the grid. Unlike Clear() it leaves an open editor in place: the page is
// refilled while a typed level is being validated, and a refused entry stays open for correction.
void EmptyCells(FlexGrid &grid) {
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Cols(); ++column)
            delete grid.takeItem(row, column);
}

// The character code a key gives a text box's KeyPress: 8 for Backspace, else the character it
// types; 0 for a key that types nothing (arrows, Delete, function keys), for Tab, which moves the
// focus, and for the standard editing shortcuts, whose result the box's text rule checks.
int KeyAsciiOf(const QKeyEvent &key) {
    if (key.key() == Qt::Key_Backspace)
        return 8;
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.text().isEmpty())
        return 0;
    for (QKeySequence::StandardKey shortcut : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                               QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(shortcut))
            return 0;
    return key.text().at(0).unicode();
}

// The user moves from a box to another control of the window (Tab, a click, a shortcut); not
// another window, a popup, or the program hiding the box while it refills the page.
bool LeavesForAnotherControl(const QFocusEvent &event) {
    switch (event.reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsIdentityText(const QString &text, int limit) {
    if (text.size() > limit)
        return false;
    for (QChar c : text)
        if (c.unicode() == 8 || c.unicode() > 127 || !IsIdKeyAllowed(int16_t(c.unicode())))
            return false;
    return true;
}

OptionPage::OptionPage(const OptionPageControls &controls, MainWindowState &state, clsInstrument &connected,
                       uclHvif &link, QObject *parent)
    : QObject(parent), c_(controls), state_(state), connected_(connected), link_(link) {
    c_.cmbInterval->addItems(kIntervalEntries);
    // A choice of the user's; the page's own setting of the list raises nothing.
    connect(c_.cmbInterval, &QComboBox::activated, this,
            [this](int index) { RunGuarded(link_, [&] { cmbInterval_Click(index); }); });

    for (int i = 0; i < 3; ++i) {
        QLineEdit *box = c_.txtOption[i];
        const int limit = kIdentityLimits[i];
        box->setValidator(new TextRuleValidator([limit](const QString &text) { return IsIdentityText(text, limit); }, box));
        box->installEventFilter(this);
        connect(box, &QLineEdit::inputRejected, this, [] { Beep(); });
    }
    c_.txtSuffix->setValidator(new TextRuleValidator(IsFileNamePart, c_.txtSuffix));
    c_.txtSuffix->installEventFilter(this);
    connect(c_.txtSuffix, &QLineEdit::inputRejected, this, [] { Beep(); });

    FlexGrid &grid = *c_.vfgOption;
    grid.setCols(kSettingsCols);
    grid.setRows(kSettingsRows);
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    grid.setMergeCells(FlexGrid::MergeFree);
    grid.setMergeRow(0, true);
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    connect(&grid, &FlexGrid::BeforeEdit, this, [this](int row, int col, bool &cancel) {
        RunGuarded(link_, [&] { vfgOption_BeforeEdit(row, col, cancel); });
    });
    connect(&grid, &FlexGrid::ValidateEdit, this, [this](int row, int col, bool &cancel) {
        RunGuarded(link_, [&] { vfgOption_ValidateEdit(row, col, cancel); });
    });
    connect(&grid, &FlexGrid::AfterEdit, this,
            [this](int row, int col) { RunGuarded(link_, [&] { vfgOption_AfterEdit(row, col); }); });
}

bool OptionPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched != c_.txtOption[i])
                continue;
            const int code = KeyAsciiOf(*static_cast<QKeyEvent *>(event));
            if (code == 0)
                return false;
            int16_t keyAscii = code > 0x7FFF ? 0x7FFF : int16_t(code);
            RunGuarded(link_, [&] { txtOption_KeyPress(i, keyAscii); });
            return keyAscii == 0;
        }
    } else if (event->type() == QEvent::FocusOut && LeavesForAnotherControl(*static_cast<QFocusEvent *>(event))) {
        for (int i = 0; i < 3; ++i)
            if (watched == c_.txtOption[i])
                RunGuarded(link_, [&] { txtOption_Validate(i); });
        if (watched == c_.txtSuffix)
            RunGuarded(link_, [&] { txtSuffix_Validate(); });
    }
    return QObject::eventFilter(watched, event);
}

void OptionPage::setIdentity(int index, const QString &text) {
    switch (index) {
    case 0: connected_.setSerialNo(text); break;
    case 1: connected_.setStationID(text); break;
    case 2: connected_.setUserID(text); break;
    }
}

void OptionPage::txtOption_KeyPress(int index, int16_t &keyAscii) {
    if (index < 0 || index > 2)
        return;
    const QString before = c_.txtOption[index]->text();
    const bool passes = IsIdKeyAllowed(keyAscii) && (before.size() < kIdentityLimits[index] || keyAscii == 8);
    if (passes) {
        setIdentity(index, before);
        return;
    }
    keyAscii = 0;
    Beep();
}

void OptionPage::txtOption_Validate(int index) {
    if (index >= 0 && index <= 2)
        setIdentity(index, c_.txtOption[index]->text());
}

void OptionPage::txtSuffix_Validate() { Settings().RecordSuffix = c_.txtSuffix->text(); }

void OptionPage::cmbInterval_Click(int index) {
    if (index >= 0 && index < kIntervalEntries.size())
        connected_.setIntervals(kIntervalEntries[index].toShort());
}

void OptionPage::ShowOptionPage() {
    // Busy before the page hides: an entry open in the grid loses the focus then, and must not be
    // taken while the page is filled. The focus goes back where it was.
    state_.GridEditBusy = true;
    const bool pageShown = !c_.fraMenu->isHidden();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    c_.fraMenu->setVisible(false);
    const auto giveBack = qScopeGuard([&] {
        state_.GridEditBusy = false;
        c_.fraMenu->setVisible(pageShown);
        if (focused && focused->isVisible())
            focused->setFocus();
    });

    // An entry open in the grid keeps what the user typed: refilling its cell would put the
    // cell's text into it.
    FlexGrid &grid = *c_.vfgOption;
    const QPersistentModelIndex entry = grid.indexWidget(grid.currentIndex()) ? grid.currentIndex() : QModelIndex();
    const QString typed = grid.EditText();

    showServiceControls();
    if (ServiceMode || InstrumentSettingsRead(link_, connected_))
        fillPage();
    else
        blankPage();
    grid.setCellAlignment(1, 1, grid.Rows() - 1, grid.Cols() - 1, FlexGrid::AlignCenterCenter);
    if (entry.isValid() && grid.indexWidget(entry))
        grid.setEditText(typed);
    FillCalibrationGrid(*c_.vfgCal, link_, connected_);
}

void OptionPage::showServiceControls() {
    c_.vfgOption->setVisible(ServiceMode || SettingsMode);
    for (QWidget *control : std::initializer_list<QWidget *>{
             c_.cmdOptionDisp[6], c_.cmdOptionDisp[15], c_.cmdOptionDisp[7], c_.fraOptionType, c_.fraOptionHC,
             c_.fraOptionElem, c_.cmdOptionDisp[8], c_.cmdOptionDisp[9], c_.cmdOptionDisp[10]})
        control->setVisible(ServiceMode);
    // An open calibration or compensation frame hides the page's commands (Update first among
    // them); a refill meanwhile leaves them hidden until its Return.
    const bool frameOpen = c_.cmdOption[0]->isHidden();
    for (QPushButton *command : {c_.cmdOption[2], c_.cmdOption[3]})
        command->setVisible(ServiceMode && !frameOpen);
}

void OptionPage::blankPage() {
    for (QPushButton *command : c_.cmdOption)
        command->setEnabled(false);
    for (QLineEdit *box : c_.txtOption)
        box->clear();
    c_.cmbInterval->setCurrentIndex(IntervalCycleIndex(300));

    FlexGrid &grid = *c_.vfgOption;
    EmptyCells(grid);
    if (SettingsMode) {
        buildSettingsHeader();
        FillDefaultSpanValues(connected_);
        const clsInstrument &defaults = *DefaultInstrument();
        for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
            const int row = kFirstChannelRow + channel;
            grid.setTextMatrix(row, 0, GasTitle(defaults.GasName(channel), defaults.GasUnit(channel),
                                                defaults.GasFullScale(channel)));
            grid.setCellChecked(row, 1, FlexGrid::Unchecked);
            for (int column = 2; column <= 4; ++column)
                grid.setTextMatrix(row, column, kDash);
        }
        markLockedTicks();
    }
    grid.Refresh();
}

void OptionPage::fillPage() {
    const bool linkUp = link_.Connected();
    for (QPushButton *command : c_.cmdOption)
        command->setEnabled(linkUp);
    c_.cmdOptionDisp[6]->setEnabled(true);
    c_.cmdOptionDisp[7]->setEnabled(true);

    c_.txtOption[0]->setText(connected_.SerialNo());
    c_.txtOption[1]->setText(connected_.StationID());
    c_.txtOption[2]->setText(connected_.UserID());
    c_.cmbInterval->setCurrentIndex(IntervalCycleIndex(connected_.Intervals()));

    FlexGrid &grid = *c_.vfgOption;
    EmptyCells(grid);
    if (!ServiceMode && !SettingsMode)
        return;
    buildSettingsHeader();
    FillDefaultSpanValues(connected_);
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        const int row = kFirstChannelRow + channel;
        const bool enabled = connected_.GasEnabled(channel);
        const int16_t decimals = connected_.GasPoint(channel);
        grid.setTextMatrix(row, 0, GasColumnTitle(connected_, channel, true));
        grid.setCellChecked(row, 1, enabled ? FlexGrid::Checked : FlexGrid::Unchecked);
        grid.setTextMatrix(row, 2, enabled ? FormatReading(connected_.Warning(channel), decimals, false) : kDash);
        grid.setTextMatrix(row, 3, enabled ? FormatReading(connected_.Alarm(channel), decimals, false) : kDash);
        grid.setTextMatrix(row, 4, kDash);
    }
    markLockedTicks();
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        if (ValidateAlarmOrder(connected_, channel))
            continue;
        const int row = kFirstChannelRow + channel;
        grid.setCellBackColor(row, 2, RgbValue(255, 0, 0));
        grid.setCellBackColor(row, 3, RgbValue(255, 0, 0));
    }
}

void OptionPage::buildSettingsHeader() {
    FlexGrid &grid = *c_.vfgOption;
    const int heads[2][kSettingsCols] = {{0, 5647, 5630, 5630, 0}, {5648, 5649, 5650, 5651, 5654}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < kSettingsCols; ++column)
            grid.setTextMatrix(row, column, heads[row][column] ? LoadMessage(heads[row][column]) : QString());
    grid.setCellAlignment(0, 2, 0, 3, FlexGrid::AlignCenterCenter);
    grid.setCellAlignment(1, 0, 1, 0, FlexGrid::AlignCenterCenter);
}

// A locked channel's tick cannot be edited: its cell takes the fixed cells' colour and keeps a
// flag the grid's editing reads.
void OptionPage::markLockedTicks() {
    FlexGrid &grid = *c_.vfgOption;
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        if (!Settings().GasLocked[channel])
            continue;
        const int row = kFirstChannelRow + channel;
        grid.setCellBackColor(row, 1, grid.BackColorFixed());
        grid.setCellData(row, 1, true);
    }
}

#include "moc_OptionPage.cpp"
