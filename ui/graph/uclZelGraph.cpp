/*
 * Runs the trend graph control: a frame holding a picture widget with its kept image, a zoom
 * scroll bar, and a cursor line and read-out label laid over the picture. Input from the picture
 * arrives as signals, is turned into numeric key, button and shift codes with twip positions, and
 * is raised again as the control's events; presses and arrow keys also move the cursor sample.
 * Refresh and resizes run paintPipeline, which sizes the picture, lays out the plot, draws scales,
 * curves and event marks on the chosen surface, then places the cursor and read-out.
 */
#include "ui/graph/uclZelGraph.h"

#include "core/Numbers.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "ui/graph/GraphFormat.h"
#include "ui/graph/GraphMarks.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// Twips per picture pixel, used for every conversion between widget pixels and the control's
// twips.
constexpr float kTwip = float(kTwipsPerPixel);
// Room for the scroll bar in twips, kept free below the plot and used to place the bar.
constexpr float kScrollBarHeight = 252;

// Rounds half to even, so a quotient of 2.5 pixels gives 2 and 3.5 gives 4.
int Pixels(float twips) { return int(RoundHalfEven(twips / kTwip)); }

// The key codes the hosts test, by the system's numbering (letters and digits as their ASCII).
int16_t KeyCodeOf(int key) {
    // Qt's codes for A to Z and 0 to 9 equal the ASCII capitals and digits, so they pass
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return int16_t(key);
    // F1 to F12 become 112 to 123, e.g. F5 gives 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return int16_t(112 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Keys outside this table report 0.
    default: return 0;
    }
}

// Shift state bits: 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftOf(Qt::KeyboardModifiers modifiers) {
    // e.g. Ctrl with Shift gives 3.
    return int16_t((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                   (modifiers & Qt::AltModifier ? 4 : 0));
}

// Mouse buttons: 1 left, 2 right, 4 middle.
int16_t ButtonsOf(Qt::MouseButtons buttons) {
    // Presses and releases pass the event's single button, moves pass every held button, so a drag
    // with the left button held reports 1.
    return int16_t((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                   (buttons & Qt::MiddleButton ? 4 : 0));
}

}  // namespace

GraphPicture::GraphPicture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picGraph"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers its whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The back colour fills any area beyond the image before the image is drawn over it.
    painter.fillRect(rect(), ColorFromRgbValue(surface_.backColor()));
    painter.drawImage(0, 0, surface_.image());
}

void GraphPicture::mousePressEvent(QMouseEvent *event) { emit pressed(event); }
void GraphPicture::mouseMoveEvent(QMouseEvent *event) { emit moved(event); }
void GraphPicture::mouseReleaseEvent(QMouseEvent *event) { emit released(event); }
void GraphPicture::mouseDoubleClickEvent(QMouseEvent *) { emit doubleClicked(); }
void GraphPicture::keyPressEvent(QKeyEvent *event) { emit keyPressed(event); }
void GraphPicture::keyReleaseEvent(QKeyEvent *event) { emit keyReleased(event); }

// The base handler runs first; focusChanged switches the cursor line between solid and dotted.
void GraphPicture::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    emit focusChanged(true);
}

void GraphPicture::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    emit focusChanged(false);
}

GraphCursorLine::GraphCursorLine(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("linCursor"));
    // Presses on the line pass through to the picture beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GraphCursorLine::setEnds(float x1, float y1, float x2, float y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // The widget covers the ends' bounding box in pixels plus one, so a vertical line with x1
    // equal to x2 is a one-pixel-wide widget.
    const int left = Pixels(std::min(x1, x2));
    const int top = Pixels(std::min(y1, y2));
    setGeometry(left, top, Pixels(std::fabs(x2 - x1)) + 1, Pixels(std::fabs(y2 - y1)) + 1);
    update();
}

void GraphCursorLine::setBorderStyle(int style) {
    borderStyle_ = style;
    update();
}

void GraphCursorLine::setColour(RgbColor colour) {
    colour_ = colour;
    update();
}

void GraphCursorLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QPen pen(ColorFromRgbValue(colour_));
    pen.setStyle(borderStyle_ == 1 ? Qt::SolidLine : Qt::DotLine);
    painter.setPen(pen);
    // For the vertical line setEnds receives, the box is one pixel wide and this line runs
    // straight down it.
    painter.drawLine(0, 0, width() - 1, height() - 1);
}

