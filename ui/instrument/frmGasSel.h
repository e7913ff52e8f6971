#pragma once
// The gas selection dialog: the enabled alternative gas set-ups of one channel as option buttons,
// OK and Cancel. The caller sets GasNo (which rebuilds the options and clears the result), shows
// the dialog modally through the dialog seam and reads Flags and SelNum after it has closed.
#include <QDialog>
#include <QRectF>
#include <array>
#include <cstdint>
#include <vector>

class QGroupBox;
class QPushButton;
class QRadioButton;
class clsInstrument;

class frmGasSel : public QDialog {
    Q_OBJECT
public:
    explicit frmGasSel(QWidget *parent = nullptr);

    // The channel whose alternatives are offered; setting it rebuilds the options and clears the
    // result (Flags False, SelNum -1). A channel outside 0 to 7 raises VbError 9.
    int16_t GasNo() const { return gasNo_; }
    void setGasNo(int16_t channel);
    // The chosen option 0 to 7, -1 for none.
    int16_t SelNum() const { return selNum_; }
    void setSelNum(int16_t index) { selNum_ = index; }
    // True when the dialog was closed with OK.
    bool Flags() const { return flags_; }
    void setFlags(bool ok) { flags_ = ok; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QGroupBox *fraGasSel = nullptr;
    std::array<QRadioButton *, 8> optGasList{};
    std::array<QPushButton *, 2> cmdGasSel{};
    int16_t gasNo_ = 0;
    int16_t selNum_ = -1;
    bool flags_ = false;
};

// Where the dialog's controls go, in twips, for an inner area of the given size: the frame, the
// two buttons below it, and one place per shown option in the frame (in the order they are shown):
// one row of up to four options, else two rows of half the count, rounded up. The area counts as
// at least 3000 by 2500 units, and a smaller area is that space scaled down.
struct GasSelPlaces {
    QRectF frame;
    std::array<QRectF, 2> buttons;
    std::vector<QRectF> options;  // in the frame's coordinates
};
GasSelPlaces GasSelLayout(double innerWidth, double innerHeight, double buttonHeight, double optionHeight,
                          int optionCount);

// Copies alternative `alternative` of the channel's gas table entry into the channel of the
// record through its setters, in the order name, enable (on), decimals, unit, warning, alarm,
// step, full scale, span gas value. Channel 0 to 7 and alternative 0 to 8, else VbError 9.
void ApplyGasSelection(clsInstrument &record, int16_t channel, int16_t alternative);
