/*
 * Sets the window title and the captions of every page of the main window from numbered messages.
 * Caption chooses at compile time between a title and a text. The five gas boxes of the Log Browse
 * page take their names from the default instrument, not from messages. At the end, labels and
 * switches are resized to their new captions, so a wider font does not cut them off.
 */
#include "ui/main/frmMain.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "instrument/DefaultInstrument.h"
#include "platform/FlexGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Group boxes take the message as their title; any other control takes it as its text.
template <typename Control>
void Caption(Control *control, int message) {
    const QString text = LoadMessage(message);
    // The requires expression is checked at compile time, so a control without setTitle never
    // compiles that branch.
    if constexpr (requires { control->setTitle(text); })
        control->setTitle(text);
    else
        control->setText(text);
}

}  // namespace

void frmMain::SetMainTexts() {
    setWindowTitle(ProgramTitle(ServiceMode));

    // Each side button i gets sideButtons[i]; cmdInst[0] is given 5002, the same message as the
    // Download page frame.
    const int sideButtons[6] = {5002, 5003, 5004, 5009, 5006, 5007};
    for (int i = 0; i < 6; ++i)
        Caption(cmdInst[i], sideButtons[i]);

    // Download page
    Caption(fraMenu[0], 5002);
    Caption(fraDown[0], 5021);
    Caption(lblStatus[0], 5022);
    Caption(lblStatus[1], 5023);
    Caption(lblTitle[0], 5012);
    Caption(fraDown[3], 5025);
    Caption(lblStatus[2], 5026);
    Caption(lblStatus[3], 5027);
    Caption(lblStatus[4], 5028);
    Caption(lblStatus[11], 5048);
    Caption(fraDown[1], 5032);
    Caption(chkAutoLoad[0], 5033);
    Caption(chkAutoLoad[1], 5034);
    Caption(fraDown[2], 5035);
    const int commands[11] = {5036, 5037, 5038, 5039, 5042, 5043, 5045, 5040, 5041, 5044, 5047};
    // "Get & Save" shows its ampersand: doubled, as a button would take it for a shortcut mark.
    for (int i = 0; i < 11; ++i)
        cmdDown[i]->setText(LoadMessage(commands[i]).replace(u'&', QStringLiteral("&&")));

    // Instrument Information page
    Caption(fraMenu[1], 5051);
    Caption(fraInst, 5052);
    // Only labels 0, 1, 2, 6 and 8 are captioned here; the others keep their design text.
    const std::pair<int, int> instLabels[] = {{0, 5053}, {1, 5054}, {2, 5055}, {6, 5056}, {8, 5060}};
    for (auto [index, message] : instLabels)
        Caption(lblInst[index], message);

    // Data page
    Caption(fraMenu[2], 5101);
    Caption(chkLog[0], 5102);
    Caption(chkLog[1], 5104);
    Caption(chkLog[2], 5103);
    Caption(cmdDetail, 5005);
    Caption(cmdLogInst, 5003);
    // The button is captioned but hidden.
    cmdLogInst->setVisible(false);

    // Log Browse page
    Caption(fraMenu[3], 5151);
    Caption(optBrowse[0], 5152);
    Caption(optBrowse[1], 5153);
    // Gas names 0 to 4 come from the default instrument, so they follow its naming and do not come
    // from the message table.
    const auto &gases = DefaultInstrument();
    for (int16_t i = 0; i < 5; ++i)
        chkBrowse[i]->setText(gases->GasName(i));
    Caption(chkBrowse[5], 5154);
    Caption(chkBrowse[6], 5155);
    Caption(lblTitle[1], 5156);
    // cmdBrowse[0] shares 5161 with cmdLastCal.
    const int browseButtons[5] = {5161, 5157, 5158, 5159, 9001};
    for (int i = 0; i < 5; ++i)
        Caption(cmdBrowse[i], browseButtons[i]);
    Caption(chkEvent, 5160);
    Caption(chkOutline, 5164);

    // Calibration History page
    Caption(fraMenu[4], 5254);
    Caption(optHistory[0], 5251);
    Caption(optHistory[1], 5252);
    Caption(optHistory[2], 5253);
    Caption(cmdLastCal, 5161);

    // Option page
    Caption(fraMenu[5], 5201);
    Caption(fraOption[0], 5202);
    // Buttons 1 to 4 get message 5204 filled with "#1" to "#4"; cmdOptionDisp[0] is not captioned
    // here.
    for (int i = 1; i <= 4; ++i)
        cmdOptionDisp[i]->setText(LoadMessage(5204, {QStringLiteral("#%1").arg(i)}));
    Caption(fraOption[1], 5208);
    const std::pair<int, int> optionLabels[] = {{0, 5209}, {1, 5210}, {2, 5211}, {3, 5212}, {4, 5213}, {7, 5223}};
    for (auto [index, message] : optionLabels)
        Caption(lblOption[index], message);
    const int optionButtons[4] = {5214, 5215, 5216, 5225};
    for (int i = 0; i < 4; ++i)
        Caption(cmdOption[i], optionButtons[i]);
    // The calibration frame shares message 5216 with cmdOption[2], the button that opens it.
    Caption(fraOption[2], 5216);
    // The grid's column layout comes from a message, so it changes with the language like the
    // captions do.
    vfgCal->setFormatString(LoadMessage(5217));
    Caption(cmdCal[0], 5218);
    Caption(cmdCal[1], 5219);
    Caption(cmdCal[2], 5220);

    // These labels size themselves to their captions.
    for (QLabel *label : {lblTitle[0], lblTitle[1], lblStatus[2], lblStatus[3], lblStatus[4], lblStatus[11]})
        label->adjustSize();
    // The Log Browse page's switches stand in a row that the layout builds from their widths: one
    // whose caption is wider than its design width (a wider font) grows, and the row with it.
    for (QAbstractButton *box : std::initializer_list<QAbstractButton *>{optBrowse[0], optBrowse[1], chkEvent, chkOutline})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
}