// The cursor line and label are children of the picture, so their positions are picture pixels and
// they lie over it.
uclZelGraph::uclZelGraph(QWidget *parent)
    : QFrame(parent), picGraph_(new GraphPicture(this)), hslWidth_(new QScrollBar(Qt::Horizontal, this)),
      linCursor_(new GraphCursorLine(picGraph_)), lblMsg_(new QLabel(picGraph_)) {
    hslWidth_->setObjectName(QStringLiteral("hslWidth"));
    // The bar stays hidden until setZoom is given a factor above 1.
    hslWidth_->hide();
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblMsg_->setText(QStringLiteral("ALARM"));
    lblMsg_->adjustSize();
    applyFrameStyle();
    picGraph_->move(contentsRect().topLeft());
    picGraph_->resize(contentsRect().size());
    // MouseMove is raised whether or not a button is held, as hosts shape the pointer by it.
    picGraph_->setMouseTracking(true);

    connect(picGraph_, &GraphPicture::pressed, this, &uclZelGraph::onPress);
    connect(picGraph_, &GraphPicture::moved, this, &uclZelGraph::onMove);
    connect(picGraph_, &GraphPicture::released, this, &uclZelGraph::onRelease);
    connect(picGraph_, &GraphPicture::doubleClicked, this, &uclZelGraph::DblClick);
    connect(picGraph_, &GraphPicture::keyPressed, this, &uclZelGraph::onKeyDown);
    connect(picGraph_, &GraphPicture::keyReleased, this, &uclZelGraph::onKeyUp);
    connect(picGraph_, &GraphPicture::focusChanged, this,
            [this](bool focused) { linCursor_->setBorderStyle(focused ? 1 : 3); });
    // Each scroll position change repages and redraws through scrollChanged.
    connect(hslWidth_, &QScrollBar::valueChanged, this, &uclZelGraph::scrollChanged);
}

uclZelGraph::~uclZelGraph() = default;

int32_t uclZelGraph::AddSample(const QString &Names, RgbColor Colors, const QString &Formats, float FullScale) {
    return model_.AddSample(Names, Colors, Formats, FullScale);
}

void uclZelGraph::AddSeriesInOrder(const QList<SeriesSpec> &series) {
    QList<int32_t> added;
    for (const SeriesSpec &spec : series)
        added << AddSample(QStringLiteral("-"), spec.color, spec.format, spec.fullScale);
    // Names are set through the indices AddSample returned, after all series exist.
    for (qsizetype i = 0; i < series.size(); ++i)
        setValueName(added[i], series[i].name);
}

void uclZelGraph::Clear() { model_.Clear(); }

// The host's surface when one is set, else the picture's own; the const overload serves the text
// measures.
GraphSurface &uclZelGraph::target() { return drawObj_ ? *drawObj_ : picGraph_->surface(); }
const GraphSurface &uclZelGraph::target() const { return drawObj_ ? *drawObj_ : picGraph_->surface(); }

GraphFrame uclZelGraph::frameSize() const {
    // contentsRect leaves out the frame border, so this is the inner size in twips.
    return {float(contentsRect().width()) * kTwip, float(contentsRect().height()) * kTwip};
}

int32_t uclZelGraph::sampleX(int sample) const {
    // Index MaxSamples itself is accepted; anything below 0 or above it raises
    // SubscriptOutOfRange.
    if (sample < 0 || sample > GraphModel::MaxSamples)
        throw VbError(VbError::SubscriptOutOfRange);
    return model_.xTable[sample].X;
}

void uclZelGraph::Refresh() {
    // inRefresh_ lets paintPipeline draw with AutoRedraw off. On any exception the flag is cleared
    // and the picture's painter ended before the rethrow, so a later paint can begin again.
    inRefresh_ = true;
    try {
        paintPipeline();
    } catch (...) {
        inRefresh_ = false;
        picGraph_->surface().end();
        throw;
    }
    inRefresh_ = false;
}

