#include "ui/common/OperationGreying.h"

#include <QPushButton>
#include <gtest/gtest.h>

// Commands are greyed while an operation runs and come back as they were, or as their page set
// them meanwhile.
TEST(OperationGreying, GreysWhileRunningAndGivesBackWhatThePageWants) {
    QWidget page;
    QPushButton enabled(&page), disabled(&page), enabledMeanwhile(&page);
    disabled.setEnabled(false);
    enabledMeanwhile.setEnabled(false);
    OperationGreying greying({&enabled, &disabled, &enabledMeanwhile});

    greying.setRunning(true);
    for (QPushButton *command : {&enabled, &disabled, &enabledMeanwhile})
        EXPECT_FALSE(command->isEnabled());
    enabledMeanwhile.setEnabled(true);
    EXPECT_FALSE(enabledMeanwhile.isEnabled()) << "greyed until the operation ends";

    greying.setRunning(false);
    EXPECT_TRUE(enabled.isEnabled());
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_TRUE(enabledMeanwhile.isEnabled());

    // A second operation starts from the states the page holds now.
    enabled.setEnabled(false);
    greying.setRunning(true);
    greying.setRunning(false);
    EXPECT_FALSE(enabled.isEnabled());
    EXPECT_TRUE(enabledMeanwhile.isEnabled());
}
