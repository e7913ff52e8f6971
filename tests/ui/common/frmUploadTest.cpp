#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "link/uclHvif.h"
#include "ui/main/ArtefactsHelper.h"
#include "ui/common/frmUpload.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class ProgressWindow : public testing::Test {
protected:
    void SetUp() override { SelectMessageLanguage(MessageLanguage::English); }
    void TearDown() override {
        OperationState = 0;
        SelectMessageLanguage(std::nullopt);
    }

    QLabel *label() { return upload.window()->findChild<QLabel *>("lblUpload"); }
    QPushButton *cancel() { return upload.window()->findChild<QPushButton *>("cmdUpload"); }
    void pressEscape() {
        // To the control with the focus, as a key press goes, when there is one.
        QWidget *focus = upload.window()->focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus ? focus : upload.window(), &press);
    }

    QWidget owner;
    uclHvif link;
    frmUpload upload{&owner, &link};
};

}  // namespace

TEST_F(ProgressWindow, LoadChoosesTextsAndCancelByOperationState) {
    const struct {
        int32_t state;
        const char *text;  // caption and line
        bool cancel;
    } table[] = {
        {0, "Now Downloading", false},
        {1, "Now Uploading", true},
        {3, "Adjusting Zero", false},
        {4, "Adjusting Span Settings.", false},
        {5, "Now Downloading", true},
        {6, "Now Downloading", true},
    };
    QPoint placed;
    for (const auto &row : table) {
        SCOPED_TRACE(row.state);
        OperationState = row.state;
        upload.Show();
        QDialog *window = upload.window();
        EXPECT_EQ(window->objectName(), "frmUpload");
        EXPECT_EQ(window->windowTitle(), row.text);
        EXPECT_EQ(label()->text(), row.text);
        EXPECT_EQ(cancel()->isVisible(), row.cancel);
        if (row.cancel) {
            EXPECT_EQ(cancel()->text(), "Cancel");
            EXPECT_LE(cancel()->geometry().bottom(), window->height() - 4);
        }
        EXPECT_EQ(window->width(), 298);
        EXPECT_EQ(window->height(), row.cancel ? 145 : 121);  // shorter by 0.6 label heights
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Placed at load with the height it has while Cancel is offered, whatever it then shows.
        if (placed.isNull())
            placed = window->pos();
        EXPECT_EQ(window->pos(), placed);

        OperationState = 0;  // read once, at load
        EXPECT_EQ(label()->text(), row.text);
        SaveArtefact(window, QStringLiteral("frmUpload_state%1").arg(row.state));
        upload.Unload();
        EXPECT_FALSE(upload.IsLoaded());
    }
}

TEST_F(ProgressWindow, CallerTextsStayAndFontComesFromTheSettings) {
    const QFont saved = Settings().UiFont;
    Settings().UiFont = QFont("DejaVu Serif", 14);
    OperationState = 1;
    upload.setCaption(LoadMessage(6056));  // a first use loads the window
    upload.Show();
    EXPECT_EQ(upload.Caption(), "Download");
    EXPECT_EQ(label()->text(), "Now Uploading");
    EXPECT_EQ(label()->font().pointSize(), 14);
    EXPECT_EQ(cancel()->font().family(), "DejaVu Serif");
    Settings().UiFont = saved;
}

TEST_F(ProgressWindow, CancelSetsTheFlagsOnceAndOutlivesTheUnload) {
    OperationState = 1;
    upload.Show();
    EXPECT_FALSE(upload.Canceled());
    cancel()->click();
    EXPECT_EQ(label()->text(), "Now Cancel Processing");
    EXPECT_TRUE(upload.Canceled());
    EXPECT_TRUE(link.Cancel());
    EXPECT_FALSE(cancel()->isEnabled());
    SaveArtefact(upload.window(), "frmUpload_cancelled");

    upload.Unload();
    EXPECT_TRUE(upload.Canceled());
    EXPECT_FALSE(upload.IsLoaded());  // reading it did not load the window

    upload.Show();
    EXPECT_FALSE(upload.Canceled());
    EXPECT_TRUE(cancel()->isEnabled());
    EXPECT_EQ(label()->text(), "Now Uploading");
}

TEST_F(ProgressWindow, EscapePressesCancelOnlyWhileItCanBePressed) {
    OperationState = 3;  // no Cancel button
    upload.Show();
    pressEscape();
    EXPECT_FALSE(upload.Canceled());
    EXPECT_FALSE(link.Cancel());
    EXPECT_TRUE(upload.window()->isVisible());
    upload.Unload();

    OperationState = 5;
    upload.Show();
    pressEscape();
    EXPECT_TRUE(upload.Canceled());
    EXPECT_TRUE(link.Cancel());
    EXPECT_EQ(label()->text(), "Now Cancel Processing");

    upload.setText("still running");
    pressEscape();  // the button is disabled now: nothing happens
    EXPECT_EQ(label()->text(), "still running");
    EXPECT_TRUE(upload.window()->isVisible());
    EXPECT_FALSE(upload.window()->close());  // no way to close it but its user's unload
}

TEST_F(ProgressWindow, TimerBringsTheWindowBackToTheFront) {
    QLineEdit field(&owner);
    owner.show();
    OperationState = 6;
    upload.Show();
    // The timer runs from the start; it is held while the owner takes the front, since a tick
    // due before the owner's activation is handled (a stall of the test on a busy machine) would
    // bring the window back before the owner ever was in front.
    auto *bringToFront = upload.window()->findChild<QTimer *>("tmrInter");
    ASSERT_NE(bringToFront, nullptr);
    ASSERT_TRUE(bringToFront->isActive());
    bringToFront->stop();
    owner.activateWindow();
    field.setFocus();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && QApplication::activeWindow() != &owner)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(QApplication::activeWindow(), &owner);
    // Counted after the window's own handler has run. The activation a tick asks for is handled
    // by the time the next tick is: the window is in front after two ticks at the latest,
    // however long either took to come.
    int ticks = 0;
    QObject tickCount;
    QObject::connect(bringToFront, &QTimer::timeout, &tickCount, [&] { ++ticks; });
    bringToFront->start();
    while (ticks < 2 && QApplication::activeWindow() != upload.window())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QApplication::activeWindow(), upload.window());
}
