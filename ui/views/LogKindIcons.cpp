/*
 * Draws one icon per kind of stored log: a folded sheet of paper with a mark chosen by the kind's
 * log letter. The marks are drawn in a 16-unit square, and LogKindIcon renders that square at 16
 * and 32 pixels so one QIcon serves both sizes.
 */
#include "ui/views/LogKindIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

const QColor kOutline(90, 90, 90);
const QColor kTrend(0, 80, 200);
const QColor kAlarm(220, 0, 0);
const QColor kTick(0, 150, 0);
const QColor kTrouble(230, 140, 0);
const QColor kFlash(240, 190, 0);

// A sheet of paper with its top right corner folded, in a 16-unit square.
void DrawSheet(QPainter &p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    // The half-unit coordinates put the 1-unit outline on pixel centres at 16 pixels, so with
    // antialiasing the edges stay sharp instead of spreading over two pixels.
    p.drawPolygon(QPolygonF({{2.5, 0.5}, {10.5, 0.5}, {13.5, 3.5}, {13.5, 15.5}, {2.5, 15.5}}));
    p.drawPolyline(QPolygonF({{10.5, 0.5}, {10.5, 3.5}, {13.5, 3.5}}));
}

void DrawGraph(QPainter &p, const QColor &color) {
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{4, 13}, {6, 9}, {8, 11}, {10, 6}, {12, 8}}));
}

// Three lines of a list, each behind a marker drawn by `marker` around its centre.
template <typename Marker>
void DrawList(QPainter &p, Marker marker) {
    // Three rows 3.5 units apart; each marker sits at x 5, left of its line, which runs from 7.5
    // to 12.
    for (double y : {5.5, 9.0, 12.5}) {
        // The pen is set again on each row because the markers switch it to NoPen, which would
        // otherwise leave the next row's line undrawn.
        p.setPen(QPen(kOutline, 1));
        p.drawLine(QPointF(7.5, y), QPointF(12, y));
        marker(QPointF(5, y));
    }
}

void DrawKind(QPainter &p, QChar logLetter) {
    DrawSheet(p);
    // A letter not matched here leaves just the blank sheet.
    switch (logLetter.unicode()) {
    case u'G':  // interval trend
        DrawGraph(p, kTrend);
        break;
    case u'K':  // alarm trend: the graph crossing its alarm level
        p.setPen(QPen(kAlarm, 1, Qt::DashLine));
        p.drawLine(QPointF(3.5, 7.5), QPointF(12.5, 7.5));
        DrawGraph(p, kAlarm);
        break;
    case u'H':  // calibration history
        p.setPen(QPen(kTick, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11.5}, {11.5, 5}}));
        break;
    case u'V':  // alarm events
        DrawList(p, [&](QPointF centre) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAlarm);
            p.drawEllipse(centre, 1.5, 1.5);
        });
        break;
    case u'W':  // trouble events
        DrawList(p, [&](QPointF centre) {
            p.setPen(Qt::NoPen);
            p.setBrush(kTrouble);
            p.drawPolygon(QPolygonF({centre + QPointF(0, -1.8), centre + QPointF(1.8, 0), centre + QPointF(0, 1.8),
                                     centre + QPointF(-1.8, 0)}));
        });
        break;
    case u'P':  // power events
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(kFlash);
        p.drawPolygon(QPolygonF({{9.5, 2}, {4.5, 9}, {7.5, 9}, {6, 14.5}, {11.5, 7}, {8.5, 7}, {10.5, 2}}));
        break;
    }
}

}  // namespace

QIcon LogKindIcon(const LogKind &kind) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap picture(size, size);
        // A transparent fill keeps the area outside the sheet showing whatever lies behind the
        // icon.
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling by size / 16 (1 or 2) lets the same 16-unit drawing fill each pixmap.
        p.scale(size / 16.0, size / 16.0);
        DrawKind(p, kind.logLetter);
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}
