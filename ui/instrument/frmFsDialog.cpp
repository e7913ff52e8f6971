/*
 * Edits an instrument record's factory settings in a three-column grid: a caption, the value, and
 * a zero-width column that holds each choice row's "|"-separated list. On the first show the
 * record is copied into a working copy, its change flags are cleared and the grid is filled from
 * it; edits change only grid cells. OK reads the grid back into the working copy, counting a
 * choice row only if the user committed an entry in it, and then copies to the record just the
 * settings that carry change flags. A new measurement type resets all seven channels from the
 * default record and switches off the channels that type does not use.
 */
#include "ui/instrument/frmFsDialog.h"

#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "instrument/DefaultInstrument.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "ui/instrument/OptionPage.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>

namespace {

// The most characters the dummy serial takes, checked both per key and on validation.
constexpr int kSerialLimit = 12;
constexpr int kGridWidth = 5535;  // twips
constexpr int kGridHeight = 2235;
constexpr int kGridFrame = 60;
// Nine rows share the grid's height less its frame: (2235 - 60) / 9 = 241 twips per row by integer
// division, so all rows fit without scrolling.
constexpr int kRowHeight = (kGridHeight - kGridFrame) / 9;

// A value's position in its list is what the record stores for overwrite, HC pattern and display
// elements; the measurement type stores position + 1.
const QString kLogOverWriteChoices = QStringLiteral("Off|On");
const QString kMeasTypeChoices = QStringLiteral("TQ-351|TQ-352|TQ-353");
const QString kHCTypeChoices = QStringLiteral("AUTO|MANUAL");
const QString kDispModeChoices = QStringLiteral("4 Elements|2 Elements");

// The channels a measurement type switches off, and the name of channels 0 and 1.
struct MeasTypeChannels {
    QString firstNames;
    QList<int> off;
};
// Type 1 switches off channels 5 and 6, and type 2 switches off 3, 4 and 6; any other type, 3
// included, switches off 3 and 4.
MeasTypeChannels ChannelsOfType(int type) {
    switch (type) {
    case 1: return {QStringLiteral("CH4"), {5, 6}};
    case 2: return {QStringLiteral("HC"), {3, 4, 6}};
    default: return {QStringLiteral("HC"), {3, 4}};
    }
}

// Copies the nine fields of channel n through the setters; it is used both between the record and
// its working copy and to reset a channel from the default record.
void CopyChannel(const clsInstrument &from, clsInstrument &to, int16_t n) {
    to.setGasEnabled(n, from.GasEnabled(n));
    to.setGasName(n, from.GasName(n));
    to.setGasFullScale(n, from.GasFullScale(n));
    to.setGasDesit(n, from.GasDesit(n));
    to.setGasPoint(n, from.GasPoint(n));
    to.setGasUnit(n, from.GasUnit(n));
    to.setWarning(n, from.Warning(n));
    to.setAlarm(n, from.Alarm(n));
    to.setAutoCalib(n, from.AutoCalib(n));
}

}  // namespace

// Without changedOnly everything is copied, which is how the working copy is filled. With it, a
// channel's nine fields all follow that channel's one Change_GasEnable flag. Channels 0 to 6 are
// covered.
void CopyInstrumentSettings(const clsInstrument &from, clsInstrument &to, bool changedOnly) {
    if (!changedOnly || from.Change_DummySerial()) to.setDummySerial(from.DummySerial());
    if (!changedOnly || from.Change_LogOverWrite()) to.setLogOverWrite(from.LogOverWrite());
    if (!changedOnly || from.Change_MeasType()) to.setMeasType(from.MeasType());
    if (!changedOnly || from.Change_HCType()) to.setHCType(from.HCType());
    if (!changedOnly || from.Change_DispMode()) to.setDispMode(from.DispMode());
    for (int16_t n = 0; n <= 6; ++n)
        if (!changedOnly || from.Change_GasEnable(n)) CopyChannel(from, to, n);
}

frmFsDialog::frmFsDialog(clsInstrument &instrument, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), instrument_(instrument),
      workingInstrument_(std::make_unique<clsInstrument>()) {
    setObjectName(QStringLiteral("frmFsDialog"));
    setWindowTitle(QStringLiteral("TREVANTIS Factory Setting"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The window has a fixed size; the working copy starts empty and is filled on the first show.
    setFixedSize(TwipsToPixels(5610), TwipsToPixels(3030));

    vfgDatas_ = new FlexGrid(this);
    vfgDatas_->setObjectName(QStringLiteral("vfgDatas"));
    PlaceInTwips(*vfgDatas_, 0, 0, kGridWidth, kGridHeight);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    PlaceInTwips(*cmdOK_, 1179, 2400, 1572, 492);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    PlaceInTwips(*cmdCancel_, 2859, 2400, 1572, 492);
    // With neither button auto-default, Enter pressed in the grid does not press OK or Cancel.
    for (QPushButton *button : {cmdOK_, cmdCancel_}) button->setAutoDefault(false);

    for (QWidget *control : {static_cast<QWidget *>(vfgDatas_), static_cast<QWidget *>(cmdOK_),
                             static_cast<QWidget *>(cmdCancel_)}) {
        QFont font = control->font();
        CopyFont(font, Settings().UiFont);
        control->setFont(font);
    }

    // Any std::exception from reading or copying back the settings closes the dialog as if Cancel
    // had been pressed, and accept is never reached.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        try {
            cmdOK_Click();
        } catch (const std::exception &) {
            reject();  // a record that refuses a value keeps what it had; nothing half stored is sent
        }
    });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(vfgDatas_, &FlexGrid::BeforeEdit, this, &frmFsDialog::vfgDatas_BeforeEdit);
    connect(vfgDatas_, &FlexGrid::KeyPressEdit, this, &frmFsDialog::vfgDatas_KeyPressEdit);
    connect(vfgDatas_, &FlexGrid::ValidateEdit, this, &frmFsDialog::vfgDatas_ValidateEdit);
    // The row is recorded so that ApplySettingGrid can tell which choice rows the user actually
    // committed; the column can be ignored because only column 1 is editable.
    connect(vfgDatas_, &FlexGrid::AfterEdit, this, [this](int row, int) { editedRows_.insert(row); });
}