void uclZelGraph::paintPipeline() {
    // With AutoRedraw off only Refresh draws; resizes do not.
    if (!autoRedraw_ && !inRefresh_)
        return;
    PictureSurface &picture = picGraph_->surface();
    // A zero draw width or height takes the picture's size in twips at the first paint and keeps
    // that value through later resizes.
    if (model_.SetDrawWidth == 0)
        model_.SetDrawWidth = float(picGraph_->width()) * kTwip;
    if (model_.SetDrawHeight == 0)
        model_.SetDrawHeight = float(picGraph_->height()) * kTwip;
    if (designMode_ && model_.sampleCount == 0)
        model_.LoadDemoData();
    // Without samples the method returns before clearing, so the picture keeps its last image.
    if (model_.sampleCount <= 0)
        return;

    const GraphFrame frame = frameSize();
    const bool onPicture = drawObj_ == nullptr;
    // Only the control's own picture is resized: its height comes from the frame, zoom and scroll
    // bar room, at least one pixel.
    if (onPicture) {
        const float height = PictureHeight(frame, model_.Zoom, kScrollBarHeight);
        picGraph_->setGeometry(contentsRect().x(), contentsRect().y(), Pixels(frame.width),
                               std::max(1, Pixels(height)));
        picture.resize(frame.width, height);
    }
    // The own picture is cleared even when a host surface is the target; only the own picture gets
    // begin.
    picture.clear();
    if (onPicture)
        picture.begin();
    GraphSurface &surface = target();
    LayoutPlotArea(model_, surface, onPicture, frame);
    // The visible bar is set over the picture's bottom, its top 60 twips plus its own height above
    // the frame's bottom.
    if (!hslWidth_->isHidden()) {
        hslWidth_->setGeometry(contentsRect().x(),
                               contentsRect().y() + Pixels(frame.height - kScrollBarHeight - 60),
                               Pixels(frame.width), Pixels(kScrollBarHeight));
    }
    // Without a positive XScale no scales, curves or marks are drawn and the cursor stays as it
    // was.
    if (model_.XScale > 0) {
        DrawScales(model_, surface);
        DrawSeriesCurves(model_, surface);
        DrawEventMarks(model_, surface);
        // The painter ends before the read-out moves, since the cursor line and label are widgets
        // over the image, not drawn into it.
        picture.end();
        UpdateCursorReadout();
    }
    picture.end();
    picGraph_->update();
}

void uclZelGraph::UpdateCursorReadout() {
    // When the rounded cursor sample's X lies left of MinX or right of MaxX, k is found again from
    // that edge and stepped by one: samples at X 0, 60, 120, 180 with MinX 100 give 2 from
    // SampleIndexAtX, then 1 because 100 is below 120. sampleX throws for a k out of range, and
    // callers catch VbError.
    int32_t k = int32_t(RoundHalfEven(model_.CursorIndex));
    if (model_.MinX > float(sampleX(k))) {
        k = SampleIndexAtX(model_.MinX);
        if (model_.MinX > float(sampleX(k)))
            k = k + 1;
        if (model_.MinX < float(sampleX(k)))
            k = k - 1;
    } else if (model_.MaxX < float(sampleX(k))) {
        k = SampleIndexAtX(model_.MaxX);
        if (model_.MaxX > float(sampleX(k)))
            k = k + 1;
        if (model_.MaxX < float(sampleX(k)))
            k = k - 1;
    }
    model_.CursorIndex = float(k);
    const float x = ::xPos(model_, float(sampleX(k)));
    // The line runs from one pixel below the plot's top to one pixel above its bottom.
    linCursor_->setEnds(x, model_.PlotTop + kTwip, x, model_.PlotTop + model_.PlotHeight - kTwip);

    // Each read-out sets the model's FormatX to this pattern, replacing whatever the host set.
    model_.FormatX = QStringLiteral("mm/dd hh:nn:ss");
    // First line: the cursor sample's date in brackets; then one line per visible series, "Name :
    // value", or "-----" for no data.
    QString caption = u'[' + FormatDatePattern(model_.xTable[k].Date, model_.FormatX) + u']' +
                      QStringLiteral("\r\n");
    const int n = model_.n();
    for (int i = 0; i < n; ++i) {
        GraphSeries &s = model_.series[i];
        if (!s.Visible)
            continue;
        // An empty FormatY gets "##0.0", stored back into the series.
        if (s.FormatY.isEmpty())
            s.FormatY = QStringLiteral("##0.0");
        const float v = s.Values[k];
        caption += s.Name + QStringLiteral(" : ") +
                   (GraphModel::IsNoData(v) ? QStringLiteral("-----") : FormatNumberPattern(v, s.FormatY)) +
                   QStringLiteral("\r\n");
    }
    lblMsg_->setText(caption);
    lblMsg_->adjustSize();

    // The label's bottom sits on the lowest point of all series at the cursor, inside the plot.
    double level = -100000000;
    // Larger y lies lower, so the maximum over all series, hidden ones included, is the lowest
    // point; the start value loses to any real position.
    for (int i = 0; i < n; ++i)
        level = std::max(level, double(::yPos(model_, model_.series[i].Values[k], i)));
    level = std::clamp(level, double(model_.PlotTop), double(model_.PlotTop + model_.PlotHeight));
    const float labelWidth = float(lblMsg_->width()) * kTwip;
    const float labelHeight = float(lblMsg_->height()) * kTwip;
    // LabelOffset moves the label one pixel per unit, as the up and down keys change it.
    const float top = float(level - labelHeight + kTwip * model_.LabelOffset);
    // In the left half the label sits 2 pixels right of the line, otherwise 2 pixels left of it;
    // with MinX 0 and MaxX 100 a sample at X 50 counts as left.
    const bool leftHalf = float(sampleX(k)) <= model_.MinX + (model_.MaxX - model_.MinX) / 2;
    const float left = leftHalf ? x + 2 * kTwip : x - labelWidth - 2 * kTwip;
    lblMsg_->move(Pixels(left), Pixels(top));
}

