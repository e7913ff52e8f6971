/*
 * Draws a command button's frame through the style with the caption taken out, then draws the
 * caption itself centred and word-wrapped in the contents area, so a long caption breaks onto
 * further lines. The file also reads and sets a button's back colour as an RGB value through its
 * palette, and formats a font as the font button's caption.
 */
#include "ui/common/CommandButton.h"

#include "platform/RgbValue.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void CommandButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The caption is emptied so drawControl paints only the frame and state, without the
    // single-line text. The saved caption is then drawn once, wrapped, inside the contents
    // rectangle narrowed by 2 pixels on each side.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textArea = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    // As a plain button does: "&&" shows one ampersand, a single "&" marks the access key.
    const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) ? Qt::TextShowMnemonic
                                                                                         : Qt::TextHideMnemonic;
    painter.drawItemText(textArea, Qt::AlignCenter | Qt::TextWordWrap | mnemonic, option.palette, isEnabled(),
                         caption, QPalette::ButtonText);
}

int32_t ButtonBackColor(const QPushButton &button) { return RgbValueOf(button.palette().color(QPalette::Button)); }

void setButtonBackColor(QPushButton &button, int32_t rgb) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, ColorFromRgbValue(rgb));
    button.setPalette(palette);
}

QString FontCaption(const QFont &font) { return QStringLiteral("%1(%2)").arg(font.family()).arg(font.pointSizeF()); }

#include "moc_CommandButton.cpp"
