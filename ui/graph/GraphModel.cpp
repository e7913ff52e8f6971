/*
 * Holds the graph's series, sample dates and event flags in fixed-capacity tables, indexed by
 * slot, with one spare slot past the last series. AddSample fills or appends slots and Clear drops
 * back to two empty slots. The sample and flag X values are whole seconds from sample 0's date, so
 * sample 0 should be dated before the other samples and flags. Flag members send series indexes
 * from n() upward to the global flag row. Getters and setters check indexes in one of three ways:
 * some throw, some ignore a slot that holds no series, and some ignore a number past the table.
 */
#include "ui/graph/GraphModel.h"

#include "core/Numbers.h"
#include "core/VbError.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>

// Every sample starts at 0, not at the no-data value, so a series shows zeros until its values are
// set.
GraphSeries::GraphSeries() : Values(GraphModel::SampleCapacity, 0.0f) {}

GraphSeriesEvents::GraphSeriesEvents()
    : EventPoints(GraphModel::EventCapacity), EventTexts(GraphModel::EventCapacity) {}

// Compares the bit patterns, so only a value that is exactly the no-data float counts; a computed
// value that merely comes close is data.
bool GraphModel::IsNoData(float value) {
    return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(NoDataSample);
}

GraphModel::GraphModel() : xTable(SampleCapacity), GlobalEventTexts(EventCapacity) { resetSlots(); }

// Slot 0 is unnamed and slot 1 is the spare, so n() is 1 and AddSample will fill slot 0 first.
void GraphModel::resetSlots() {
    series.assign(2, GraphSeries());
    events.assign(2, GraphSeriesEvents());
    eventCounts.assign(2, 0);
}

void GraphModel::checkIndex(int index, int upper) {
    if (index < 0 || index > upper)
        throw VbError(VbError::SubscriptOutOfRange);
}

// On an empty graph, slot 0 is reused and n() stays 1. After that, the spare slot at n() takes the
// series and a new spare is appended. For example, a second call finds slot 0 named, uses slot 1
// and grows n() to 2. A series added with an empty name leaves slot 0 unnamed, so the next call
// overwrites it.
int32_t GraphModel::AddSample(const QString &Names, RgbColor Colors, const QString &Formats,
                              float FullScale) {
    int slot = 0;
    if (!series[0].Name.isEmpty()) {
        slot = n();
        series.emplace_back();
        events.emplace_back();
        eventCounts.push_back(0);
    }
    GraphSeries &s = series[slot];
    s.Name = Names;
    s.Color = Colors;
    s.Visible = true;
    s.FullScale = FullScale;
    // An empty format keeps the slot's existing format rather than clearing it.
    if (!Formats.isEmpty())
        s.FormatY = Formats;
    events[slot].EventVisible = false;
    return slot;
}

void GraphModel::Clear() {
    resetSlots();
    sampleCount = 0;
    CursorIndex = 0;
    LabelOffset = 0;
    for (int i = 0; i < MaxEvents; ++i)
        GlobalEventTexts[i].clear();
}

// One day of date difference is 86400 seconds. For example, a date half a day after sample 0 gives
// 43200.
int32_t GraphModel::XOfDate(OleDate date) const {
    const double oneSecond = 1.0 / 86400.0;
    return ToLong((date - xTable[0].Date) * (1.0 / oneSecond));
}

OleDate GraphModel::valueX(int sample) const {
    checkIndex(sample, MaxSamples);
    return xTable[sample].Date;
}

// Sample 0 is the origin, so its X is 0 by definition. Changing it later does not recompute the X
// already stored for other samples or flags.
void GraphModel::setValueX(int sample, OleDate date) {
    checkIndex(sample, MaxSamples);
    if (sample == 0) {
        xTable[0] = {date, 0};
        return;
    }
    // X is computed before anything is stored, so an overflow thrown here leaves the entry
    // unchanged.
    const int32_t x = XOfDate(date);
    xTable[sample] = {date, x};
}

// A negative index throws, but an index from MaxSamples upward is dropped silently. The count is
// raised to the index itself: setting sample 100 while the count is 50 makes it 100.
void GraphModel::setDataX(int sample, OleDate date) {
    if (sample < 0)
        throw VbError(VbError::SubscriptOutOfRange);
    if (sample >= MaxSamples)
        return;
    setValueX(sample, date);
    if (sampleCount < sample)
        sampleCount = int16_t(sample);
}

float GraphModel::valueY(int s, int sample) const {
    checkIndex(s, n());
    checkIndex(sample, MaxSamples);
    return series[s].Values[sample];
}

// Any slot from n() up, the spare one included, is ignored without an error.
void GraphModel::setValueY(int s, int sample, float value) {
    if (s >= n())
        return;
    checkIndex(s, n());
    checkIndex(sample, MaxSamples);
    series[s].Values[sample] = value;
    if (series[s].LastSample < sample)
        series[s].LastSample = int16_t(sample);
}

// Any non-negative series index from n() up reads the global row. With three series, both 3 and 7
// read it.
QString GraphModel::EventFlag(int s, int number) const {
    checkIndex(s, std::numeric_limits<int>::max());
    checkIndex(number, MaxEvents);
    return s >= n() ? GlobalEventTexts[number] : events[s].EventTexts[number];
}

