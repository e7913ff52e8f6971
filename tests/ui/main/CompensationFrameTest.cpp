// The compensation frame of the Option page on the real main window against a simulated
// instrument: opening it, the coefficient cells, Set and Exec Coefficient, the terms, Return.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Each test starts on the compensation frame of the Option page, on a window linked to a simulated
// instrument whose C1 coefficients are 1.0 to 6.0 and whose CC values are 0.1 to 0.4; the grid
// pointer is taken from the open frame.
class Compensation : public MainWindowOnSimulatorTest {
protected:
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        ServiceMode = true;
        // The instrument is described before LoadWindow, so the window and its link are built over
        // these values.
        ASSERT_TRUE(describeInstrument("serial SN0001\ncompensation C1 1.0 2.0 3.0 4.0 5.0 6.0\n"
                                       "compensation CC 0.1 0.2 0.3 0.4\n"));
        LoadWindow();
        window->resize(1280, 900);
        window->show();
        Settings().LinkDelay = 0;
        window->link().Connected();
        OperationState = 0;
        // The Option page comes first, because the compensation frame opens from it with
        // cmdOption(3).
        control<QPushButton>("cmdInst(4)")->click();  // the Option page
        control<QPushButton>("cmdOption(3)")->click();
        grid = control<FlexGrid>("vfgCompens");
    }
    // The simulator records raw byte frames; they are turned into Latin-1 strings so that whole
    // frames such as the C1,W line can be matched with contains.
    QStringList hostTexts() const {
        QStringList texts;
        for (const QByteArray &text : sim.hostTexts()) texts << QString::fromLatin1(text);
        return texts;
    }
    // Rows 0 and 1 hold the headings, so rows 2 to 7 are the six coefficient rows, read top to
    // bottom.
    QStringList column(int col) const {
        QStringList texts;
        for (int row = 2; row <= 7; ++row) texts << grid->TextMatrix(row, col);
        return texts;
    }
    // The labels are frames with no click(), so a left press and release at the centre are sent
    // straight to the label; label 5 sends CC,E and label 1 sends CD,E.
    void clickLabel(int index) {
        auto *label = control<QFrame>(Indexed("lblcompens", index));
        const QPointF at = label->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }

    // Set in SetUp and owned by the window, so it is valid only while that window lives.
    FlexGrid *grid = nullptr;
};

}  // namespace

