/*
 * Offers one channel's alternative gas set-ups from the settings' gas change table as radio
 * buttons in a frame, with OK and Cancel below. setGasNo checks the channel, resets the result
 * with OK disabled, labels each option and shows only the entries marked enabled, then lays the
 * dialog out. layOut places the frame, buttons and shown options through GasSelLayout, and runs
 * again on every resize. Clicking an option records its index and enables OK; OK sets Flags and
 * accepts, Cancel clears it and rejects. ApplyGasSelection copies a chosen entry into a record.
 */
#include "ui/instrument/frmGasSel.h"

#include "core/Readings.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "platform/Twips.h"
#include "ui/common/WindowLoading.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace {

// setGasNo reads entries 0 to 7 of a channel, so each channel's table row needs at least eight
// entries.
constexpr int kAlternatives = 8;  // the options the dialog offers per channel
// Sizes in twips: the dialog's inner area, the buttons' and the options' heights. The area is as
// high as the layout's least height, so its rows are not squeezed under the frame's caption.
constexpr double kInnerWidth = 6600;
constexpr double kInnerHeight = 2500;
constexpr double kButtonHeight = 375;
constexpr double kOptionHeight = 255;

// Both indexes are checked against the table, and a subscript error is thrown instead of reading
// past a short row.
const GasChangeEntry &EntryOf(int16_t channel, int16_t alternative) {
    const auto &table = Settings().GasChangeTable;
    if (channel < 0 || std::size_t(channel) >= table.size() || alternative < 0 ||
        std::size_t(alternative) >= table[channel].size())
        throw VbError(VbError::SubscriptOutOfRange);
    return table[channel][alternative];
}

QRect Pixels(const QRectF &twips) { return TwipsRectToPixels(twips.x(), twips.y(), twips.width(), twips.height()); }

}  // namespace

// Positions are computed in layout units and scaled to twips. With a 6600 by 2500 area the factor
// is 1, and the frame is 2500 - 375 - 360 = 1765 high. The buttons sit at top 1945, each 3240
// wide, at left 0 and 3300. With six options there are 3 per row and the slot is 6600 / 3.1 ≈
// 2129, so option 4 lands at left 2189, top 828.
GasSelPlaces GasSelLayout(double innerWidth, double innerHeight, double buttonHeight, double optionHeight,
                          int optionCount) {
    // Layout units: the area counts as at least 3000 by 2500 of them.
    const double width = std::max(innerWidth, 3000.0);
    const double height = std::max(innerHeight, 2500.0);
    const double toTwipsX = innerWidth / width;
    const double toTwipsY = innerHeight / height;
    const auto twips = [&](double left, double top, double w, double h) {
        return QRectF(left * toTwipsX, top * toTwipsY, w * toTwipsX, h * toTwipsY);
    };
    const double buttonUnits = buttonHeight / toTwipsY;
    const double optionUnits = optionHeight / toTwipsY;

    GasSelPlaces places;
    const double frameHeight = height - buttonUnits - 360;
    places.frame = twips(0, 0, width, frameHeight);
    for (int i = 0; i < 2; ++i)
        places.buttons[i] = twips(width / 2 * i, frameHeight + 180, width / 2 - 60, buttonUnits);
    // Up to four options go in one row; five give rows of 3 and 2.
    const int perRow = optionCount <= 4 ? optionCount : (optionCount + 1) / 2;
    // The extra tenth of a slot leaves a margin after the last option of a row.
    const double slot = width / (perRow + 0.1);
    for (int k = 0; k < optionCount; ++k) {
        const int row = k / perRow, column = k % perRow;
        places.options.push_back(twips(slot * column + 60, frameHeight / 3 * row + 240, slot, optionUnits));
    }
    return places;
}