// Gives the first sample whose X exceeds x, so with X 0, 60, 120 an x of 60 gives 2; x at or
// before the first X gives 0, past every X the last sample.
int32_t uclZelGraph::SampleIndexAtX(float x) const {
    if (x <= float(model_.xTable[0].X))
        return 0;
    for (int i = 0; i < model_.sampleCount; ++i)
        if (float(model_.xTable[i].X) > x)
            return i;
    return model_.sampleCount - 1;
}

void uclZelGraph::setZoom(int16_t factor) {
    // Fewer than two samples or a factor below 1 changes nothing.
    if (model_.sampleCount < 2 || factor < 1)
        return;
    model_.Zoom = factor;
    hslWidth_->setVisible(factor > 1);
    const double count = model_.sampleCount;
    // e.g. 100 samples at factor 4: page 25, maximum 74, page step 24, and MaxX becomes the X of
    // sample 24.
    const double page = count / factor;
    hslWidth_->setMinimum(0);
    hslWidth_->setMaximum(ToInteger(count - page - 1));
    hslWidth_->setPageStep(ToInteger(page - 1));
    hslWidth_->setSingleStep(1);
    hslWidth_->setValue(0);
    model_.MinX = 0;
    model_.MaxX = float(sampleX(ToInteger(page - 1)));
}

void uclZelGraph::scrollChanged(int position) {
    try {
        // The page runs from the position to position plus SampleCount over Zoom, e.g. 100 samples
        // at zoom 4 and position 10 span samples 10 to 35.
        model_.MinX = float(sampleX(position));
        model_.MaxX = float(sampleX(ToInteger(double(model_.sampleCount) / model_.Zoom + position)));
        Refresh();
    } catch (const VbError &) {
        // The control reports nothing; the page stays as far as it got.
    }
}

void uclZelGraph::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // The picture follows the contents rectangle; a VbError while drawing ends the painter and is
    // dropped, other exceptions pass on.
    picGraph_->setGeometry(contentsRect());
    try {
        paintPipeline();
    } catch (const VbError &) {
        picGraph_->surface().end();
    }
}

void uclZelGraph::onPress(QMouseEvent *event) {
    int16_t button = ButtonsOf(event->button());
    int16_t shift = ShiftOf(event->modifiers());
    // Pixel positions times kTwip give the twips the events report; hosts get the values by
    // reference and the control does not read them back.
    float x = float(event->position().x()) * kTwip;
    float y = float(event->position().y()) * kTwip;
    emit MouseDown(button, shift, x, y);
    // Without samples there is no sample to put the cursor on: it stays where it is.
    if (model_.sampleCount <= 0)
        return;
    try {
        // xData turns the twip x into an X value, and the cursor takes the first sample past it.
        model_.CursorIndex = float(SampleIndexAtX(::xData(model_, x)));
        UpdateCursorReadout();
    } catch (const VbError &) {
    }
}

