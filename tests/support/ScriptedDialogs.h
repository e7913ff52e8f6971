#pragma once
#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

class QEventLoop;

namespace testsupport {

// A dialog seam that answers from a queue and records every question. While it lives it is the
// program's seam. A box or dialog that no queued answer expects fails the running test and is
// answered as if cancelled (Cancel, No or OK for a box; cancelled for a dialog or modal window).
//
// A modal window of the program's own is shown (not modally) and handed to the next queued
// action, which works it as a person would (types, ticks, clicks OK or Cancel); the window's
// result is then the answer. An action that leaves the window open fails the test.
class ScriptedDialogs : public DialogSeam {
public:
    struct Asked {
        enum Kind { Message, SaveFile, OpenFile, Font, Color, Modal } kind;
        MessageRequest message;  // for Message
        FileRequest file;        // for SaveFile and OpenFile
        QString window;          // for Modal: the window's objectName
        QFont font;              // for Font: the font the dialog opens on
    };
    using ModalAction = std::function<void(QDialog &)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, taken in order by the next box or dialog of their kind.
    void answer(MsgResult result);
    void answerFile(const QString &fileName, int filterIndex = 1);  // save or open
    void cancelFile();
    void answerFont(const QFont &font);
    void answerColor(const QColor &color);
    void cancelChoice();  // the next font or colour dialog is cancelled
    void answerModal(ModalAction action);
    void closeModal();  // the next modal window is closed by its close box
    // The password prompt answered with this entry and "Continue".
    void answerPassword(const QString &password);
    // The next box waits as one nobody answers: `meanwhile` runs while it is up (a termination
    // signal raised, say), then the events run until the program ends the waiting box
    // (EndWaitingDialogs) or every event loop ends; its answer is then its cancel answer.
    void waitUnanswered(std::function<void()> meanwhile);
    // The next box is answered `result` once it has been up `ms` milliseconds, the events running
    // meanwhile as under a box a person reads.
    void answerAfter(MsgResult result, int ms);

    const std::vector<Asked> &asked() const { return asked_; }
    // The message boxes asked so far, in order.
    std::vector<MessageRequest> messages() const;
    // The kinds asked so far, in order (a modal window by its objectName, a box by its text).
    QStringList sequence() const;
    // Answers still queued (a test usually expects none at its end).
    int pending() const;
    // The beeps sounded so far.
    int beeps() const { return beeps_; }

    MsgResult message(const MessageRequest &request) override;
    FileAnswer saveFile(const FileRequest &request) override;
    FileAnswer openFile(const FileRequest &request) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    int showModal(QDialog &window) override;
    void beep() override { ++beeps_; }
    void endWaiting() override;

private:
    struct MessageAnswer {
        MsgResult result;
        std::function<void()> waitUnanswered;  // set: the box waits, see waitUnanswered()
        int upMs = 0;                           // see answerAfter()
    };
    FileAnswer nextFile(Asked::Kind kind, const FileRequest &request);

    std::deque<MessageAnswer> messageAnswers_;
    QEventLoop *waiting_ = nullptr;
    std::deque<FileAnswer> fileAnswers_;
    std::deque<std::optional<QFont>> fontAnswers_;
    std::deque<std::optional<QColor>> colorAnswers_;
    std::deque<ModalAction> modalActions_;
    std::vector<Asked> asked_;
    int beeps_ = 0;
};

}  // namespace testsupport
