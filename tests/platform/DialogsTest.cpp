#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using testsupport::ScriptedDialogs;

namespace {

// A small flow in the shape the windows use: confirm, then ask where to save.
QString saveWithConfirmation() {
    if (MsgBox("Save ?", MsgButtons::YesNo, MsgIcon::Question, "Export", 0) != MsgResult::Yes) return {};
    const FileAnswer file = Dialogs().saveFile(FileRequest{"Save", "log.csv", "Comma csv (*.csv)|*.csv|Text (*.txt)|*.txt", 1});
    return file.accepted ? file.fileName + "#" + QString::number(file.filterIndex) : QString();
}

}  // namespace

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