TEST_F(Compensation, OpensInPlaceOfTheStatusFrameWithTheInstrumentsValues) {
    EXPECT_TRUE(control("fraOption(3)")->isVisible());
    EXPECT_FALSE(control("fraOption(1)")->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(control(Indexed("cmdOption", i))->isVisible()) << i;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(control(Indexed("cmdInst", i))->isEnabled()) << i;
    // Opening the frame reads the coefficients with a C1,R request.
    EXPECT_TRUE(requestHeads().contains("C1,R,"));

    EXPECT_EQ(grid->TextMatrix(0, 3), "High Temprature");
    EXPECT_EQ(grid->TextMatrix(1, 4), "Temp.");
    EXPECT_EQ(grid->TextMatrix(6, 0), "CO2");
    // Column 7 by rows: zero LEL, zero VOL, span LEL, span VOL, zero CO2, span CO2.
    const clsInstrument &r = window->ConnectedInstrument();
    EXPECT_EQ(column(7), (QStringList{r.CompensationCoefficient(false, "LEL"), r.CompensationCoefficient(false, "VOL"),
                                      r.CompensationCoefficient(true, "LEL"), r.CompensationCoefficient(true, "VOL"),
                                      r.CompensationCoefficient(false, "CO2"), r.CompensationCoefficient(true, "CO2")}));
    EXPECT_EQ(grid->TextMatrix(2, 5), r.CC(true, true));
    EXPECT_EQ(grid->TextMatrix(3, 6), r.CC(false, false));
    EXPECT_EQ(grid->TextMatrix(2, 5), "0.1");
    // The instrument sends its values as zero LEL, span LEL, zero VOL, span VOL, so its second
    // value, 2.0, lands in row 4 and its third, 3.0, in row 3.
    EXPECT_EQ(column(7), (QStringList{"1.0", "3.0", "2.0", "4.0", "5.0", "6.0"}));
    EXPECT_TRUE(grid->MergedRange(0, 3).width() == 2) << "the two High Temprature heads join";
    SaveArtefact(window.get(), QStringLiteral("frmMain-option-compensation"));

    // cmdCompen is the frame's Return button: it brings back the status frame and enables the
    // instrument buttons again.
    control<QPushButton>("cmdCompen")->click();
    EXPECT_FALSE(control("fraOption(3)")->isVisible());
    EXPECT_TRUE(control("fraOption(1)")->isVisible());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(control(Indexed("cmdInst", i))->isEnabled()) << i;
}

// A coefficient is a number of at most five characters, right-aligned in five; anything else
// keeps the editor open.
TEST_F(Compensation, CoefficientCellsTakeNumbersOfFiveCharacters) {
    ASSERT_TRUE(testsupport::EditCell(*grid, 3, 7, QStringLiteral("1.5")));
    // The three-character "1.5" is padded on the left with two spaces to fill five.
    EXPECT_EQ(grid->TextMatrix(3, 7), "  1.5");
    // The first is seven characters long, the second uses a comma and the third is not a number;
    // after Escape, row 4 keeps its stored 2.0.
    for (const char *refused : {"1234567", "1,5", "abc"}) {
        ASSERT_TRUE(testsupport::EditCell(*grid, 4, 7, QString::fromLatin1(refused)));
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << refused;
        testsupport::Key(editor, Qt::Key_Escape);
        EXPECT_EQ(grid->TextMatrix(4, 7), "2.0") << refused;
    }
    EXPECT_FALSE(testsupport::EditCell(*grid, 3, 4, QStringLiteral("9"))) << "term cells are not typed into";
}

TEST_F(Compensation, SetSendsColumnSevenInTheInstrumentsOrder) {
    ASSERT_TRUE(testsupport::EditCell(*grid, 3, 7, QStringLiteral("1.5")));
    sim.clearRecord();
    // A No to the confirmation box sends nothing at all.
    dialogs.answer(MsgResult::No);
    control<QPushButton>("cmdCoefficient(0)")->click();
    EXPECT_TRUE(sim.hostTexts().isEmpty());

    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdCoefficient(0)")->click();
    EXPECT_EQ(dialogs.messages()[0].text, "Do you Send Compensation Coefficient ?");
    EXPECT_EQ(dialogs.messages()[0].title, "Coefficient");
    // Rows 2, 4, 3, 5, 6, 7: zero and span of LEL, of VOL, of CO2.
    EXPECT_TRUE(hostTexts().contains("C1,W,1.0,2.0,  1.5,4.0,5.0,6.0")) << hostTexts().join(" | ").toStdString();
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5311));

    // With C1,W refused for ten frames the write fails, and the box shows message 5313 in place of
    // 5311.
    sim.setFault(sim::Fault::Nak, 10, "C1,W");
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdCoefficient(0)")->click();
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5313));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(Compensation, ExecAndTheTermsReportWhatTheInstrumentAnswered) {
    sim.clearRecord();
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdCoefficient(1)")->click();
    // Exec sends CG,E and then reads the coefficients back, so the grid shows what the instrument
    // now holds.
    EXPECT_EQ(requestHeads(), (QStringList{"CG,E,", "C1,R,"}));
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5311));

    sim.clearRecord();
    dialogs.answer(MsgResult::OK);
    clickLabel(5);  // over the CC cells
    EXPECT_EQ(requestHeads(), QStringList{"CC,E,"});
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5311));

    // A read-back the instrument refuses: the failure box, the grid as it was.
    const QStringList before = column(7);
    // With the read-back refused, Exec reports a failure and leaves column 7 as it was.
    sim.setFault(sim::Fault::Nak, 10, "C1,R");
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdCoefficient(1)")->click();
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5313));
    EXPECT_EQ(column(7), before);

    sim.setFault(sim::Fault::Nak, 10, "CD,E");
    dialogs.answer(MsgResult::OK);
    clickLabel(1);
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5313));
    EXPECT_EQ(dialogs.pending(), 0);
}
