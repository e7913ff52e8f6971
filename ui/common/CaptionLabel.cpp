/*
 * Shows a one-line caption that shrinks its point size in half-point steps, by at most one point,
 * until it fits the width visible inside its container. Visible same-font captions beside it take
 * the smallest of their fitting sizes. Text that still overflows is cut with an ellipsis, and its
 * full wording is then shown as a tooltip.
 */
#include "ui/common/CaptionLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr double kLargestShrink = 1.0;  // points
constexpr double kShrinkStep = 0.5;    // points

}  // namespace

// Clipped to the parent's rectangle in this label's coordinates, so a caption sticking out of its
// container measures only its visible part.
QRect CaptionLabel::room() const {
    QRect shown = contentsRect();
    if (const QWidget *container = parentWidget())
        shown &= container->rect().translated(-pos());
    return shown;
}

double CaptionLabel::fittingSize() const {
    QFont candidate = font();
    const double designSize = candidate.pointSizeF();
    const int width = room().width();
    double size = designSize;
    // With a 9 pt design size, 9, 8.5 and 8 are tried; if none fits, 8, the last tried, is
    // returned.
    for (double shrink = 0; shrink <= kLargestShrink && designSize - shrink > 0; shrink += kShrinkStep) {
        size = designSize - shrink;
        candidate.setPointSizeF(size);
        if (QFontMetrics(candidate).horizontalAdvance(text()) <= width)
            break;
    }
    return size;
}

// Captions in one container share a size, so they still look alike.
QFont CaptionLabel::shownFont() const {
    double size = fittingSize();
    if (const QWidget *container = parentWidget()) {
        // Hidden captions and ones with another font are left out.
        for (const CaptionLabel *beside : container->findChildren<CaptionLabel *>(Qt::FindDirectChildrenOnly))
            if (!beside->isHidden() && beside->font() == font())
                size = std::min(size, beside->fittingSize());
    }
    QFont shared = font();
    shared.setPointSizeF(size);
    return shared;
}

QString CaptionLabel::textIn(const QFont &font) const {
    return QFontMetrics(font).elidedText(text(), Qt::ElideRight, room().width());
}

QString CaptionLabel::shownText() const { return textIn(shownFont()); }

bool CaptionLabel::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void CaptionLabel::paintEvent(QPaintEvent *event) {
    const QFont shown = shownFont();
    // When no shrink is needed, the stock label painting is kept.
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(shown);
    painter.setPen(palette().color(foregroundRole()));
    // The shared size is worked out once per paint: it measures every caption beside this one.
    painter.drawText(room(), int(alignment()) | Qt::TextSingleLine, textIn(shown));
}

#include "moc_CaptionLabel.cpp"
