/*
 * Scripts the application's dialogs in tests: constructing it installs it with InstallDialogs and
 * destroying it uninstalls it. Tests queue answers for each kind of dialog, and each request takes
 * the oldest answer of its kind. Every request is recorded in asked_, which `sequence` and
 * `messages` read back. A request with no queued answer fails the running test and returns what
 * closing or cancelling that dialog would give.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

ScriptedDialogs::ScriptedDialogs() { InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { InstallDialogs(nullptr); }

namespace {

// The answer of a box closed without a button: Cancel, No or Abort where the box has one, else OK.
MsgResult CancelAnswerOf(MsgButtons buttons) {
    // An OK-only box gives OK, Yes/No gives No, Abort/Retry/Ignore gives Abort, and any other
    // button set gives Cancel.
    switch (buttons) {
    case MsgButtons::OK: return MsgResult::OK;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Cancel;
    }
}

}  // namespace

void ScriptedDialogs::answer(MsgResult result) { messageAnswers_.push_back({result, {}}); }

// The box stays "up" for `ms`, running an event loop, before it returns `result`.
void ScriptedDialogs::answerAfter(MsgResult result, int ms) { messageAnswers_.push_back({result, {}, ms}); }

void ScriptedDialogs::waitUnanswered(std::function<void()> meanwhile) {
    // The Cancel stored here is never returned; message() answers with CancelAnswerOf for the
    // box's buttons instead.
    messageAnswers_.push_back({MsgResult::Cancel, std::move(meanwhile)});
}

// This has an effect only while message() is inside a waitUnanswered loop; otherwise waiting_ is
// null.
void ScriptedDialogs::endWaiting() {
    if (waiting_)
        waiting_->quit();
}

void ScriptedDialogs::answerFile(const QString &fileName, int filterIndex) {
    fileAnswers_.push_back(FileAnswer{true, fileName, filterIndex});
}

// A default FileAnswer, the same value returned for an unexpected file dialog.
void ScriptedDialogs::cancelFile() { fileAnswers_.push_back(FileAnswer{}); }

void ScriptedDialogs::answerFont(const QFont &font) { fontAnswers_.push_back(font); }

void ScriptedDialogs::answerColor(const QColor &color) { colorAnswers_.push_back(color); }

// One call queues a cancel for both the next font dialog and the next colour dialog, and an entry
// not used stays counted by pending().
void ScriptedDialogs::cancelChoice() {
    fontAnswers_.push_back(std::nullopt);
    colorAnswers_.push_back(std::nullopt);
}

void ScriptedDialogs::answerModal(ModalAction action) { modalActions_.push_back(std::move(action)); }

void ScriptedDialogs::closeModal() {
    // The dialog's result stays Rejected, as set in showModal before the action runs.
    answerModal([](QDialog &window) { window.close(); });
}

void ScriptedDialogs::answerPassword(const QString &password) {
    answerModal([password](QDialog &window) {
        // The password prompt is found by its child object names. If either child is missing,
        // ASSERT_TRUE returns from this lambda only, and showModal then reports the window left
        // open and rejects it.
        auto *entry = window.findChild<QLineEdit *>(QStringLiteral("txtPass"));
        auto *proceed = window.findChild<QPushButton *>(QStringLiteral("cmdPass(0)"));
        ASSERT_TRUE(entry && proceed) << "not the password prompt: " << window.objectName().toStdString();
        entry->setText(password);
        proceed->click();
    });
}

QStringList ScriptedDialogs::sequence() const {
    QStringList kinds;
    for (const auto &a : asked_) {
        switch (a.kind) {
        case Asked::Message: kinds << a.message.text; break;
        case Asked::SaveFile: kinds << QStringLiteral("save file"); break;
        case Asked::OpenFile: kinds << QStringLiteral("open file"); break;
        case Asked::Font: kinds << QStringLiteral("font"); break;
        case Asked::Color: kinds << QStringLiteral("colour"); break;
        case Asked::Modal: kinds << a.window; break;
        }
    }
    return kinds;
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
    std::vector<MessageRequest> result;
    for (const auto &a : asked_)
        if (a.kind == Asked::Message) result.push_back(a.message);
    return result;
}

// Counts the answers not yet used, so a test can check that every scripted answer was consumed.
int ScriptedDialogs::pending() const {
    return int(messageAnswers_.size() + fileAnswers_.size() + fontAnswers_.size() + colorAnswers_.size() +
               modalActions_.size());
}

MsgResult ScriptedDialogs::message(const MessageRequest &request) {
    asked_.push_back(Asked{Asked::Message, request, {}, {}});
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "Unexpected message box: \"" << request.text.toStdString() << "\" titled \""
                      << request.title.toStdString() << "\"";
        return CancelAnswerOf(request.buttons);
    }
    const MessageAnswer answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    // A timed answer takes precedence over a waitUnanswered callback.
    if (answer.upMs > 0) {
        QEventLoop loop;
        QTimer::singleShot(answer.upMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        return answer.result;
    }
    if (!answer.waitUnanswered)
        return answer.result;
    QEventLoop loop;
    // waiting_ is set before the callback runs, so endWaiting can quit the loop from code that the
    // loop runs.
    waiting_ = &loop;
    answer.waitUnanswered();
    loop.exec(QEventLoop::DialogExec);
    waiting_ = nullptr;
    return CancelAnswerOf(request.buttons);
}

FileAnswer ScriptedDialogs::nextFile(Asked::Kind kind, const FileRequest &request) {
    asked_.push_back(Asked{kind, {}, request, {}});
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << "Unexpected file dialog: \"" << request.title.toStdString() << "\"";
        return FileAnswer{};
    }
    const FileAnswer result = fileAnswers_.front();
    fileAnswers_.pop_front();
    return result;
}

FileAnswer ScriptedDialogs::saveFile(const FileRequest &request) { return nextFile(Asked::SaveFile, request); }

FileAnswer ScriptedDialogs::openFile(const FileRequest &request) { return nextFile(Asked::OpenFile, request); }

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont &initial) {
    // Only the font request records its initial value; the colour request records none.
    asked_.push_back(Asked{Asked::Font, {}, {}, {}, initial});
    if (fontAnswers_.empty()) {
        ADD_FAILURE() << "Unexpected font dialog";
        return std::nullopt;
    }
    const auto result = fontAnswers_.front();
    fontAnswers_.pop_front();
    return result;
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &) {
    asked_.push_back(Asked{Asked::Color, {}, {}, {}});
    if (colorAnswers_.empty()) {
        ADD_FAILURE() << "Unexpected colour dialog";
        return std::nullopt;
    }
    const auto result = colorAnswers_.front();
    colorAnswers_.pop_front();
    return result;
}

int ScriptedDialogs::showModal(QDialog &window) {
    asked_.push_back(Asked{Asked::Modal, {}, {}, window.objectName()});
    if (modalActions_.empty()) {
        ADD_FAILURE() << "Unexpected modal window: " << window.objectName().toStdString() << " titled \""
                      << window.windowTitle().toStdString() << "\"";
        return QDialog::Rejected;
    }
    const ModalAction action = std::move(modalActions_.front());
    modalActions_.pop_front();
    // The result is preset to Rejected, so an action that only closes the window yields Rejected,
    // while accepting it yields Accepted.
    window.setResult(QDialog::Rejected);
    // The window is shown without exec, so the action runs at once and can drive it directly.
    window.show();
    action(window);
    // An action that leaves the window open fails the test, and reject() closes it so no window
    // stays up.
    if (window.isVisible()) {
        ADD_FAILURE() << "The modal window " << window.objectName().toStdString() << " was left open";
        window.reject();
    }
    return window.result();
}

}  // namespace testsupport
