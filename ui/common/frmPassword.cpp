/*
 * Builds the delete-password prompt: a label, a masked entry and two buttons, laid out in twips
 * from font metrics and centred on the primary screen. Continue accepts when CheckDeletePassword
 * approves the entry, rejects on an empty entry, and otherwise shows an error. The change button's
 * current caption is the state of a password change. Comparing it with messages 7002, 7007, 7003
 * and 7004 picks the step, and each step sets the prompt and caption for the next. A confirmed new
 * password is set, and the settings file is written at once after the registered hook runs.
 */
#include "ui/common/frmPassword.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

// Buttons sit 60 twips below the entry; Continue takes the left half less 60 twips. For W 4800 and
// heights 300, 300 and 400: buttonTop is 660, continueWidth 2340, changeLeft 2400, and the height
// is int(1060*1.4) = 1484.
PasswordLayout LayOutPassword(int innerWidth, int labelHeight, int textHeight, int buttonHeight) {
    PasswordLayout l;
    l.labelTop = 0;
    l.labelWidth = innerWidth;
    l.textTop = labelHeight;
    l.textWidth = innerWidth;
    l.buttonTop = l.textTop + textHeight + 60;
    l.continueLeft = 0;
    l.continueWidth = innerWidth / 2 - 60;
    l.changeLeft = innerWidth / 2;
    l.changeWidth = innerWidth / 2;
    l.height = int((l.buttonTop + buttonHeight) * 1.4);
    return l;
}

