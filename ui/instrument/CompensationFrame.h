#pragma once
#include "ui/instrument/OptionFrameSwitch.h"

#include <QObject>

#include <array>
#include <functional>

class FlexGrid;
class OperationGreying;
class QPushButton;
class QWidget;
class clsInstrument;
class uclHvif;

// The compensation frame of the Option page (fraOption(3), service mode): the temperature
// compensation terms and coefficients of the connected instrument in vfgCompens; Set and Exec
// Coefficient, the ten terms executed by a click on their cells, and Return. The command that
// opens the frame, Set, Exec and the terms are greyed while any link operation runs.
class CompensationFrame : public QObject {
public:
    struct Controls {
        QWidget *frame;           // fraOption(3)
        OptionFrameSwitch place;  // what the frame takes the place of while open
        FlexGrid *grid;           // vfgCompens
        std::array<QPushButton *, 2> cmdCoefficient;
        QPushButton *cmdCompen;
        std::array<QWidget *, 10> lblcompens;  // laid over the terms' cells
    };
    struct Hooks {
        std::function<void()> layOut;  // the window's layout pass
    };

    // Everything given must outlive the object.
    CompensationFrame(Controls controls, uclHvif &link, clsInstrument &connected, Hooks hooks, QObject *parent = nullptr);

    // The Temp. Compensation command: the values read from the instrument (the frame opens
    // whatever the read gives), the frame in place of the status frame, the side buttons off.
    void OpenCompensation();
    void ShowCompensationGrid();
    void cmdCoefficient_Click(int index);
    // Executes the term under label `index` (0 "CA" … 9 "CX"); any other index does nothing.
    void lblcompens_Click(int index);
    void cmdCompen_Click();

    // What a coefficient cell takes from the user: a number of at most five characters.
    static bool IsCoefficientText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void vfgCompens_ValidateEdit(int row, int col, bool &cancel);
    void vfgCompens_AfterEdit(int row, int col);

    Controls c_;
    uclHvif &link_;
    clsInstrument &connected_;
    Hooks hooks_;
    OperationGreying *greying_;
};
