/*
 * Drives the password prompt the delete commands show, through its controls as a person would. A
 * correct password in any case accepts and closes; a wrong one is refused with a box each time; an
 * empty entry or the close box leaves PasswordAccepted alone. A change walks four steps named by
 * the change button's caption and stores the new password, hashed, in the settings file at once.
 * Message boxes are answered and recorded by ScriptedDialogs, whose answers are queued before the
 * click that raises them. The layout rule is checked both as numbers and on the shown window, in
 * English and Japanese.
 */
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "ui/common/frmPassword.h"
#include "support/ScriptedDialogs.h"
#include "tests/core/FakeGasTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PasswordPrompt : public testing::Test {
protected:
    // Every test starts from the same known password and from PasswordAccepted false, since both
    // are shared by the whole program.
    PasswordPrompt() {
        Settings().DeletePassword.set(QStringLiteral("Tasgo"));
        PasswordAccepted = false;
    }
    // Puts back the global state the tests change, so the next test does not inherit a language or
    // an acceptance.
    ~PasswordPrompt() override {
        SelectMessageLanguage(std::nullopt);
        PasswordAccepted = false;
    }

    // A prompt on screen, as the delete commands show it.
    std::unique_ptr<frmPassword> Open() {
        auto prompt = std::make_unique<frmPassword>();
        prompt->show();
        return prompt;
    }
    static QLineEdit *Entry(QWidget &prompt) { return prompt.findChild<QLineEdit *>("txtPass"); }
    static QLabel *PromptLine(QWidget &prompt) { return prompt.findChild<QLabel *>("lblPass"); }
    // Buttons are found by object name: index 0 is Continue, index 1 the button that steps through
    // a change.
    static QPushButton *Button(QWidget &prompt, int index) {
        return prompt.findChild<QPushButton *>(QStringLiteral("cmdPass(%1)").arg(index));
    }
    static void Type(QWidget &prompt, const QString &text) { Entry(prompt)->setText(text); }
    // Enter goes to the entry, where the prompt must pick it up as Continue.
    static void PressEnter(QWidget &prompt) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Entry(prompt), &enter);
    }
    static void ChangeStep(QWidget &prompt) { Button(prompt, 1)->click(); }
    static QString Step(QWidget &prompt) { return Button(prompt, 1)->text(); }
    // Walks a change from its first step to the confirmation: the current password, then the new.
    static void EnterCurrentAndNew(QWidget &prompt, const QString &current, const QString &next) {
        ChangeStep(prompt);
        Type(prompt, current);
        ChangeStep(prompt);
        Type(prompt, next);
        ChangeStep(prompt);
    }

    static void SaveArtefact(QWidget &window, const QString &name) {
        // The folder is made first, since the grab is saved into it by path.
        QDir().mkpath(QStringLiteral(TQ_ARTEFACT_DIR));
        window.grab().save(QStringLiteral(TQ_ARTEFACT_DIR "/") + name);
    }

    FreshSettings settings;
    testsupport::ScriptedDialogs dialogs;
};

TEST_F(PasswordPrompt, EnterAcceptsThePasswordInAnyCaseAndCloses) {
    // Each spelling of the stored password must be accepted, so the comparison ignores case.
    for (const char *entry : {"Tasgo", "tasgo", "TASGO", "tAsGo"}) {
        PasswordAccepted = false;
        auto prompt = Open();
        EXPECT_EQ(prompt->windowTitle(), "Password");
        EXPECT_EQ(Entry(*prompt)->echoMode(), QLineEdit::Password);
        Type(*prompt, entry);
        PressEnter(*prompt);
        EXPECT_TRUE(PasswordAccepted) << entry;
        EXPECT_FALSE(prompt->isVisible()) << entry;
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PasswordPrompt, AWrongPasswordIsRefusedAsOftenAsTriedAndThePromptStays) {
    auto prompt = Open();
    // One answer per expected box, queued before the clicks that raise them.
    dialogs.answer(MsgResult::OK);
    dialogs.answer(MsgResult::OK);
    Type(*prompt, "Tasgo2");
    Button(*prompt, 0)->click();
    Button(*prompt, 0)->click();

    EXPECT_FALSE(PasswordAccepted);
    EXPECT_TRUE(prompt->isVisible());
    // The wrong entry stays in the field for another try.
    EXPECT_EQ(Entry(*prompt)->text(), "Tasgo2");
    const auto boxes = dialogs.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Incorrect Password Entered");
    EXPECT_EQ(boxes[0].title, "Password");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Critical);
}

