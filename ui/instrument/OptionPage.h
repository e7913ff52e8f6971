#pragma once
// The Option page (fraMenu(5)): the connected instrument's identity boxes, interval list and, with
// the service or settings switch, the settings grid of every channel's enable tick, warning and
// alarm level; the calibration grid is filled with it. The page's controls are the main window's;
// this class fills them from the connected instrument's record and owns their handlers. What the
// user changes goes into the record, which marks it changed for the Update command.
#include "ui/common/MainWindowState.h"

#include <QObject>
#include <array>
#include <cstdint>

class FlexGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class clsInstrument;
class uclHvif;

struct OptionPageControls {
    QWidget *fraMenu = nullptr;  // the page frame fraMenu(5)
    std::array<QPushButton *, 16> cmdOptionDisp{};
    QWidget *fraOptionType = nullptr;
    QWidget *fraOptionHC = nullptr;
    QWidget *fraOptionElem = nullptr;
    std::array<QLineEdit *, 3> txtOption{};  // serial number, station, user
    QComboBox *cmbInterval = nullptr;
    std::array<QPushButton *, 4> cmdOption{};
    FlexGrid *vfgOption = nullptr;
    FlexGrid *vfgCal = nullptr;
    QLineEdit *txtSuffix = nullptr;  // the Download page's record suffix
};

class OptionPage : public QObject {
    Q_OBJECT
public:
    // Gives the interval list its entries and connects the handlers; everything given must
    // outlive the page.
    OptionPage(const OptionPageControls &controls, MainWindowState &state, clsInstrument &connected, uclHvif &link,
               QObject *parent = nullptr);

    // Fills the whole page from the connected instrument, or blanks it when no instrument's
    // settings are at hand outside service mode; the calibration grid last. The page frame is
    // hidden and GridEditBusy set while it runs; both are given back however it ends.
    void ShowOptionPage();

    // The handlers. KeyPress takes the key's character code and sets it to 0 to refuse the key;
    // Validate runs when a box loses the focus.
    void txtOption_KeyPress(int index, int16_t &keyAscii);
    void txtOption_Validate(int index);
    void txtSuffix_Validate();
    void cmbInterval_Click(int index);
    // The settings grid's edit events (OptionPageGrid.cpp). Before-edit refuses every cell but a
    // level of a channel not locked; validate-edit stores a typed level; after-edit switches a
    // channel on (with a gas chosen in the gas selection dialog) or off, in service mode only.
    void vfgOption_BeforeEdit(int row, int col, bool &cancel);
    void vfgOption_ValidateEdit(int row, int col, bool &cancel);
    void vfgOption_AfterEdit(int row, int col);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showServiceControls();
    void blankPage();
    void fillPage();
    void buildSettingsHeader();
    void markLockedTicks();
    void setIdentity(int index, const QString &text);
    void switchChannel(int16_t channel);
    void clearSpanTicksOfChannelsOff();

    OptionPageControls c_;
    MainWindowState &state_;
    clsInstrument &connected_;
    uclHvif &link_;
};

// What a typed warning or alarm level of a channel stores: an empty entry or one holding "--" the
// unset level -101; a number of the user's locale from 0 to the full scale, rounded to the step
// (halves to even), when the instrument can take it in five characters. Anything else is refused;
// a step the number cannot be rounded to (0, or too many steps) is refused as a fault of the
// channel's settings.
struct LevelEntry {
    enum Outcome { Stored, Refused, StepRefused } outcome = Refused;
    float level = 0;
};
LevelEntry ReadLevelEntry(const QString &text, float fullScale, float step, int16_t decimals);

// True for an identity text the instrument can take: at most `limit` characters, each one an
// identity box takes from the keyboard (blank, "*", "-", digits, ASCII letters). The identity
// boxes check every text they are given with it, typed or pasted.
bool IsIdentityText(const QString &text, int limit);

