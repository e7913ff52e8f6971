#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class uclHvif;

// The progress window: an animation, one line of text and, for the operations that can be
// stopped, a Cancel button. One object for the whole run; its on-screen part is loaded by the
// first use that needs it (showing it, its caption, its text) and unloaded by its user when the
// operation has ended. The load reads `OperationState` once and chooses caption, text and whether
// Cancel is offered. `Canceled` belongs to the object: it outlives an unload, and only the next
// load clears it.
class frmUpload : public QObject {
public:
    // The window stands in front of `owner` (the main window); Cancel acts on `link`.
    frmUpload(QWidget *owner, uclHvif *link);
    ~frmUpload() override;

    // Shows the window modeless, loading it first when needed; returns at once.
    void Show();
    // Closes and forgets the on-screen part; nothing happens when it is not loaded.
    void Unload();
    bool IsLoaded() const { return !window_.isNull(); }

    QString Caption();
    void setCaption(const QString &caption);
    // The line of text, lblUpload's caption.
    QString Text();
    void setText(const QString &text);

    // True once Cancel was pressed since the window was last loaded. Reading it never loads.
    bool Canceled() const { return Canceled_; }
    void setCanceled(bool canceled) { Canceled_ = canceled; }

    // The on-screen part, loaded when needed; its controls are found by their names.
    QDialog *window();

private:
    void Load();
    void cmdUpload_Click();
    void tmrInter_Timer();

    QWidget *owner_;
    uclHvif *link_;
    QPointer<QDialog> window_;
    QLabel *lblUpload_ = nullptr;
    QPushButton *cmdUpload_ = nullptr;
    bool Canceled_ = false;
};