namespace {

constexpr int kLeastInnerWidth = 4800;  // twips
constexpr int kControlMargin = 120;  // twips around the controls
constexpr int kButtonTextMargin = 24;   // pixels around a button's caption

// The captions the change button shows through the steps.
constexpr int kChangeCaptions[] = {7002, 7007, 7003, 7004};

// A function-local static, so one hook is shared by every prompt and stays empty until the main
// window sets it.
std::function<void()> &BeforeSettingsWrite() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void frmPassword::setBeforeSettingsWrite(std::function<void()> collectWindowValues) {
    BeforeSettingsWrite() = std::move(collectWindowValues);
}

frmPassword::frmPassword(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblPass_ = new QLabel(this);
    lblPass_->setObjectName(QStringLiteral("lblPass"));
    txtPass_ = new QLineEdit(this);
    txtPass_->setObjectName(QStringLiteral("txtPass"));
    txtPass_->setEchoMode(QLineEdit::Password);
    txtPass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    for (int i = 0; i < 2; ++i) {
        cmdPass_[i] = new QPushButton(this);
        cmdPass_[i]->setObjectName(QStringLiteral("cmdPass(%1)").arg(i));
        // autoDefault is off on both buttons, so the default stays on Continue rather than
        // following focus to the change button.
        cmdPass_[i]->setAutoDefault(false);
    }
    cmdPass_[0]->setDefault(true);
    connect(cmdPass_[0], &QPushButton::clicked, this, &frmPassword::Continue);
    connect(cmdPass_[1], &QPushButton::clicked, this, &frmPassword::ChangeStep);
    setTabOrder(txtPass_, cmdPass_[0]);
    setTabOrder(cmdPass_[0], cmdPass_[1]);

    cmdPass_[0]->setText(LoadMessage(7001));
    cmdPass_[1]->setText(LoadMessage(7002));
    lblPass_->setText(LoadMessage(7005));
    txtPass_->clear();
    // Casting to QWidget* gives the braced list one element type.
    for (QWidget *control : {static_cast<QWidget *>(lblPass_), static_cast<QWidget *>(txtPass_),
                             static_cast<QWidget *>(cmdPass_[0]), static_cast<QWidget *>(cmdPass_[1])}) {
        QFont font = control->font();
        CopyFont(font, Settings().UiFont);
        control->setFont(font);
    }
    // The layout comes first because centring uses the fixed size it sets.
    ApplyLayout();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    txtPass_->setFocus();
}

void frmPassword::ApplyLayout() {
    // Wide enough for every prompt line and for the longest caption of the change button.
    int innerWidth = kLeastInnerWidth;
    // A change caption must fit in half the inner width, hence twice its advance plus 24 pixels of
    // margin.
    const QFontMetrics buttonText(cmdPass_[1]->font());
    for (int number : kChangeCaptions)
        innerWidth = std::max(innerWidth,
                              2 * PixelsToTwips(buttonText.horizontalAdvance(LoadMessage(number)) + kButtonTextMargin));
    const QFontMetrics labelText(lblPass_->font());
    // The range covers every prompt the label shows: 7005, 7006, 7008 and 7009.
    for (int number = 7005; number <= 7009; ++number)
        innerWidth = std::max(innerWidth, PixelsToTwips(labelText.horizontalAdvance(LoadMessage(number))));

    const int labelHeight = PixelsToTwips(lblPass_->sizeHint().height());
    const int textHeight = PixelsToTwips(txtPass_->sizeHint().height());
    const int buttonHeight = PixelsToTwips(cmdPass_[0]->sizeHint().height());
    const PasswordLayout l = LayOutPassword(innerWidth, labelHeight, textHeight, buttonHeight);

    const auto px = [](int twips) { return TwipsToPixels(twips); };
    const auto place = [&](QWidget *control, int left, int top, int width, int height) {
        control->setGeometry(px(kControlMargin + left), px(kControlMargin + top), px(width), px(height));
    };
    place(lblPass_, 0, l.labelTop, l.labelWidth, labelHeight);
    place(txtPass_, 0, l.textTop, l.textWidth, textHeight);
    place(cmdPass_[0], l.continueLeft, l.buttonTop, l.continueWidth, buttonHeight);
    place(cmdPass_[1], l.changeLeft, l.buttonTop, l.changeWidth, buttonHeight);
    // The 120-twip margin is added on both sides of the width. It is added only once below, since
    // the height already holds the 1.4 factor.
    setFixedSize(px(innerWidth + 2 * kControlMargin), px(l.height + kControlMargin));
}

void frmPassword::Continue() {
    const QString entry = txtPass_->text();
    // An empty entry closes the prompt without touching PasswordAccepted.
    if (entry.isEmpty()) {
        reject();
        return;
    }
    if (CheckDeletePassword(entry)) {
        PasswordAccepted = true;
        accept();
        return;
    }
    // A wrong entry leaves the prompt open with its text as typed.
    MsgBox(LoadMessage(7101), MsgButtons::OK, MsgIcon::Critical, LoadMessage(7102));
}

void frmPassword::ChangeStep() {
    const QString step = cmdPass_[1]->text();
    const QString entry = txtPass_->text();
    // The step is read back from the caption, so the four captions 7002, 7007, 7003 and 7004 must
    // all differ.
    if (step == LoadMessage(7002)) {
        lblPass_->setText(LoadMessage(7006));
        txtPass_->clear();
        cmdPass_[1]->setText(LoadMessage(7007));
        txtPass_->setFocus();
    } else if (step == LoadMessage(7007)) {
        // A wrong current password is ignored without a word.
        if (entry.isEmpty() || !CheckDeletePassword(entry))
            return;
        lblPass_->setText(LoadMessage(7008));
        txtPass_->clear();
        cmdPass_[1]->setText(LoadMessage(7003));
        txtPass_->setFocus();
    } else if (step == LoadMessage(7003)) {
        if (entry.isEmpty())
            return;
        // Kept for the confirm step; the entry is emptied for the retype.
        pendingPassword_ = entry;
        lblPass_->setText(LoadMessage(7009));
        txtPass_->clear();
        cmdPass_[1]->setText(LoadMessage(7004));
        txtPass_->setFocus();
    } else if (step == LoadMessage(7004)) {
        // The confirmation must match exactly, letter case included.
        if (!pendingPassword_.isEmpty() && entry == pendingPassword_) {
            MsgBox(LoadMessage(7103), MsgButtons::OK, MsgIcon::Information, LoadMessage(7104));
            SetDeletePassword(entry);
            // Kept at once, not only when the main window closes: a changed password must
            // survive whatever ends the program.
            try {
                if (BeforeSettingsWrite())
                    BeforeSettingsWrite()();
                WriteSettingsFile();
            } catch (const VbError &error) {
                MsgBox(error.text(), MsgButtons::OK, MsgIcon::Critical, LoadMessage(7104));
            }
        } else {
            MsgBox(LoadMessage(7105), MsgButtons::OK, MsgIcon::Critical, LoadMessage(7104));
            txtPass_->clear();
        }
        // Both outcomes return to the first state, so a failed confirmation starts the change
        // again from the current password.
        pendingPassword_.clear();
        BackToChecking();
    }
}

void frmPassword::BackToChecking() {
    lblPass_->setText(LoadMessage(7005));
    cmdPass_[1]->setText(LoadMessage(7002));
    txtPass_->setFocus();
}

#include "moc_frmPassword.cpp"
