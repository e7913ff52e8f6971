#include "platform/Dialogs.h"
#include "platform/TerminationSignals.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using testsupport::ScriptedDialogs;

namespace {

// A small flow in the shape the windows use: confirm, then ask where to save.
QString saveWithConfirmation() {
    if (MsgBox("Save ?", MsgButtons::YesNo, MsgIcon::Question, "Export", 0) != MsgResult::Yes) return {};
    const FileAnswer file = Dialogs().saveFile(FileRequest{"Save", "log.csv", "Comma csv (*.csv)|*.csv|Text (*.txt)|*.txt", 1});
    return file.accepted ? file.fileName + "#" + QString::number(file.filterIndex) : QString();
}

// Watches the boxes and dialogs shown. While the first one waits for its answer a termination
// signal comes, as at a logout, and the event loop delivers it to the program's end, which ends
// the waiting boxes; any later one is counted and cancelled at once.
class ShownDialogs : public QObject {
public:
    ShownDialogs() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;
    QPointer<QDialog> first;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show || event->spontaneous())
            return false;
        if (++count == 1) {
            first = dialog;
            std::raise(SIGTERM);
            QMetaObject::invokeMethod(dialog, [] { EndWaitingDialogs(); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

// A box of Qt's that waits for its answer ends as cancelled when a termination signal comes, and
// from then on no box or dialog shows: each is answered at once as cancelled.
TEST(Dialogs, QtBoxesEndOnATerminationSignalAndNoneShowsAfterIt) {
    TerminationSignals terminationSignals;  // the signal is caught; its delivery is the watch's
    ShownDialogs shown;
    // A box the signal leaves waiting would hold the test for ever.
    QTimer::singleShot(60000, &shown, [&shown] {
        if (shown.first) {
            ADD_FAILURE() << "the box still waits after the signal";
            shown.first->reject();
        }
    });
    QtDialogs qt;

    EXPECT_EQ(qt.message({"End ?", "TREVANTIS", MsgButtons::YesNo, MsgIcon::Question}), MsgResult::No);
    EXPECT_TRUE(TerminationSignals::Caught());
    EXPECT_EQ(shown.count, 1);

    EXPECT_EQ(qt.message({"Save ?", "Export", MsgButtons::YesNo, MsgIcon::Question}), MsgResult::No);
    EXPECT_EQ(qt.message({"Stopped", "Export", MsgButtons::OK, MsgIcon::Critical}), MsgResult::OK);
    EXPECT_FALSE(qt.saveFile(FileRequest{"Save", "log.csv", "Text (*.txt)|*.txt", 1}).accepted);
    EXPECT_FALSE(qt.chooseFont(QFont()).has_value());
    EXPECT_FALSE(qt.chooseColor(Qt::red).has_value());
    QDialog window;
    EXPECT_EQ(qt.showModal(window), QDialog::Rejected);
    EXPECT_EQ(shown.count, 1);
}

TEST(Dialogs, ScriptedSeamAnswersAFlowAndRecordsWhatWasAsked) {
    ScriptedDialogs dialogs;
    dialogs.answer(MsgResult::Yes);
    dialogs.answerFile("/tmp/out.txt", 2);
    EXPECT_EQ(saveWithConfirmation(), "/tmp/out.txt#2");
    ASSERT_EQ(dialogs.asked().size(), 2u);
    const auto box = dialogs.messages().at(0);
    EXPECT_EQ(box.text, "Save ?");
    EXPECT_EQ(box.title, "Export");
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.asked().at(1).kind, ScriptedDialogs::Asked::SaveFile);
    EXPECT_EQ(dialogs.asked().at(1).file.fileName, "log.csv");
    EXPECT_EQ(dialogs.pending(), 0);

    dialogs.answer(MsgResult::No);
    EXPECT_EQ(saveWithConfirmation(), "");
    dialogs.answer(MsgResult::Yes);
    dialogs.cancelFile();
    EXPECT_EQ(saveWithConfirmation(), "");
}

TEST(Dialogs, SeamIsRestoredWhenTheScriptEnds) {
    DialogSeam *inside = nullptr;
    {
        ScriptedDialogs dialogs;
        inside = &Dialogs();
        EXPECT_EQ(inside, &dialogs);
    }
    EXPECT_NE(&Dialogs(), inside);
    EXPECT_NE(dynamic_cast<QtDialogs *>(&Dialogs()), nullptr);
}

TEST(Dialogs, SystemFilterTextBecomesQtNameFilters) {
    EXPECT_EQ(NameFiltersOf("Comma csv (*.csv)|*.csv|Tab csv (*.csv)|*.csv"),
              (QStringList{"Comma csv (*.csv)", "Tab csv (*.csv)"}));
    // A trailing bar and blank add no entry.
    EXPECT_EQ(NameFiltersOf("Bitmap bmp (*.bmp)|*.bmp| "), (QStringList{"Bitmap bmp (*.bmp)"}));
    EXPECT_EQ(NameFiltersOf("All|*.a;*.b"), (QStringList{"All (*.a *.b)"}));
}
