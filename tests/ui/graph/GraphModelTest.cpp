// The graph's data model: slots, tables and their limits, dates on the X axis, flags.
#include "tests/support/TestSupport.h"
#include "ui/graph/GraphModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

using testsupport::at;
using testsupport::VbErrorNumber;

namespace {

// Error number for a subscript out of range, which the cases table expects from every member that
// fails rather than ignores an index.
constexpr int kSubscript = VbError::SubscriptOutOfRange;

TEST(GraphModel, NoDataSampleIsTheExactFloat) {
    // Pins the sentinel's exact bit pattern. IsNoData then accepts -0.01f but rejects its nearest
    // float toward zero, so the test is exact equality and not a tolerance band.
    EXPECT_EQ(std::bit_cast<uint32_t>(GraphModel::NoDataSample), 0xBC23D70Au);
    EXPECT_TRUE(GraphModel::IsNoData(-0.01f));
    EXPECT_FALSE(GraphModel::IsNoData(-0.0100001f));
    EXPECT_FALSE(GraphModel::IsNoData(std::nextafter(-0.01f, 0.0f)));
}

TEST(GraphModel, SlotsGrowWithSeriesAndShrinkOnClear) {
    GraphModel model;
    // A new model already counts one slot, and ValueName reads empty both for that slot and for
    // the slot after it.
    EXPECT_EQ(model.n(), 1);
    EXPECT_EQ(model.ValueName(0), "");
    EXPECT_EQ(model.ValueName(1), "");
    // On an empty graph, series 1 is the global flag row.
    model.setEventFlag(1, 7, "G");
    // With no series added, series 1 is the global row, so the flag lands in GlobalEventTexts.
    EXPECT_EQ(model.EventFlag(1, 7), "G");
    EXPECT_EQ(model.GlobalEventTexts[7], "G");

    // AddSample returns the new series' index. When left out, colour is 0, pattern is "" and full
    // scale is 10, as the checks below show.
    EXPECT_EQ(model.AddSample("CH4"), 0);
    EXPECT_EQ(model.AddSample("O2", RgbValue(0, 128, 0), "#0.00", 25), 1);
    EXPECT_EQ(model.n(), 2);
    EXPECT_EQ(model.AddSample("CO"), 2);
    EXPECT_EQ(model.ValueColor(0), 0);
    EXPECT_EQ(model.FormatY(0), "");
    EXPECT_EQ(model.series[0].FullScale, 10.0f);
    EXPECT_EQ(model.FormatY(1), "#0.00");
    EXPECT_EQ(model.series[1].FullScale, 25.0f);
    // A new series starts with its samples shown and its flags hidden.
    EXPECT_TRUE(model.SampleVisible(1));
    EXPECT_FALSE(model.EventVisible(1));

    // GlobalEventVisible is set before Clear to show that Clear keeps it, while slots, sample
    // count and the global flag at 1000 are all reset.
    model.GlobalEventVisible = true;
    model.setEventFlag(1000, 360, "Alarm");
    model.setSampleCount(500);
    model.Clear();
    EXPECT_EQ(model.n(), 1);
    EXPECT_EQ(model.SampleCount(), 0);
    EXPECT_EQ(model.EventFlag(1000, 360), "");
    EXPECT_TRUE(model.GlobalEventVisible);
}

TEST(GraphModel, AnUnnamedFirstSeriesIsOverwritten) {
    GraphModel model;
    // An empty-named series in slot 0 is replaced by the next AddSample instead of gaining a slot,
    // so n stays 1.
    EXPECT_EQ(model.AddSample(""), 0);
    EXPECT_EQ(model.AddSample("CH4"), 0);
    EXPECT_EQ(model.n(), 1);
}

TEST(GraphModel, IndexedMembersWithoutIndexAddressSeriesZero) {
    GraphModel model;
    // The second argument is the colour, 0 here; only the patterns matter to this test.
    model.AddSample("A", 0, "##0.0");
    model.AddSample("B", 0, "#0.00");
    // MinY() and FormatY() with no index read series 0, giving the 5 set there and "##0.0" rather
    // than B's pattern.
    model.setMinY(0, 5);
    EXPECT_EQ(model.MinY(), 5.0f);
    EXPECT_EQ(model.FormatY(), "##0.0");
    // The spare slot reads, takes FormatY, ignores the scale limits.
    EXPECT_EQ(model.MinY(2), 0.0f);
    model.setMinY(2, 5);
    model.setMaxY(2, 5);
    EXPECT_EQ(model.MinY(2), 0.0f);
    model.setFormatY(2, "0");
    EXPECT_EQ(model.FormatY(2), "0");
    EXPECT_EQ(VbErrorNumber([&] { model.FormatY(3); }), kSubscript);
}

TEST(GraphModel, OutOfRangeIndexesFailOrAreIgnoredAsEachMemberSays) {
    GraphModel model;
    // Four series make index 4 the spare slot for the cases below.
    for (int i = 0; i < 4; ++i)
        model.AddSample(QString("S%1").arg(i));
    // Each case pairs a label, the call to make and the error number it must raise, with 0 meaning
    // the call must raise nothing.
    struct Case {
        const char *what;
        std::function<void()> call;
        int error;
    };
    // The table fixes per-member bounds: some members silently ignore too-high indexes, others
    // raise. Every negative index tried raises.
    const Case cases[] = {
        {"flag 2048 ignored", [&] { model.setEventFlag(0, 2048, "X"); }, 0},
        {"flag -1", [&] { model.setEventFlag(0, -1, "X"); }, kSubscript},
        {"global 5000 ignored", [&] { model.setEventFlag(1000, 5000, "X"); }, 0},
        {"negative series flag", [&] { model.setEventFlag(-1, 0, "X"); }, kSubscript},
        {"EventX of the spare slot", [&] { model.setEventX(4, 0, at(2026, 1, 1)); }, 0},
        {"EventX beyond the spare", [&] { model.setEventX(1000, 0, at(2026, 1, 1)); }, kSubscript},
        {"valueX 16360", [&] { model.setValueX(16360, 0); }, 0},
        {"valueX 16361", [&] { model.setValueX(16361, 0); }, kSubscript},
        {"DataX 16360 ignored", [&] { model.setDataX(16360, 5); }, 0},
        {"DataX -1", [&] { model.setDataX(-1, 0); }, kSubscript},
        {"valueY of the spare ignored", [&] { model.setValueY(4, 99999, 1); }, 0},
        {"valueY sample 16361", [&] { model.setValueY(0, 16361, 1); }, kSubscript},
        {"valueY negative series", [&] { model.setValueY(-1, 0, 1); }, kSubscript},
        {"read valueY of the spare", [&] { model.valueY(4, 0); }, 0},
        {"read valueY beyond", [&] { model.valueY(5, 0); }, kSubscript},
        {"EventCount of the spare", [&] { model.setEventCount(4, 3); }, 0},
        {"EventCount beyond", [&] { model.setEventCount(5, 3); }, kSubscript},
        {"ValueName beyond ignored", [&] { model.setValueName(1000, "X"); }, 0},
        {"MinY beyond ignored", [&] { model.setMinY(1000, 1); }, 0},
    };
    // The label is streamed into the failure message so a broken case names itself.
    for (const Case &c : cases)
        EXPECT_EQ(VbErrorNumber(c.call), c.error) << c.what;
    // The ignored calls left no trace: no flag at 2048, no name at 1000, and xTable[16360] still
    // has Date 0.
    EXPECT_EQ(model.EventFlag(0, 2048), "");
    EXPECT_EQ(model.ValueName(1000), "");
    EXPECT_EQ(model.xTable[16360].Date, 0.0);  // DataX left it
    // Series 4 and 1000 are the global row for EventVisible.
    model.setEventVisible(4, true);
    // Setting EventVisible on spare slot 4 reached GlobalEventVisible, and series 1000 reads the
    // same flag back.
    EXPECT_TRUE(model.GlobalEventVisible);
    EXPECT_TRUE(model.EventVisible(1000));
}

TEST(GraphModel, SampleDatesBecomeSecondsFromSampleZero) {
    GraphModel model;
    const OleDate start = at(2026, 3, 1, 8, 0, 0);
    // setValueX stores the date and, in X, whole seconds from sample 0's date. One second is
    // 1/86400 of a day, so sample 1 gets X 1 and a date sixty seconds earlier gets -60.
    model.setValueX(0, start);
    model.setValueX(1, start + 1.0 / 86400);
    model.setValueX(2, at(2026, 3, 1, 8, 59, 59));
    model.setValueX(3, at(2026, 3, 1, 7, 59, 0));
    EXPECT_EQ(model.xTable[0].X, 0);
    EXPECT_EQ(model.xTable[1].X, 1);
    EXPECT_EQ(model.xTable[2].X, 3599);
    EXPECT_EQ(model.xTable[3].X, -60);
    // Re-dating sample 0 still gives it X 0, since it is its own origin.
    model.setValueX(0, at(2026, 3, 2));
    EXPECT_EQ(model.xTable[0].X, 0);

    // setDataX to index 10 raises SampleCount from 3 to 10. Ten seconds after sample 0's new date
    // gives X 10.
    model.setSampleCount(3);
    model.setDataX(10, at(2026, 3, 2, 0, 0, 10));
    EXPECT_EQ(model.SampleCount(), 10);
    EXPECT_EQ(model.xTable[10].X, 10);
}

TEST(GraphModel, ADateWithoutSampleZeroFailsAndChangesNothing) {
    GraphModel model;
    // Sample 0 is undated in a new model, so setValueX raises Overflow and leaves the preset Date
    // and X in place.
    model.xTable[5] = {123.0, 77};
    EXPECT_EQ(VbErrorNumber([&] { model.setValueX(5, at(2026, 3, 1)); }), VbError::Overflow);
    EXPECT_EQ(model.xTable[5].Date, 123.0);
    EXPECT_EQ(model.xTable[5].X, 77);
}

TEST(GraphModel, EventXLeavesTheCountOneShort) {
    GraphModel model;
    model.AddSample("A");
    // Before sample 0 has a date, setEventX stores X 0 and leaves EventCount at 0.
    model.setEventX(0, 4, at(2026, 3, 1));
    EXPECT_EQ(model.events[0].EventPoints[4].X, 0);
    EXPECT_EQ(model.EventCount(0), 0);  // sample 0 undated

    // Once sample 0 is dated, a flag 30 seconds later gets X 30. The count becomes the index 4,
    // not 5, hence one short.
    model.setValueX(0, at(2026, 3, 1, 8, 0, 0));
    model.setEventX(0, 4, at(2026, 3, 1, 8, 0, 30));
    EXPECT_EQ(model.events[0].EventPoints[4].X, 30);
    EXPECT_EQ(model.EventCount(0), 4);
    EXPECT_EQ(model.EventX(0, 4), at(2026, 3, 1, 8, 0, 30));
}

TEST(GraphModel, ValueYKeepsTheHighestSampleSet) {
    GraphModel model;
    model.AddSample("A");
    // LastSample follows the highest index written, so writing sample 3 after 7 keeps 7 while
    // still storing the value at 3.
    model.setValueY(0, 7, 1.5f);
    model.setValueY(0, 3, 2.5f);
    EXPECT_EQ(model.series[0].LastSample, 7);
    EXPECT_EQ(model.valueY(0, 3), 2.5f);
}

TEST(GraphModel, CountsAreKeptWithinTheTables) {
    GraphModel model;
    model.AddSample("A");
    // setSampleCount and setEventCount clamp to the table capacities; a later, lower count is
    // taken as given.
    model.setSampleCount(20000);
    EXPECT_EQ(model.SampleCount(), GraphModel::SampleCapacity);
    model.setEventCount(0, 3000);
    EXPECT_EQ(model.EventCount(0), GraphModel::EventCapacity);
    model.setSampleCount(300);
    EXPECT_EQ(model.SampleCount(), 300);
}

}  // namespace