frmFsDialog::~frmFsDialog() = default;

void frmFsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The grid is filled once only, so later shows keep the user's entries; the working copy
    // reflects the record as it stands at the first show.
    if (!GridFilled_) FillSettingGrid();
}

void frmFsDialog::FillSettingGrid() {
    GridFilled_ = true;
    editedRows_.clear();
    clsInstrument &working = *workingInstrument_;
    CopyInstrumentSettings(instrument_, working, false);
    // With the flags cleared after the full copy, only what ApplySettingGrid changes carries a
    // flag, and OK copies back just that.
    working.ClearChangeFlags();

    vfgDatas_->hide();
    vfgDatas_->Clear();
    vfgDatas_->setCols(3);
    vfgDatas_->setRows(9);
    AddSettingRow(DummySerialRow, QStringLiteral("Dummy Serial(12Chrs.)"), working.DummySerial());
    AddSettingRow(LogOverWriteRow, QStringLiteral("Logger Over Write"), working.LogOverWrite(), kLogOverWriteChoices);
    // The stored types 1 to 3 become list positions 0 to 2; a type of 0 or 4 gives -1 or 3, which
    // leaves the cell empty.
    AddSettingRow(MeasTypeRow, QStringLiteral("Measurement Type"), working.MeasType() - 1, kMeasTypeChoices);
    AddSettingRow(HCTypeRow, QStringLiteral("HC Pattern"), working.HCType(), kHCTypeChoices);
    AddSettingRow(DispModeRow, QStringLiteral("Display Elements"), working.DispMode(), kDispModeChoices);
    // Flow adjust, program number and SUM are read from the record itself rather than the working
    // copy; BeforeEdit keeps them read-only.
    AddSettingRow(FlowAdjustRow, QStringLiteral("Flow Adjust"), QString::number(instrument_.FlowAdjust()));
    AddSettingRow(ProgramRow, QStringLiteral("Program No"), ZeroPaddedText(instrument_.RomNumber(), 5));
    AddSettingRow(SumRow, QStringLiteral("SUM"), instrument_.SUM());
    // The caption column gets RoundHalfEven(5535 * 0.6) = 3321 twips and the hidden list column 0;
    // the value column gets 5535 - 3321 - 60 = 2154.
    const int captionWidth = int(RoundHalfEven(kGridWidth * 0.6));
    vfgDatas_->setColWidth(0, captionWidth);
    vfgDatas_->setColWidth(2, 0);
    // The values take the rest of the grid, and the nine rows fit its height, so nothing
    // scrolls and no value is cut.
    vfgDatas_->setColWidth(1, kGridWidth - captionWidth - kGridFrame);
    for (int row = 0; row < vfgDatas_->Rows(); ++row) vfgDatas_->setRowHeight(row, kRowHeight);
    vfgDatas_->setEditable(FlexGrid::EditKeyboardMouse);
    vfgDatas_->show();
}

void frmFsDialog::AddSettingRow(int row, const QString &caption, const QString &value) {
    // Rows outside 1 to 8 are ignored, and row 0 stays an empty heading row.
    if (row < 1 || row > 8) return;
    vfgDatas_->setTextMatrix(row, 0, caption);
    vfgDatas_->setTextMatrix(row, 1, value);
}

// Stores the list in the hidden column and shows the entry at position value; for example, HC
// pattern 1 shows "MANUAL". A value outside the list leaves the cell empty.
void frmFsDialog::AddSettingRow(int row, const QString &caption, int value, const QString &choices) {
    if (row < 1 || row > 8) return;
    vfgDatas_->setTextMatrix(row, 0, caption);
    vfgDatas_->setTextMatrix(row, 2, choices);
    const QStringList items = choices.split(QLatin1Char('|'));
    vfgDatas_->setTextMatrix(row, 1, value >= 0 && value < items.size() ? items.at(value) : QString());
}