TEST_F(PasswordPrompt, AnEmptyEntryOrTheCloseBoxLeavesPasswordAcceptedAsItWas) {
    auto prompt = Open();
    Button(*prompt, 0)->click();  // empty entry
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_FALSE(PasswordAccepted);

    // Closed mid-change with the right password typed, PasswordAccepted must keep whichever value
    // it had, false or true.
    for (bool before : {false, true}) {
        PasswordAccepted = before;
        prompt = Open();
        ChangeStep(*prompt);  // in the middle of a change
        Type(*prompt, "Tasgo");
        prompt->close();
        EXPECT_FALSE(prompt->isVisible());
        EXPECT_EQ(PasswordAccepted, before);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// The change walks through its steps by the change button's caption, stores the new password
// in the settings file at once, and leaves it in the entry so "Continue" accepts it.
TEST_F(PasswordPrompt, AChangeStoresTheNewPasswordAtOnce) {
    auto prompt = Open();
    EXPECT_EQ(PromptLine(*prompt)->text(), "Please input password.");
    EXPECT_EQ(Button(*prompt, 0)->text(), "Continue");
    EXPECT_EQ(Step(*prompt), "Change Password");
    SaveArtefact(*prompt, "password-en.png");

    // Text typed before the change starts is cleared when the first step opens.
    Type(*prompt, "left over");
    ChangeStep(*prompt);
    EXPECT_EQ(PromptLine(*prompt)->text(), "Input current password.");
    EXPECT_EQ(Step(*prompt), "Current password");
    EXPECT_EQ(Entry(*prompt)->text(), "");

    // An empty or wrong current password keeps the step and the entry, and raises no box; the
    // single box counted later proves it.
    for (const char *wrong : {"", "Tasg"}) {  // ignored without a word
        Type(*prompt, wrong);
        ChangeStep(*prompt);
        EXPECT_EQ(Step(*prompt), "Current password");
        EXPECT_EQ(Entry(*prompt)->text(), wrong);
    }
    Type(*prompt, "TASGO");
    ChangeStep(*prompt);
    EXPECT_EQ(PromptLine(*prompt)->text(), "Input new password.");
    EXPECT_EQ(Step(*prompt), "New Password");
    EXPECT_EQ(Entry(*prompt)->text(), "");

    ChangeStep(*prompt);  // an empty new password is no step
    EXPECT_EQ(Step(*prompt), "New Password");
    // A new password with a non-ASCII letter and a space, to test both in storage and comparison.
    Type(*prompt, "Grün 7");
    ChangeStep(*prompt);
    EXPECT_EQ(PromptLine(*prompt)->text(), "Input new password again.");
    EXPECT_EQ(Step(*prompt), "Confirm New Password");
    EXPECT_EQ(Entry(*prompt)->text(), "");
    SaveArtefact(*prompt, "password-en-confirm.png");

    dialogs.answer(MsgResult::OK);
    Type(*prompt, "Grün 7");
    ChangeStep(*prompt);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Change new password.");
    EXPECT_EQ(dialogs.messages()[0].title, "Change password");
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(PromptLine(*prompt)->text(), "Please input password.");
    EXPECT_EQ(Step(*prompt), "Change Password");
    EXPECT_EQ(Entry(*prompt)->text(), "Grün 7");
    // The old password stops working as soon as the change is confirmed.
    EXPECT_FALSE(CheckDeletePassword("Tasgo"));

    // Already in the file, hashed: another run reads it back.
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must not hold the new password as plain text in any case.
    EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains("Grün", Qt::CaseInsensitive));
    Settings().DeletePassword.set("other");
    // The in-memory value is overwritten first, so passing the check afterwards can only come from
    // the file.
    ReadSettingsFile();
    // The stored hash is matched ignoring case, non-ASCII letters included.
    EXPECT_TRUE(CheckDeletePassword("GRÜN 7"));

    // The new password left in the entry is accepted by Continue.
    Button(*prompt, 0)->click();
    EXPECT_TRUE(PasswordAccepted);
    EXPECT_FALSE(prompt->isVisible());
}

TEST_F(PasswordPrompt, AConfirmationThatDiffersEvenInCaseChangesNothing) {
    auto prompt = Open();
    EnterCurrentAndNew(*prompt, "Tasgo", "Secret");
    dialogs.answer(MsgResult::OK);
    // The confirmation differs from "Secret" only in case, which is enough to refuse it.
    Type(*prompt, "secret");
    ChangeStep(*prompt);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Not Changed password.");
    EXPECT_EQ(dialogs.messages()[0].title, "Change password");
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(Entry(*prompt)->text(), "");
    EXPECT_EQ(Step(*prompt), "Change Password");
    EXPECT_EQ(PromptLine(*prompt)->text(), "Please input password.");
    EXPECT_TRUE(CheckDeletePassword("Tasgo"));
    // Nothing was written: the settings file was never created.
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(PasswordPrompt, ASettingsFileThatCannotBeWrittenIsReportedAndTheChangeHolds) {
    // A folder at the file's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));  // a folder where the file should go
    auto prompt = Open();
    EnterCurrentAndNew(*prompt, "Tasgo", "Neu");
    dialogs.answer(MsgResult::OK);
    dialogs.answer(MsgResult::OK);
    Type(*prompt, "Neu");
    ChangeStep(*prompt);

    const auto boxes = dialogs.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Change new password.");
    EXPECT_TRUE(boxes[1].text.contains(SettingsFilePath())) << boxes[1].text.toStdString();
    EXPECT_EQ(boxes[1].icon, MsgIcon::Critical);
    // The change holds in memory although the file could not be written.
    EXPECT_TRUE(CheckDeletePassword("neu"));
    EXPECT_EQ(Step(*prompt), "Change Password");
}

TEST_F(PasswordPrompt, TheJapaneseStepsFollowTheJapaneseCaptions) {
    SelectMessageLanguage(MessageLanguage::Japanese);
    auto prompt = Open();
    EXPECT_EQ(Button(*prompt, 0)->text(), "次へ");
    EXPECT_EQ(PromptLine(*prompt)->text(), "ﾊﾟｽﾜｰﾄﾞを入力してください。");
    SaveArtefact(*prompt, "password-ja.png");

    // The current password in lower case also passes this step.
    EnterCurrentAndNew(*prompt, "tasgo", "Neu");
    EXPECT_EQ(Step(*prompt), "新しいﾊﾟｽﾜｰﾄﾞをもう1度入れてください。");
    SaveArtefact(*prompt, "password-ja-confirm.png");
    dialogs.answer(MsgResult::OK);
    Type(*prompt, "Neu");
    ChangeStep(*prompt);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "新しいﾊﾟｽﾜｰﾄﾞに変更します。");
    EXPECT_EQ(Step(*prompt), "ﾊﾟｽﾜｰﾄﾞ変更");
    EXPECT_TRUE(CheckDeletePassword("NEU"));
}

TEST(PasswordLayout, PlacesTheRowsUnderEachOtherAndSizesTheWindowByOnePointFour) {
    // textTop equals the second argument; buttonTop is 255 + 300 + 60 = 615; Continue stops 60
    // short of the change button at 2400; the height is (615 + 360) × 1.4 = 1365.
    const PasswordLayout l = LayOutPassword(4801, 255, 300, 360);
    EXPECT_EQ(l.labelTop, 0);
    EXPECT_EQ(l.labelWidth, 4801);
    EXPECT_EQ(l.textTop, 255);
    EXPECT_EQ(l.textWidth, 4801);
    EXPECT_EQ(l.buttonTop, 615);  // 60 under the entry
    EXPECT_EQ(l.continueLeft, 0);
    EXPECT_EQ(l.continueWidth, 2340);
    EXPECT_EQ(l.changeLeft, 2400);
    EXPECT_EQ(l.changeWidth, 2400);
    EXPECT_EQ(l.height, 1365);  // (615 + 360) x 1.4
}

// The window as shown follows the rule within a pixel inside a margin of 120 twips, and its width
// holds every caption of the change steps and every prompt line, in both languages.
TEST_F(PasswordPrompt, TheWindowFollowsItsLayoutRuleAndHoldsItsTexts) {
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(language);
        SCOPED_TRACE(LanguageCode().toStdString());
        auto prompt = Open();
        // 120 twips at 15 twips a pixel.
        const int m = 8;  // the margin
        const int w = prompt->width() - 2 * m;
        const QRect label = PromptLine(*prompt)->geometry();
        const QRect entry = Entry(*prompt)->geometry();
        const QRect proceed = Button(*prompt, 0)->geometry();
        const QRect change = Button(*prompt, 1)->geometry();
        EXPECT_EQ(label, QRect(m, m, w, label.height()));
        EXPECT_EQ(entry, QRect(m, m + label.height(), w, entry.height()));
        EXPECT_EQ(proceed.top(), entry.bottom() + 1 + 4);  // 60 twips
        EXPECT_EQ(proceed.left(), m);
        // Each button takes half the width, Continue less the 4-pixel gap; a pixel of rounding is
        // allowed.
        EXPECT_NEAR(proceed.width(), w / 2.0 - 4, 1);
        EXPECT_EQ(change.top(), proceed.top());
        EXPECT_NEAR(change.left(), m + w / 2.0, 1);
        EXPECT_NEAR(change.right() + 1, m + w, 1);
        // The same 1.4 rule as in the numbers above, measured from the margin.
        EXPECT_NEAR(prompt->height(), (proceed.bottom() + 1 - m) * 1.4 + m, 1);
        EXPECT_EQ(prompt->minimumSize(), prompt->maximumSize()) << "a fixed dialog";

        const QFontMetrics buttonText(Button(*prompt, 1)->font());
        // The captions the change button takes through the steps must each fit strictly inside it.
        for (int number : {7002, 7007, 7003, 7004})
            EXPECT_LT(buttonText.horizontalAdvance(LoadMessage(number)), change.width()) << number;
        const QFontMetrics lineText(PromptLine(*prompt)->font());
        // Every prompt line must fit the label's width.
        for (int number = 7005; number <= 7009; ++number)
            EXPECT_LE(lineText.horizontalAdvance(LoadMessage(number)), label.width()) << number;
    }
}

// The delete commands show the prompt through the dialog seam's modal-window step; a script
// answers it as a person would, and a prompt nobody expected fails the test.
TEST_F(PasswordPrompt, TheModalStepAnswersThePromptAsAPersonWould) {
    // A second script, local to this test, scripts the modal step.
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerPassword(QStringLiteral("TASGO"));
    frmPassword first;
    EXPECT_EQ(ShowModal(first), QDialog::Accepted);
    EXPECT_TRUE(PasswordAccepted);

    PasswordAccepted = false;
    // This time the script closes the prompt instead of answering it, so the dialog is rejected
    // and nothing is accepted.
    dialogs.closeModal();
    frmPassword second;
    EXPECT_EQ(ShowModal(second), QDialog::Rejected);
    EXPECT_FALSE(PasswordAccepted);
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmPassword", "frmPassword"}));
    // Both prompts were met in order and no scripted answer is left over.
    EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace
