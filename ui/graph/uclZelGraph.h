#pragma once
#include "ui/graph/GraphLayout.h"
#include "ui/graph/GraphModel.h"
#include "ui/graph/PainterSurface.h"

#include <QFrame>
#include <QPixmap>
#include <QVariantMap>
#include <optional>

class QLabel;
class QMenu;
class QAction;
class QScrollBar;

// The graph's picture box: shows the kept picture and is the source of every input event.
class GraphPicture : public QWidget {
    Q_OBJECT
public:
    explicit GraphPicture(QWidget *parent = nullptr);
    PictureSurface &surface() { return surface_; }
    // The picture as last drawn, without the cursor line and read-out lying over it.
    const QImage &image() const { return surface_.image(); }

signals:
    void pressed(QMouseEvent *event);
    void moved(QMouseEvent *event);
    void released(QMouseEvent *event);
    void doubleClicked();
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    PictureSurface surface_;
};

// The cursor line: a vertical line over the picture, dotted, solid while the picture has focus.
class GraphCursorLine : public QWidget {
    Q_OBJECT
public:
    explicit GraphCursorLine(QWidget *parent = nullptr);
    void setEnds(float x1, float y1, float x2, float y2);
    float X1() const { return x1_; }
    float Y1() const { return y1_; }
    float X2() const { return x2_; }
    float Y2() const { return y2_; }
    // 1 solid, 3 dotted.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    RgbColor colour() const { return colour_; }
    void setColour(RgbColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int borderStyle_ = 3;
    RgbColor colour_ = RgbValue(255, 0, 0);
};

// The trend graph control: series over one time axis with flags, scales, a cursor read-out and
// a zoom scroll bar. The host loads it through its members and draws it with Refresh; it reports
// back only through its eight events. Positions and sizes are twips.
class uclZelGraph : public QFrame {
    Q_OBJECT
public:
    explicit uclZelGraph(QWidget *parent = nullptr);
    ~uclZelGraph() override;

    // Data (the model's members, same rules).
    int32_t AddSample(const QString &Names, RgbColor Colors = 0, const QString &Formats = QString(),
                      float FullScale = 10);
    struct SeriesSpec {
        QString name;
        RgbColor color;
        QString format;
        float fullScale;
    };
    // Adds series i for entry i, whatever the names: AddSample puts a new series in slot 0 while
    // that slot has no name, so an empty first name would let the next series take its place.
    // Each is added under a stand-in name and given its own once all are in.
    void AddSeriesInOrder(const QList<SeriesSpec> &series);
    void Clear();
    static int32_t MaxSamples() { return GraphModel::MaxSamples; }
    static int32_t MaxEvents() { return GraphModel::MaxEvents; }
    static constexpr float NoDataSample = GraphModel::NoDataSample;
    int32_t SampleDataCount() const { return model_.n(); }
    void setSampleDataCount(int32_t) {}
    bool TestDisp() const { return false; }
    void setTestDisp(bool) {}
    int16_t SampleCount() const { return model_.SampleCount(); }
    void setSampleCount(int count) { model_.setSampleCount(count); }
    OleDate valueX(int sample) const { return model_.valueX(sample); }
    void setValueX(int sample, OleDate date) { model_.setValueX(sample, date); }
    OleDate DataX(int sample) const { return model_.valueX(sample); }
    void setDataX(int sample, OleDate date) { model_.setDataX(sample, date); }
    float valueY(int series, int sample) const { return model_.valueY(series, sample); }
    void setValueY(int series, int sample, float value) { model_.setValueY(series, sample, value); }
    QString EventFlag(int series, int number) const { return model_.EventFlag(series, number); }
    void setEventFlag(int series, int number, const QString &text) { model_.setEventFlag(series, number, text); }
    OleDate EventX(int series, int number) const { return model_.EventX(series, number); }
    void setEventX(int series, int number, OleDate date) { model_.setEventX(series, number, date); }
    int16_t EventCount(int series) const { return model_.EventCount(series); }
    void setEventCount(int series, int count) { model_.setEventCount(series, count); }
    bool EventVisible(int series) const { return model_.EventVisible(series); }
    void setEventVisible(int series, bool visible) { model_.setEventVisible(series, visible); }
    QString ValueName(int series) const { return model_.ValueName(series); }
    void setValueName(int series, const QString &name) { model_.setValueName(series, name); }
    RgbColor ValueColor(int series) const { return model_.ValueColor(series); }
    void setValueColor(int series, RgbColor colour) { model_.setValueColor(series, colour); }
    QString FormatY(int series = 0) const { return model_.FormatY(series); }
    void setFormatY(const QString &format) { model_.setFormatY(0, format); }
    void setFormatY(int series, const QString &format) { model_.setFormatY(series, format); }
    float MinY(int series = 0) const { return model_.MinY(series); }
    void setMinY(float value) { model_.setMinY(0, value); }
    void setMinY(int series, float value) { model_.setMinY(series, value); }
    float MaxY(int series = 0) const { return model_.MaxY(series); }
    void setMaxY(float value) { model_.setMaxY(0, value); }
    void setMaxY(int series, float value) { model_.setMaxY(series, value); }
    float PosYStp(int series = 0) const { return model_.PosYStp(series); }
    void setPosYStp(int, float) {}
    bool SampleVisible(int series) const { return model_.SampleVisible(series); }
    void setSampleVisible(int series, bool visible) { model_.setSampleVisible(series, visible); }