void uclZelGraph::onMove(QMouseEvent *event) {
    int16_t button = ButtonsOf(event->buttons());
    int16_t shift = ShiftOf(event->modifiers());
    float x = float(event->position().x()) * kTwip;
    float y = float(event->position().y()) * kTwip;
    emit MouseMove(button, shift, x, y);
}

void uclZelGraph::onRelease(QMouseEvent *event) {
    int16_t button = ButtonsOf(event->button());
    int16_t shift = ShiftOf(event->modifiers());
    float x = float(event->position().x()) * kTwip;
    float y = float(event->position().y()) * kTwip;
    emit MouseUp(button, shift, x, y);
    // Click comes only for a release inside the picture, so dragging out before release gives
    // MouseUp alone.
    if (picGraph_->rect().contains(event->position().toPoint()))
        emit Click();
}

void uclZelGraph::onKeyDown(QKeyEvent *event) {
    int16_t code = KeyCodeOf(event->key());
    int16_t shift = ShiftOf(event->modifiers());
    emit KeyDown(code, shift);
    // KeyPress needs text whose first character is below 0x8000, so it fits a positive int16_t.
    if (!event->text().isEmpty() && event->text().at(0).unicode() < 0x8000) {
        int16_t ascii = int16_t(event->text().at(0).unicode());
        emit KeyPress(ascii);
    }
    const bool shifted = shift & 1;
    // h is the picture height in pixels and bounds LabelOffset. The bound is checked before the
    // step, so a shifted step can pass it: h 200 with offset -195 becomes -205.
    const float h = picGraph_->surface().scaleHeight() / kTwip;
    float &cursor = model_.CursorIndex;
    float &offset = model_.LabelOffset;
    const int count = model_.sampleCount;
    bool acted = false;
    switch (code) {
    // Left moves 1 sample, or 10 with Shift when at least 10 lie to the left; right with Shift
    // needs cursor below count minus 11, so with 100 samples cursor 88 goes to 98.
    case 37:
        if (!shifted && cursor > 0) { cursor -= 1; acted = true; }
        if (shifted && cursor >= 10) { cursor -= 10; acted = true; }
        break;
    case 39:
        if (!shifted && cursor < count - 1) { cursor += 1; acted = true; }
        if (shifted && cursor < count - 11) { cursor += 10; acted = true; }
        break;
    case 38:
        if (offset > -h) { offset -= shifted ? 10 : 1; acted = true; }
        break;
    case 40:
        if (offset < h) { offset += shifted ? 10 : 1; acted = true; }
        break;
    default: break;
    }
    // The read-out moves only when a key acted and samples exist; a VbError from it is dropped.
    if (!acted || count <= 0)
        return;
    try {
        UpdateCursorReadout();
    } catch (const VbError &) {
    }
}

void uclZelGraph::onKeyUp(QKeyEvent *event) {
    int16_t code = KeyCodeOf(event->key());
    int16_t shift = ShiftOf(event->modifiers());
    emit KeyUp(code, shift);
}

void uclZelGraph::Cls() {
    // Only the kept image is blanked; the model, cursor line and label stay.
    picGraph_->surface().clear();
    picGraph_->update();
}

float uclZelGraph::TextWidth(const QString &Str) const { return target().textWidth(Str); }
float uclZelGraph::TextHeight(const QString &Str) const { return target().textHeight(Str); }
float uclZelGraph::CurrentX() const { return target().currentX(); }
float uclZelGraph::CurrentY() const { return target().currentY(); }
float uclZelGraph::xPos(float seconds) const { return ::xPos(model_, seconds); }
float uclZelGraph::yPos(float value, int series) const { return ::yPos(model_, value, series); }
float uclZelGraph::xData(float x) const { return ::xData(model_, x); }
float uclZelGraph::yData(float y, int series) const { return ::yData(model_, y, series); }

void uclZelGraph::SearchEvent(float valueX, int32_t valueY, OleDate &EvtDate, QString &EvtName) const {
    ::SearchEvent(model_, valueX, valueY, EvtDate, EvtName);
}

RgbColor uclZelGraph::BackColor() const { return picGraph_->surface().backColor(); }

void uclZelGraph::setBackColor(RgbColor colour) { picGraph_->surface().setBackColor(colour); }

