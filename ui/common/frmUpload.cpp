/*
 * Builds a modeless progress dialog on first use and tears it down on demand. window() calls Load
 * whenever the QPointer reads null, so Caption, Text, Show and their setters all create the
 * widgets first. Load makes an UploadWindow with a busy bar, a label, a button and a half-second
 * timer, then runs named steps for font, position, texts chosen by OperationState, and a fixed
 * size. The dialog re-lays its three children from UploadLayout on each resize. Cancel, by click
 * or Esc, tells the link to stop, sets Canceled_ and disables the button. Unload deletes the
 * dialog and its timer.
 */
#include "ui/common/frmUpload.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/Twips.h"
#include "link/uclHvif.h"
#include "ui/common/UploadLayout.h"
#include "ui/common/WindowLoading.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// Message ids handed to LoadMessage by the "texts" step and by cmdUpload_Click.
enum Text : int {
    NowUploading = 6001,
    AdjustingZero = 6002,
    AdjustingSpan = 6003,
    NowDownloading = 6004,
    CancelCaption = 6005,
    NowCancelProcessing = 6006,
};

// Rounds to the nearest pixel; with 15 twips per pixel, 1000 twips gives 66.67, so 67.
int ToPixels(double twips) { return qRound(twips / kTwipsPerPixel); }

// Rounds each edge and extent on its own, so the right edge can differ by a pixel from a rounded
// left + width.
QRect ToPixels(const QRectF &twips) {
    return QRect(ToPixels(twips.left()), ToPixels(twips.top()), ToPixels(twips.width()), ToPixels(twips.height()));
}

// The window's own frame: no close box, no control menu, not resizable. Esc presses Cancel only
// while the button is there to press; the window is never closed from outside, only unloaded by
// its user.
class UploadWindow : public QDialog {
public:
    // Without the close and system-menu hints the title bar offers no way to close; the fixed size
    // comes later, from Load's "size" step.
    explicit UploadWindow(QWidget *owner) : QDialog(owner) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

    // Filled by Load right after each widget is made; resizeEvent dereferences all three.
    QWidget *animation = nullptr;
    QLabel *label = nullptr;
    QPushButton *cancel = nullptr;
    bool cancelOffered = true;  // the button's visibility as the load left it

protected:
    // QDialog's own Esc handling would reject and hide the dialog, so Esc is swallowed here. After
    // one press the button is disabled, so further Esc presses do nothing.
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() != Qt::Key_Escape) {
            QDialog::keyPressEvent(event);
            return;
        }
        if (cancel->isVisible() && cancel->isEnabled())
            cancel->click();
    }
    // Ignoring every close request leaves Unload, which deletes the dialog, as the only way it
    // goes away.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
    // Converts the client size to twips, lets UploadLayout place the controls in twips, and
    // converts back. A hidden Cancel is not moved.
    void resizeEvent(QResizeEvent *event) override {
        QDialog::resizeEvent(event);
        const QSizeF client(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
        const UploadControls controls = UploadLayout(client, cancelOffered, kTwipsPerPixel);
        animation->setGeometry(ToPixels(controls.animation));
        label->setGeometry(ToPixels(controls.label));
        if (cancelOffered)
            cancel->setGeometry(ToPixels(controls.cancel));
    }
};

}  // namespace

// Creates no window; the owner, as QObject parent, also destroys this object.
frmUpload::frmUpload(QWidget *owner, uclHvif *link) : QObject(owner), owner_(owner), link_(link) {}

// Deletes a dialog still open under the owner.
frmUpload::~frmUpload() { Unload(); }

QDialog *frmUpload::window() {
    if (!IsLoaded())
        Load();
    return window_;
}

void frmUpload::Show() { window()->show(); }

// Deleting a null pointer does nothing, which covers the not-loaded case. The raw pointers are
// cleared, but Canceled_ is kept.
void frmUpload::Unload() {
    delete window_.data();
    lblUpload_ = nullptr;
    cmdUpload_ = nullptr;
}

QString frmUpload::Caption() { return window()->windowTitle(); }
void frmUpload::setCaption(const QString &caption) { window()->setWindowTitle(caption); }
// Called only to force a load, so lblUpload_ is not null.
QString frmUpload::Text() {
    window();
    return lblUpload_->text();
}
void frmUpload::setText(const QString &text) {
    window();
    lblUpload_->setText(text);
}

