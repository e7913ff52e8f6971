#pragma once
#include <QLabel>

// A one-line caption label that keeps its caption readable in the room it is given: a caption a
// little wider than the part of the label its container shows is drawn up to one point smaller,
// and the caption labels beside it in the same container take the same size so they still look
// alike; a caption wider still is cut with "..." and shown whole in the tooltip. text() is always
// the whole caption. The Instrument Information page's identity captions need it: their design
// widths leave no spare room at the design font size.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the label draws: the font, and the caption, cut with "..." when even that font is
    // too wide for it.
    QFont shownFont() const;
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect room() const;
    // The largest point size, at most one point below the font's, at which the caption fits.
    double fittingSize() const;
    // The caption as drawn in `font`: cut with "..." when it does not fit the room.
    QString textIn(const QFont &font) const;
};