void ApplyGasSelection(clsInstrument &record, int16_t channel, int16_t alternative) {
    // The entry is looked up first, so a bad index throws before any setter changes the record.
    const GasChangeEntry &entry = EntryOf(channel, alternative);
    record.setGasName(channel, entry.Name);
    record.setGasEnabled(channel, true);
    record.setGasPoint(channel, entry.Points);
    record.setGasUnit(channel, entry.Unit);
    record.setWarning(channel, entry.Warning);
    record.setAlarm(channel, entry.Alarm);
    record.setGasDesit(channel, entry.Desit);
    record.setGasFullScale(channel, entry.FullScale);
    record.setAutoCalib(channel, entry.AutoCal);
}

frmGasSel::frmGasSel(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGasSel"));
    // A fixed tool window without a close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Gas Select"));
    setFixedSize(TwipsToPixels(kInnerWidth), TwipsToPixels(kInnerHeight));

    fraGasSel = new QGroupBox(QStringLiteral("Select List"), this);
    fraGasSel->setObjectName(QStringLiteral("fraGasSel"));
    for (int i = 0; i < kAlternatives; ++i) {
        optGasList[i] = new QRadioButton(fraGasSel);
        optGasList[i]->setObjectName(QStringLiteral("optGasList(%1)").arg(i));
        // Recording the choice here is what enables OK; until then the dialog can close only with
        // Cancel.
        connect(optGasList[i], &QRadioButton::clicked, this, [this, i] {
            selNum_ = int16_t(i);
            cmdGasSel[0]->setEnabled(true);
        });
    }
    const QString captions[2] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    for (int i = 0; i < 2; ++i) {
        cmdGasSel[i] = new QPushButton(captions[i], this);
        cmdGasSel[i]->setObjectName(QStringLiteral("cmdGasSel(%1)").arg(i));
        cmdGasSel[i]->setAutoDefault(false);
    }
    connect(cmdGasSel[0], &QPushButton::clicked, this, [this] {
        flags_ = true;
        accept();
    });
    connect(cmdGasSel[1], &QPushButton::clicked, this, [this] {
        flags_ = false;
        reject();
    });
    ApplyUiFont(*this);
    // Setting channel 0 gives the options their texts and a layout before any caller sets the
    // channel, so the table must already hold channel 0.
    setGasNo(0);
}

void frmGasSel::setGasNo(int16_t channel) {
    EntryOf(channel, 0);  // a channel outside the table is refused before anything changes
    gasNo_ = channel;
    flags_ = false;
    selNum_ = -1;
    cmdGasSel[0]->setEnabled(false);  // OK waits for a choice
    for (int i = 0; i < kAlternatives; ++i) {
        const GasChangeEntry &entry = EntryOf(channel, int16_t(i));
        QRadioButton *option = optGasList[i];
        // While auto-exclusive, a checked radio button cannot be unchecked directly.
        option->setAutoExclusive(false);  // so a choice of an earlier use can be taken back
        option->setChecked(false);
        option->setAutoExclusive(true);
        option->setText(GasTitle(entry.Name, entry.Unit, entry.FullScale));
        option->setVisible(entry.Enabled);
    }
    layOut();
}

// The size is fixed, so this runs mostly on the first show and places the controls.
void frmGasSel::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    layOut();
}

void frmGasSel::layOut() {
    // isHidden is used rather than isVisible, because before the dialog shows every option reads
    // as invisible; only those switched off by setGasNo are hidden.
    std::vector<QRadioButton *> shown;
    for (QRadioButton *option : optGasList)
        if (!option->isHidden())
            shown.push_back(option);
    const GasSelPlaces places = GasSelLayout(PixelsToTwips(width()), PixelsToTwips(height()), kButtonHeight,
                                             kOptionHeight, int(shown.size()));
    fraGasSel->setGeometry(Pixels(places.frame));
    for (int i = 0; i < 2; ++i)
        cmdGasSel[i]->setGeometry(Pixels(places.buttons[i]));
    for (std::size_t k = 0; k < shown.size(); ++k)
        shown[k]->setGeometry(Pixels(places.options[k]));
}

#include "moc_frmGasSel.cpp"