    // Stored properties.
    float MinX() const { return model_.MinX; }
    void setMinX(float value) { model_.MinX = value; }
    float MaxX() const { return model_.MaxX; }
    void setMaxX(float value) { model_.MaxX = value; }
    QString FormatX() const { return model_.FormatX; }
    void setFormatX(const QString &format) { model_.FormatX = format; }
    QString ScaleXFormat() const { return model_.FormatX; }
    void setScaleXFormat(const QString &format) { model_.FormatX = format; }
    QString TitleTop() const { return model_.TitleTop; }
    void setTitleTop(const QString &title) { model_.TitleTop = title; }
    QString TitleBottom() const { return model_.TitleBottom; }
    void setTitleBottom(const QString &title) { model_.TitleBottom = title; }
    RgbColor ScaleColor() const { return model_.ScaleColor; }
    void setScaleColor(RgbColor colour) { model_.ScaleColor = colour; }
    float DrawLineWidth() const { return model_.DrawLineWidth; }
    void setDrawLineWidth(float width) { model_.DrawLineWidth = width; }
    float ScaleLineWidth() const { return model_.ScaleLineWidth; }
    void setScaleLineWidth(float width) { model_.ScaleLineWidth = width; }
    float SetDrawLeft() const { return model_.SetDrawLeft; }
    void setSetDrawLeft(float value) { model_.SetDrawLeft = value; }
    float SetDrawTop() const { return model_.SetDrawTop; }
    void setSetDrawTop(float value) { model_.SetDrawTop = value; }
    float SetDrawWidth() const { return model_.SetDrawWidth; }
    void setSetDrawWidth(float value) { model_.SetDrawWidth = value; }
    float SetDrawHeight() const { return model_.SetDrawHeight; }
    void setSetDrawHeight(float value) { model_.SetDrawHeight = value; }
    float PosXStp() const { return model_.PosXStp; }
    void setPosXStp(float) {}
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    // The surface drawn on; nullptr is the control's own picture.
    GraphSurface *DrawObj() const { return drawObj_; }
    void setDrawObj(GraphSurface *surface) { drawObj_ = surface; }

    // Zoom: a factor of 1 or more on a graph of two samples or more shows the first of the pages
    // of SampleCount / factor samples and offers the scroll bar to page through them. It does not
    // draw; anything else is ignored.
    int16_t Zoom() const { return model_.Zoom; }
    void setZoom(int16_t factor);

    // Drawing.
    void Refresh();
    void Cls();
    float TextWidth(const QString &Str) const;
    float TextHeight(const QString &Str) const;
    float CurrentX() const;
    float CurrentY() const;
    float xPos(float seconds) const;
    float yPos(float value, int series) const;
    float xData(float x) const;
    float yData(float y, int series) const;
    void SearchEvent(float valueX, int32_t valueY, OleDate &EvtDate, QString &EvtName) const;

    // Pass-through properties.
    GraphPicture *Picture() const { return picGraph_; }
    RgbColor BackColor() const;
    void setBackColor(RgbColor colour);
    QFont &Font();
    void setFont(const QFont &font);
    int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(int16_t pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap &icon);
    RgbColor CursorColor() const;
    void setCursorColor(RgbColor colour);
    bool CursorVisible() const;
    void setCursorVisible(bool visible);
    int32_t Appearance() const { return appearance_; }
    void setAppearance(int32_t value);
    int32_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int32_t value);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool enabled);
    void PopupMenu(QMenu *Menu, int Flags = 0, std::optional<float> X = {}, std::optional<float> Y = {},
                   QAction *DefaultMenu = nullptr);

    // The persisted properties "Enabled", "Appearance" and "BorderStyle"; a missing entry is
    // its default.
    void ReadProperties(const QVariantMap &store);
    void WriteProperties(QVariantMap &store) const;
    // The container's design mode: a paint without samples then shows the demo content.
    void setDesignMode(bool on) { designMode_ = on; }

    // For tests and hosts that look inside: the data and layout as the last drawing left them.
    const GraphModel &model() const { return model_; }
    float CursorIndex() const { return model_.CursorIndex; }
    float LabelOffset() const { return model_.LabelOffset; }
    GraphCursorLine *cursorLine() const { return linCursor_; }
    QLabel *readout() const { return lblMsg_; }
    QScrollBar *scrollBar() const { return hslWidth_; }

signals:
    void Click();
    void DblClick();
    void KeyDown(int16_t &KeyCode, int16_t &Shift);
    void KeyPress(int16_t &KeyAscii);
    void KeyUp(int16_t &KeyCode, int16_t &Shift);
    void MouseDown(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseMove(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseUp(int16_t &Button, int16_t &Shift, float &X, float &Y);
    // A persisted property changed (its name).
    void PersistedPropertyChanged(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintPipeline();
    void UpdateCursorReadout();
    int32_t SampleIndexAtX(float x) const;
    void scrollChanged(int position);
    void onPress(QMouseEvent *event);
    void onMove(QMouseEvent *event);
    void onRelease(QMouseEvent *event);
    void onKeyDown(QKeyEvent *event);
    void onKeyUp(QKeyEvent *event);
    void applyFrameStyle();
    GraphSurface &target();
    const GraphSurface &target() const;
    GraphFrame frameSize() const;
    // The X of a sample, with the table's bounds checked.
    int32_t sampleX(int sample) const;

    GraphModel model_;
    GraphPicture *picGraph_;
    QScrollBar *hslWidth_;
    GraphCursorLine *linCursor_;
    QLabel *lblMsg_;
    GraphSurface *drawObj_ = nullptr;
    bool autoRedraw_ = true;
    bool inRefresh_ = false;
    bool designMode_ = false;
    int16_t mousePointer_ = 0;
    QPixmap mouseIcon_;
    int16_t appearance_ = 1;
    int16_t borderStyle_ = 1;
};