// Order matters: the widget pointers must exist before the steps run, and the "texts" step sets
// cancelOffered before the "size" step reads it.
void frmUpload::Load() {
    auto *form = new UploadWindow(owner_);
    window_ = form;
    form->setObjectName(QStringLiteral("frmUpload"));
    form->setWindowTitle(QStringLiteral("Now Upload"));

    // The animation's place holds a busy bar, standing in for the file-moving clip.
    auto *animation = new QWidget(form);
    animation->setObjectName(QStringLiteral("amnUpload"));
    auto *busy = new QProgressBar(animation);
    // A 0..0 range makes QProgressBar show its busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(16);
    auto *centred = new QVBoxLayout(animation);
    centred->setContentsMargins(24, 0, 24, 0);
    centred->addWidget(busy, 0, Qt::AlignVCenter);
    form->animation = animation;

    lblUpload_ = new QLabel(QStringLiteral("Now Uploading."), form);
    lblUpload_->setObjectName(QStringLiteral("lblUpload"));
    lblUpload_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblUpload_->setWordWrap(true);
    form->label = lblUpload_;

    cmdUpload_ = new QPushButton(QStringLiteral("Now Download"), form);
    cmdUpload_->setObjectName(QStringLiteral("cmdUpload"));
    form->cancel = cmdUpload_;
    connect(cmdUpload_, &QPushButton::clicked, this, &frmUpload::cmdUpload_Click);

    // Parented to the dialog, so Unload stops and deletes it too.
    auto *timer = new QTimer(form);
    timer->setObjectName(QStringLiteral("tmrInter"));
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, &frmUpload::tmrInter_Timer);
    timer->start();

    LoadStep("font", [form] { ApplyUiFont(*form); });
    // Placed once, with the height the window has while Cancel is still offered as designed; a
    // window that then drops the button shrinks from the bottom and stands a little high.
    LoadStep("place", [form] {
        const QSizeF outer = UploadWindowSize(true, kTwipsPerPixel, kTwipsPerPixel);
        // Falls back to the primary screen when the dialog has none yet.
        const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        const QSizeF screenTwips = QSizeF(screen->geometry().size()) * kTwipsPerPixel;
        const QPointF at = UploadWindowPosition(screenTwips, outer);
        // Adds the screen's top-left so the position is correct on a screen that does not start at
        // the origin.
        form->move(screen->geometry().topLeft() + QPoint(ToPixels(at.x()), ToPixels(at.y())));
    });
    LoadStep("texts", [this, form] {
        // 1, 5 and 6 offer Cancel; 0, 3 and 4 hide it. Any other value returns early: design texts
        // stay, the button stays visible, and cancelOffered stays true. For example, 5 sets both
        // title and label to NowDownloading and the button to CancelCaption.
        int text = 0;
        bool cancel = false;
        switch (OperationState) {
        case 0: text = NowDownloading; break;
        case 1: text = NowUploading; cancel = true; break;
        case 3: text = AdjustingZero; break;
        case 4: text = AdjustingSpan; break;
        case 5:
        case 6: text = NowDownloading; cancel = true; break;
        default: return;  // the design texts stay
        }
        form->setWindowTitle(LoadMessage(text));
        lblUpload_->setText(LoadMessage(text));
        if (cancel)
            cmdUpload_->setText(LoadMessage(CancelCaption));
        cmdUpload_->setHidden(!cancel);
        form->cancelOffered = cancel;
    });
    Canceled_ = false;
    LoadStep("font", [form] { ApplyUiFont(*form); });
    LoadStep("size", [form] {
        // A window without Cancel gets the smaller size; setFixedSize also stops user resizing.
        const QSizeF outer = UploadWindowSize(form->cancelOffered, kTwipsPerPixel, kTwipsPerPixel);
        const QSizeF client = UploadClientSize(outer, kTwipsPerPixel, kTwipsPerPixel);
        form->setFixedSize(ToPixels(client.width()), ToPixels(client.height()));
    });
}

// Disabling the button keeps a second click or an Esc press from signalling the link again.
void frmUpload::cmdUpload_Click() {
    lblUpload_->setText(LoadMessage(NowCancelProcessing));
    link_->setCancel(true);
    Canceled_ = true;
    cmdUpload_->setEnabled(false);
}

// Fires every 500 ms while loaded.
void frmUpload::tmrInter_Timer() {
    // Brought to the front; it takes the focus only while the program has it, never from
    // another application.
    if (!window_ || !window_->isVisible())
        return;
    window_->raise();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        window_->activateWindow();
}
