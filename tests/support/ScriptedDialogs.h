#pragma once
#include "platform/Dialogs.h"

#include <deque>
#include <vector>

namespace testsupport {

// A dialog seam that answers from a queue and records every question. While it lives it is the
// program's seam. A box or dialog that no queued answer expects fails the running test and is
// answered as if cancelled (Cancel, No or OK for a box; cancelled for a dialog).
class ScriptedDialogs : public DialogSeam {
public:
    struct Asked {
        enum Kind { Message, SaveFile, OpenFile, Font, Color } kind;
        MessageRequest message;  // for Message
        FileRequest file;        // for SaveFile and OpenFile
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, taken in order by the next box or dialog of their kind.
    void answer(MsgResult result);
    void answerFile(const QString &fileName, int filterIndex = 1);  // save or open
    void cancelFile();
    void answerFont(const QFont &font);
    void answerColor(const QColor &color);
    void cancelChoice();  // the next font or colour dialog is cancelled

    const std::vector<Asked> &asked() const { return asked_; }
    // The message boxes asked so far, in order.
    std::vector<MessageRequest> messages() const;
    // Answers still queued (a test usually expects none at its end).
    int pending() const;

    MsgResult message(const MessageRequest &request) override;
    FileAnswer saveFile(const FileRequest &request) override;
    FileAnswer openFile(const FileRequest &request) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;

private:
    FileAnswer nextFile(Asked::Kind kind, const FileRequest &request);

    std::deque<MsgResult> messageAnswers_;
    std::deque<FileAnswer> fileAnswers_;
    std::deque<std::optional<QFont>> fontAnswers_;
    std::deque<std::optional<QColor>> colorAnswers_;
    std::vector<Asked> asked_;
};

}  // namespace testsupport
