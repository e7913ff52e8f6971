#pragma once
#include <QDialog>
#include <QSet>

#include <memory>

class FlexGrid;
class QPushButton;
class clsInstrument;

// The factory-setting editor: the dummy serial, logger overwrite, measurement type, HC pattern
// and display elements of a record in a grid, with flow adjust, program number and checksum shown
// read-only. It edits a working copy and, on OK, copies back only what the user changed (a new
// measurement type redefines the seven gas channels from the default gas table). It sends
// nothing: the change flags it leaves on the record let the next Update write the settings.
class frmFsDialog : public QDialog {
    Q_OBJECT
public:
    // The record to edit; it must outlive the window.
    explicit frmFsDialog(clsInstrument &instrument, QWidget *parent = nullptr);
    ~frmFsDialog() override;

    clsInstrument &WorkingInstrument() { return *workingInstrument_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Row { DummySerialRow = 1, LogOverWriteRow, MeasTypeRow, HCTypeRow, DispModeRow, FlowAdjustRow, ProgramRow, SumRow };

    void FillSettingGrid();
    void AddSettingRow(int row, const QString &caption, int value, const QString &choices);
    void AddSettingRow(int row, const QString &caption, const QString &value);
    int RowChoiceValue(int row) const;
    void ApplySettingGrid();
    void cmdOK_Click();

    void vfgDatas_BeforeEdit(int row, int col, bool &cancel);
    void vfgDatas_KeyPressEdit(int row, int col, int &keyAscii);
    void vfgDatas_ValidateEdit(int row, int col, bool &cancel);

    clsInstrument &instrument_;
    std::unique_ptr<clsInstrument> workingInstrument_;
    bool GridFilled_ = false;
    bool ValidateBusy_ = false;
    QSet<int> editedRows_;  // rows whose entry the user committed

    FlexGrid *vfgDatas_;
    QPushButton *cmdOK_;
    QPushButton *cmdCancel_;
};

// The settings the editor copies between records: the five factory settings and, per channel,
// the nine channel fields. With changedOnly, only what carries a change flag on `from`.
void CopyInstrumentSettings(const clsInstrument &from, clsInstrument &to, bool changedOnly);
