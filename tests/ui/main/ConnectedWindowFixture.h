#pragma once
#include "MainWindowFixture.h"

#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"

#include <QPushButton>

// The main window on a simulated instrument whose information the Download page's instrument
// command has read; the simulator's record of frames starts empty after it.
class ConnectedWindowTest : public MainWindowOnSimulatorTest {
protected:
    void TearDown() override {
        OperationState = 0;
        MainWindowOnSimulatorTest::TearDown();
    }

    // The instrument of the description is made on the first call; a later call reads it into a
    // new window.
    frmMain &ConnectAndRead(const char *description) {
        if (!instrument) {
            EXPECT_TRUE(describeInstrument(description));
        }
        frmMain &w = LoadWindow();
        w.show();
        Settings().LinkDelay = 0;
        w.link().Connected();
        control<QPushButton>("cmdDown(1)")->click();
        EXPECT_TRUE(w.ConnectedInstrument().CommFlags()) << "the instrument download failed";
        sim.clearRecord();
        return w;
    }

    static QStringList RowTexts(const FlexGrid *grid, int row) {
        QStringList texts;
        for (int column = 0; column < grid->Cols(); ++column)
            texts << grid->TextMatrix(row, column);
        return texts;
    }
};
