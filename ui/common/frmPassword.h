#pragma once
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The prompt's geometry in twips for an inner width W and the heights of its controls.
struct PasswordLayout {
    int labelTop = 0, labelWidth = 0;
    int textTop = 0, textWidth = 0;
    int buttonTop = 0;
    int continueLeft = 0, continueWidth = 0;
    int changeLeft = 0, changeWidth = 0;
    int height = 0;  // of the window
};
PasswordLayout LayOutPassword(int innerWidth, int labelHeight, int textHeight, int buttonHeight);

// The prompt that guards deleting stored logs and calibration history. "Continue" sets
// PasswordAccepted when the entry is the delete password (in any case of letters) and closes;
// the change button walks through current, new and confirmed password, its caption telling the
// step. A new password is stored at once in the settings file. The delete commands clear
// PasswordAccepted and show the prompt modally over their window.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmPassword(QWidget *parent = nullptr);

    // Runs just before a changed password is written to the settings file, so the file also
    // keeps the main window's values as they are then; the main window sets it, an empty
    // function clears it.
    static void setBeforeSettingsWrite(std::function<void()> collectWindowValues);

private:
    void ApplyLayout();
    void Continue();
    void ChangeStep();
    void BackToChecking();

    QLabel *lblPass_;
    QLineEdit *txtPass_;
    QPushButton *cmdPass_[2];
    QString pendingPassword_;  // the new password typed in the change's second step
};