void GraphModel::setEventFlag(int s, int number, const QString &text) {
    checkIndex(s, std::numeric_limits<int>::max());
    // A flag number past the table is ignored, while a negative one still throws in the check
    // below.
    if (number >= MaxEvents)
        return;
    checkIndex(number, MaxEvents);
    if (s >= n())
        GlobalEventTexts[number] = text;
    else
        events[s].EventTexts[number] = text;
}

// Unlike the text members, an index equal to n() reads the spare slot's points, not a global row.
OleDate GraphModel::EventX(int s, int number) const {
    checkIndex(s, n());
    checkIndex(number, MaxEvents);
    return events[s].EventPoints[number].Date;
}

void GraphModel::setEventX(int s, int number, OleDate date) {
    checkIndex(s, n());
    if (number >= MaxEvents)
        return;
    checkIndex(number, MaxEvents);
    GraphXPoint &point = events[s].EventPoints[number];
    // While sample 0 is undated (its date rounds to 0), the flag keeps X = 0 and the flag count is
    // not raised.
    if (RoundHalfEven(xTable[0].Date) == 0) {
        point = {date, 0};
        return;
    }
    const int32_t x = XOfDate(date);
    point = {date, x};
    if (eventCounts[s] < number)
        eventCounts[s] = int16_t(number);
}

int16_t GraphModel::EventCount(int s) const {
    checkIndex(s, n());
    return eventCounts[s];
}

void GraphModel::setEventCount(int s, int count) {
    checkIndex(s, n());
    // Only the upper end is bounded by the table: 5000 becomes 2049, while a negative count is
    // kept as it is.
    eventCounts[s] = int16_t(std::clamp(count, int(INT16_MIN), EventCapacity));
}

bool GraphModel::EventVisible(int s) const {
    checkIndex(s, std::numeric_limits<int>::max());
    return s >= n() ? GlobalEventVisible : events[s].EventVisible;
}

void GraphModel::setEventVisible(int s, bool visible) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s >= n())
        GlobalEventVisible = visible;
    else
        events[s].EventVisible = visible;
}

// Slots from n() up have no series, so the result is an empty name, just as ValueColor gives
// colour 0.
QString GraphModel::ValueName(int s) const {
    checkIndex(s, std::numeric_limits<int>::max());
    return s >= n() ? QString() : series[s].Name;
}

void GraphModel::setValueName(int s, const QString &name) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s < n())
        series[s].Name = name;
}

RgbColor GraphModel::ValueColor(int s) const {
    checkIndex(s, std::numeric_limits<int>::max());
    return s >= n() ? 0 : series[s].Color;
}

void GraphModel::setValueColor(int s, RgbColor colour) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s < n())
        series[s].Color = colour;
}

QString GraphModel::FormatY(int s) const {
    checkIndex(s, n());
    return series[s].FormatY;
}

void GraphModel::setFormatY(int s, const QString &format) {
    checkIndex(s, n());
    series[s].FormatY = format;
}

float GraphModel::MinY(int s) const {
    checkIndex(s, n());
    return series[s].MinY;
}

void GraphModel::setMinY(int s, float value) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s < n())
        series[s].MinY = value;
}

float GraphModel::MaxY(int s) const {
    checkIndex(s, n());
    return series[s].MaxY;
}

void GraphModel::setMaxY(int s, float value) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s < n())
        series[s].MaxY = value;
}

bool GraphModel::SampleVisible(int s) const {
    checkIndex(s, n());
    return series[s].Visible;
}

void GraphModel::setSampleVisible(int s, bool visible) {
    checkIndex(s, std::numeric_limits<int>::max());
    if (s < n())
        series[s].Visible = visible;
}

float GraphModel::PosYStp(int s) const {
    checkIndex(s, n());
    return series[s].StepY;
}

void GraphModel::setSampleCount(int count) {
    sampleCount = int16_t(std::clamp(count, int(INT16_MIN), SampleCapacity));
}

// Values are written directly rather than through setValueY, so LastSample stays 0. The count of
// 256 is the highest index, matching the convention setDataX uses. The first wave repeats every 64
// samples and the second every 12.8 samples.
void GraphModel::LoadDemoData() {
    const int first = AddSample(QStringLiteral("Sample1"), RgbValue(0, 0, 128), QStringLiteral("#0.0"), 10);
    const int second = AddSample(QStringLiteral("Sample2"), RgbValue(0, 128, 0), QStringLiteral("#0.0"), 10);
    const int third = AddSample(QStringLiteral("Sample3"), RgbValue(128, 0, 0), QStringLiteral("#0.0"), 10);
    for (int i = 0; i <= 256; ++i) {
        const float a = float(5 * std::cos(i / 64.0 * 6.2831853));
        const float b = float(2 * std::sin(i / 12.8 * 6.2831853));
        series[first].Values[i] = a;
        series[second].Values[i] = b;
        series[third].Values[i] = b * a;
    }
    sampleCount = 256;
}
