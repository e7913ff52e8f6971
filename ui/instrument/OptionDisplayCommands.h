#pragma once
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

class OperationGreying;
class QPushButton;
class QWidget;
class TransferLog;
class clsInstrument;
class frmUpload;
class uclHvif;
class uclZelGraph;

// The "Font And Color" buttons of the Option page (cmdOptionDisp 0 to 15): the user-interface
// font and the graph colours in every mode; in service mode the EEPROM and FRAM dumps, the
// factory-setting editor, and the measurement type, HC pattern and display elements. The dumps and
// the settings commands are greyed while any link operation runs, whatever refills the page then.
class OptionDisplayCommands : public QObject {
public:
    struct Hooks {
        std::function<void()> showOptionPage;  // the Option page filled anew
    };

    // Everything given must outlive the object. `window` parents the modal editor.
    OptionDisplayCommands(std::array<QPushButton *, 16> buttons, uclZelGraph &graph, uclHvif &link,
                          clsInstrument &connected, TransferLog &pane, frmUpload &upload, QWidget *window,
                          Hooks hooks, QObject *parent = nullptr);

    // The command of button `index`; any other index does nothing.
    void cmdOptionDisp_Click(int index);

private:
    void ChooseFont();
    void ChooseGraphColor(int index);
    void DumpMemory(bool fram);
    void OpenFactorySetting();
    void SetInstrumentSetting(int index);

    std::array<QPushButton *, 16> buttons_;
    uclZelGraph &graph_;
    uclHvif &link_;
    clsInstrument &connected_;
    TransferLog &pane_;
    frmUpload &upload_;
    QWidget *window_;
    Hooks hooks_;
    OperationGreying *greying_;
};
