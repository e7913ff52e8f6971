#pragma once
#include "core/OleDate.h"
#include "ui/graph/GraphSurface.h"

#include <QString>
#include <cstdint>
#include <vector>

// The graph's data: series sharing one time axis, flags per series, one global flag row, and
// the fields that layout and drawing leave behind. Every table has a fixed capacity, so loading
// a log never allocates per sample or per flag; only AddSample and Clear resize the slot tables.
//
// Slots: with k series there are slots 0 to k, the last a spare holding none; an empty graph
// has slots 0 and 1 with slot 0 unnamed. The number of series as every member counts it is the
// upper slot index n. A series index from n up addresses the global flag row in the flag members.
struct GraphXPoint {
    OleDate Date = 0;
    int32_t X = 0;  // whole seconds from the date of sample 0
};

struct GraphSeries {
    GraphSeries();
    QString Name;
    RgbColor Color = 0;
    int16_t LastSample = 0;  // highest sample set through valueY
    QString FormatY;
    float MinY = 0;
    float MaxY = 0;
    float FullScale = 0;
    float StepY = 0;
    float ScaleY = 0;
    bool Visible = false;
    std::vector<float> Values;
};

struct GraphSeriesEvents {
    GraphSeriesEvents();
    bool EventVisible = false;
    std::vector<GraphXPoint> EventPoints;
    std::vector<QString> EventTexts;
    float RowY = 0;
    // The series' flag row was laid out by the last drawing of the flags; only such rows are
    // searched.
    bool RowDrawn = false;
};

class GraphModel {
public:
    static constexpr int MaxSamples = 16360;
    static constexpr int MaxEvents = 2048;
    static constexpr int SampleCapacity = MaxSamples + 1;
    static constexpr int EventCapacity = MaxEvents + 1;
    static constexpr float NoDataSample = -0.01f;
    // A sample holds no data when it is the no-data value bit for bit.
    static bool IsNoData(float value);

    GraphModel();

    // Upper slot index n: the number of series, 1 for an empty graph.
    int n() const { return int(series.size()) - 1; }

    int32_t AddSample(const QString &Names, RgbColor Colors = 0, const QString &Formats = QString(),
                      float FullScale = 10);
    void Clear();

    // Sample dates. valueX stores a date for samples 0 to 16360; DataX ignores 16360 and up and
    // raises SampleCount to the index. Both fail with an overflow, changing nothing, when the
    // date lies too far from sample 0's (any date while sample 0 is undated).
    OleDate valueX(int sample) const;
    void setValueX(int sample, OleDate date);
    void setDataX(int sample, OleDate date);

    float valueY(int series, int sample) const;
    void setValueY(int series, int sample, float value);

    QString EventFlag(int series, int number) const;
    void setEventFlag(int series, int number, const QString &text);
    OleDate EventX(int series, int number) const;
    void setEventX(int series, int number, OleDate date);
    int16_t EventCount(int series) const;
    // Kept within the flag table, so a drawing never walks past it.
    void setEventCount(int series, int count);
    bool EventVisible(int series) const;
    void setEventVisible(int series, bool visible);

    QString ValueName(int series) const;
    void setValueName(int series, const QString &name);
    RgbColor ValueColor(int series) const;
    void setValueColor(int series, RgbColor colour);
    QString FormatY(int series = 0) const;
    void setFormatY(int series, const QString &format);
    float MinY(int series = 0) const;
    void setMinY(int series, float value);
    float MaxY(int series = 0) const;
    void setMaxY(int series, float value);
    bool SampleVisible(int series) const;
    void setSampleVisible(int series, bool visible);
    float PosYStp(int series = 0) const;

    int16_t SampleCount() const { return sampleCount; }
    // Kept within the sample table, so a drawing never walks past it.
    void setSampleCount(int count);

    // X of a date: whole seconds from sample 0's date, halves to even; overflow beyond 32 bits.
    int32_t XOfDate(OleDate date) const;

    // The design-time content: three waves over 257 samples without dates.
    void LoadDemoData();

    // Tables.
    std::vector<GraphSeries> series;
    std::vector<GraphSeriesEvents> events;
    std::vector<int16_t> eventCounts;
    std::vector<GraphXPoint> xTable;
    bool GlobalEventVisible = false;
    std::vector<QString> GlobalEventTexts;
    float GlobalRowY = 0;

    // Control fields.
    int16_t sampleCount = 0;
    float SetDrawLeft = 0;
    float SetDrawTop = 0;
    float SetDrawWidth = 1000;
    float SetDrawHeight = 1000;
    float DrawLineWidth = 1;
    float ScaleLineWidth = 1;
    float PlotLeft = 0;
    float PlotTop = 0;
    float PlotWidth = 0;
    float PlotHeight = 0;
    float PosXStp = 0;
    float XScale = 0;
    float MinX = 0;
    float MaxX = 0;
    QString FormatX;
    QString TitleTop;
    QString TitleBottom;
    RgbColor ScaleColor = 0;
    int16_t Zoom = 1;
    float CursorIndex = 0;
    float LabelOffset = 0;

private:
    void resetSlots();
    // Throws the subscript error unless 0 <= index <= upper.
    static void checkIndex(int index, int upper);
};