QFont &uclZelGraph::Font() { return picGraph_->surface().font(); }

void uclZelGraph::setFont(const QFont &font) {
    // The surface, picture and label take the font together, so the read-out matches the graph's
    // text.
    picGraph_->surface().setFont(font);
    picGraph_->setFont(font);
    lblMsg_->setFont(font);
}

void uclZelGraph::setMousePointer(int16_t pointer) {
    mousePointer_ = pointer;
    // 0 is the widget default, 2 cross, 3 I-beam, 11 wait, 99 the MouseIcon or an arrow without
    // one, any other number an arrow.
    switch (pointer) {
    case 0: picGraph_->unsetCursor(); break;
    case 2: picGraph_->setCursor(Qt::CrossCursor); break;
    case 3: picGraph_->setCursor(Qt::IBeamCursor); break;
    case 11: picGraph_->setCursor(Qt::WaitCursor); break;
    case 99: picGraph_->setCursor(mouseIcon_.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(mouseIcon_)); break;
    default: picGraph_->setCursor(Qt::ArrowCursor); break;
    }
}

void uclZelGraph::setMouseIcon(const QPixmap &icon) {
    mouseIcon_ = icon;
    // The icon is applied at once only while pointer 99 is in use.
    if (mousePointer_ == 99)
        setMousePointer(99);
}

RgbColor uclZelGraph::CursorColor() const { return linCursor_->colour(); }
void uclZelGraph::setCursorColor(RgbColor colour) { linCursor_->setColour(colour); }
bool uclZelGraph::CursorVisible() const { return !linCursor_->isHidden(); }

void uclZelGraph::setCursorVisible(bool visible) {
    // The label shows and hides with the line, while CursorVisible reads only the line.
    linCursor_->setVisible(visible);
    lblMsg_->setVisible(visible);
}

void uclZelGraph::setAppearance(int32_t value) {
    appearance_ = ToInteger(value);
    applyFrameStyle();
    emit PersistedPropertyChanged(QStringLiteral("Appearance"));
}

void uclZelGraph::setBorderStyle(int32_t value) {
    borderStyle_ = ToInteger(value);
    applyFrameStyle();
    emit PersistedPropertyChanged(QStringLiteral("BorderStyle"));
}

void uclZelGraph::setEnabled(bool enabled) {
    QFrame::setEnabled(enabled);
    picGraph_->setEnabled(enabled);
    emit PersistedPropertyChanged(QStringLiteral("Enabled"));
}

void uclZelGraph::applyFrameStyle() {
    // BorderStyle 0 gives no frame whatever Appearance is; else Appearance 0 gives a flat
    // one-pixel box and any other value a sunken two-pixel panel.
    if (borderStyle_ == 0) {
        setFrameStyle(QFrame::NoFrame);
    } else if (appearance_ == 0) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    }
}

void uclZelGraph::PopupMenu(QMenu *Menu, int, std::optional<float> X, std::optional<float> Y,
                            QAction *DefaultMenu) {
    if (!Menu)
        return;
    if (DefaultMenu)
        Menu->setDefaultAction(DefaultMenu);
    // X and Y are twips inside the control; the menu opens there only when both are given, else at
    // the mouse pointer. Flags is not used.
    const QPoint at = X && Y ? mapToGlobal(QPoint(Pixels(*X), Pixels(*Y))) : QCursor::pos();
    Menu->exec(at);
}

void uclZelGraph::ReadProperties(const QVariantMap &store) {
    // QFrame::setEnabled is called directly, so loading raises no PersistedPropertyChanged;
    // missing entries take the members' defaults of enabled, 1 and 1.
    QFrame::setEnabled(store.value(QStringLiteral("Enabled"), true).toBool());
    appearance_ = int16_t(store.value(QStringLiteral("Appearance"), 1).toInt());
    borderStyle_ = int16_t(store.value(QStringLiteral("BorderStyle"), 1).toInt());
    applyFrameStyle();
}

void uclZelGraph::WriteProperties(QVariantMap &store) const {
    store.insert(QStringLiteral("Enabled"), isEnabled());
    store.insert(QStringLiteral("Appearance"), int(appearance_));
    store.insert(QStringLiteral("BorderStyle"), int(borderStyle_));
}

#include "moc_uclZelGraph.cpp"