// Matches the trimmed cell text without regard to case; any text that is not one of the earlier
// entries yields the row's last value. For example, an empty measurement type cell gives 3. Rows
// without a list give 0.
int frmFsDialog::RowChoiceValue(int row) const {
    const QString text = vfgDatas_->TextMatrix(row, 1).trimmed().toUpper();
    switch (row) {
    case LogOverWriteRow: return text == QStringLiteral("OFF") ? 0 : 1;
    case MeasTypeRow: return text == QStringLiteral("TQ-351") ? 1 : text == QStringLiteral("TQ-352") ? 2 : 3;
    case HCTypeRow: return text == QStringLiteral("AUTO") ? 0 : 1;
    case DispModeRow: return text == QStringLiteral("4 ELEMENTS") ? 0 : 1;
    default: return 0;
    }
}

void frmFsDialog::ApplySettingGrid() {
    clsInstrument &working = *workingInstrument_;
    const QString serial = vfgDatas_->TextMatrix(DummySerialRow, 1);
    // The setter runs only when the serial differs, so an untouched serial gets no change flag.
    if (serial != working.DummySerial()) working.setDummySerial(serial);
    // Only the choice rows the user edited count: an untouched value outside its list (a
    // measurement type of 0 or 4) keeps what the record holds and rebuilds nothing.
    const auto chosen = [this](int row, int16_t current) {
        return editedRows_.contains(row) ? int16_t(RowChoiceValue(row)) : current;
    };
    // Each choice setter also runs only on a real change, which keeps the flags, and so the copy
    // back, limited to what the user altered.
    if (chosen(LogOverWriteRow, working.LogOverWrite()) != working.LogOverWrite())
        working.setLogOverWrite(chosen(LogOverWriteRow, working.LogOverWrite()));
    if (chosen(HCTypeRow, working.HCType()) != working.HCType()) working.setHCType(chosen(HCTypeRow, working.HCType()));
    if (chosen(DispModeRow, working.DispMode()) != working.DispMode())
        working.setDispMode(chosen(DispModeRow, working.DispMode()));

    const int16_t type = chosen(MeasTypeRow, working.MeasType());
    // An unchanged type leaves all channels as they are.
    if (type == working.MeasType()) return;
    working.setMeasType(type);
    // Every channel takes the default record's set-up and is switched on. Channels 0 and 1 are
    // then renamed for the type, and the type's unused channels are switched off with warning,
    // alarm and span value set to -101. For example, type 2 leaves channels 0, 1, 2 and 5 on.
    const clsInstrument &defaults = *DefaultInstrument();
    for (int16_t n = 0; n <= 6; ++n) {
        CopyChannel(defaults, working, n);
        working.setGasEnabled(n, true);
    }
    const MeasTypeChannels channels = ChannelsOfType(type);
    working.setGasName(0, channels.firstNames);
    working.setGasName(1, channels.firstNames);
    for (int n : channels.off) {
        working.setGasEnabled(n, false);
        working.setWarning(n, -101);
        working.setAlarm(n, -101);
        working.setAutoCalib(n, -101);
    }
}

// The grid is applied to the working copy first, then only the flagged settings go to the record,
// so settings the user left alone stay as the record holds them.
void frmFsDialog::cmdOK_Click() {
    ApplySettingGrid();
    CopyInstrumentSettings(*workingInstrument_, instrument_, true);
    accept();
}

void frmFsDialog::vfgDatas_BeforeEdit(int row, int col, bool &cancel) {
    // Only the value column of rows 1 to 5 is editable. Choice rows take their drop-down list from
    // the hidden column, while the serial row has no list there.
    if (row >= FlowAdjustRow || row < DummySerialRow || col != 1) {
        cancel = true;
        return;
    }
    vfgDatas_->setComboList(vfgDatas_->TextMatrix(row, 2));
}

void frmFsDialog::vfgDatas_KeyPressEdit(int row, int col, int &keyAscii) {
    // Only the serial cell is filtered. A refused key is set to 0, which drops it, and the dialog
    // beeps. Once 12 characters are present, only backspace can pass the length check.
    if (row != DummySerialRow || col != 1) return;
    const bool backspace = keyAscii == 8;
    const bool refused = !IsIdKeyAllowed(int16_t(keyAscii)) ||
                         (!backspace && vfgDatas_->EditText().size() >= kSerialLimit);
    if (refused) {
        keyAscii = 0;
        QApplication::beep();
    }
}

void frmFsDialog::vfgDatas_ValidateEdit(int row, int col, bool &cancel) {
    // ValidateBusy_ stops a nested validation of the same cell while this one runs.
    if (ValidateBusy_ || row != DummySerialRow || col != 1) return;
    ValidateBusy_ = true;
    // The whole text, as a paste brings it past the key filter: a character the instrument's
    // identity fields cannot take would fail every later Update. Blanks alone store "*".
    const QString text = vfgDatas_->EditText();
    // all_of is true for an empty text as well, so an empty serial is accepted alongside one made
    // only of blanks.
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    if (!blank && !IsIdentityText(text, kSerialLimit)) cancel = true;
    ValidateBusy_ = false;
}

#include "moc_frmFsDialog.cpp"
