/*
 * Checks how CaptionLabel fits a caption into the room its container leaves. A caption that fits
 * is drawn as designed; one a few pixels short gets a slightly smaller font of the same family,
 * which the other captions of the container share; one far too wide is cut with an ellipsis and
 * shown whole in its tooltip. label() sets the room, and tooltipShownFor() asks for a tooltip as a
 * hover would.
 */
#include "ui/common/CaptionLabel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Captions in a container that cuts them at its right edge, as the identity panel does.
class CaptionLabelTest : public testing::Test {
protected:
    CaptionLabelTest() {
        container.resize(300, 200);
        // Children take the container's font, so the widths label() measures with it are the
        // widths the labels draw with.
        container.setFont(QFont(QStringLiteral("Arial"), 9));
    }

    // A label at the left of the container whose caption is `extra` pixels wider than the room.
    CaptionLabel *label(const QString &caption, int extra, int top) {
        auto *added = new CaptionLabel(caption, &container);
        const int textWidth = QFontMetrics(container.font()).horizontalAdvance(caption);
        added->setGeometry(20, top, 400, 15);  // wider than the container: the container cuts it
        // The caption starts at x = 20, so this width leaves textWidth − extra pixels for it:
        // extra 3 leaves it 3 pixels short, extra −4 leaves 4 spare. Being resized last, the
        // container's room follows the label added last.
        container.resize(20 + textWidth - extra, 200);
        return added;
    }

    QString tooltipShownFor(CaptionLabel *target) {
        // A tooltip request at the label's own point (2, 2); an empty string means no tooltip came
        // up.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QWidget container;
};

}  // namespace

TEST_F(CaptionLabelTest, ACaptionThatFitsIsDrawnAsDesigned) {
    CaptionLabel *fits = label(QStringLiteral("Serial No.(12 Characters)"), -4, 0);
    container.show();
    EXPECT_EQ(fits->shownFont(), fits->font());
    EXPECT_EQ(fits->shownText(), fits->text());
    EXPECT_EQ(tooltipShownFor(fits), QString());
}

TEST_F(CaptionLabelTest, ASlightlyWideCaptionShrinksAndItsNeighboursWithIt) {
    CaptionLabel *shortOne = new CaptionLabel(QStringLiteral("SUM"), &container);
    shortOne->setGeometry(20, 40, 400, 15);
    CaptionLabel *wide = label(QStringLiteral("Station ID(10 Characters)"), 3, 0);
    container.show();

    EXPECT_LT(wide->shownFont().pointSizeF(), 9);
    EXPECT_GE(wide->shownFont().pointSizeF(), 8);
    EXPECT_EQ(wide->shownFont().family(), wide->font().family());
    EXPECT_EQ(wide->shownText(), wide->text()) << "shown whole";
    EXPECT_EQ(wide->text(), "Station ID(10 Characters)");
    // "SUM" fits on its own, yet takes the wide caption's smaller font.
    EXPECT_EQ(shortOne->shownFont(), wide->shownFont()) << "the captions beside it look alike";
    EXPECT_EQ(tooltipShownFor(wide), QString());
}

TEST_F(CaptionLabelTest, ACaptionFarTooWideIsCutAndShownWholeInItsTooltip) {
    const QString caption = QStringLiteral("Instrument Information Get & Save");
    CaptionLabel *wide = label(caption, 60, 0);
    container.show();

    EXPECT_TRUE(wide->shownText().endsWith(QChar(0x2026))) << wide->shownText().toStdString();
    EXPECT_EQ(wide->text(), caption);
    EXPECT_EQ(tooltipShownFor(wide), caption);
}
