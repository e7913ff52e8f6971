#pragma once
#include "platform/RgbValue.h"

#include <QWidget>

// A lamp's fill and border colours, as RGB values.
struct LampColors {
    int32_t fill;
    int32_t border;
    bool operator==(const LampColors &) const = default;
};

// The start values of the three lamp colour pairs.
inline constexpr LampColors kLampOnColors{RgbValue(0, 255, 0), RgbValue(0, 192, 0)};
inline constexpr LampColors kLampOffColors{RgbValue(160, 160, 160), RgbValue(128, 128, 128)};
inline constexpr LampColors kLampErrorColors{RgbValue(254, 0, 0), RgbValue(192, 0, 0)};

// A round status lamp: an opaque disc in its fill colour with a border 2 pixels wide, filling
// the widget (200 x 200 twips by default).
class StatusLamp : public QWidget {
    Q_OBJECT
public:
    explicit StatusLamp(QWidget *parent = nullptr);

    int32_t FillColor() const { return colors_.fill; }
    void setFillColor(int32_t rgb);
    int32_t BorderColor() const { return colors_.border; }
    void setBorderColor(int32_t rgb);
    LampColors colors() const { return colors_; }
    void setColors(const LampColors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LampColors colors_ = kLampOffColors;
};
