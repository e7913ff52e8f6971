#include "core/OleDate.h"
#include "logs/clsInterval.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <random>

namespace {

// The time h:mi:s of the day the tests' samples and events lie in.
OleDate dayAt(int h, int mi, int s) { return DateSerial(2006, 4, 10) + TimeSerial(h, mi, s); }

QString secondText(OleDate date) { return OleDateToDateTime(date).toString("yyyy/MM/dd HH:mm:ss"); }

// The walk's rules, one plain scan per question: the reference the record must agree with.
struct ReferenceWalk {
    const clsInterval &log;
    std::vector<bool> taken;

    int serchDatas(OleDate dates, int strDim) const {
        int best = -1;
        for (int i = strDim; i < log.DataCount(); ++i)
            if (log.DateTimes(i) > dates && (best < 0 || log.DateTimes(i) < log.DateTimes(best)))
                best = i;
        return best;
    }
    int serchEvent(OleDate dates, int strDim) const {
        int sameSecond = -1, later = -1;
        for (int i = strDim; i < log.EventCount(); ++i) {
            if (taken[i])
                continue;
            OleDate t = log.EventDateTimes(i);
            if (t <= dates && secondText(t) == secondText(dates))
                sameSecond = i;
            else if (t > dates && (later < 0 || t < log.EventDateTimes(later)))
                later = i;
        }
        return sameSecond >= 0 ? sameSecond : later;
    }
    int serchValue(OleDate dates) {
        const OleDate first = DateSerial(1998, 1, 1), last = DateSerial(2199, 1, 1);
        if (dates <= first || dates >= last)
            return 0;
        int s = serchDatas(dates, 0), e = serchEvent(dates, 0);
        bool sampleCounts = s >= 0 && log.DateTimes(s) > first;
        bool eventCounts = e >= 0 && log.EventDateTimes(e) > first;
        if (!sampleCounts && !eventCounts)
            return 0;
        if (eventCounts && (!sampleCounts || secondText(log.DateTimes(s)) >= secondText(log.EventDateTimes(e)))) {
            taken[e] = true;
            return -(e + 1);
        }
        return s + 1;
    }
};

// Walks until 0 comes back, each call with the time of the row just taken.
template <typename Next>
std::vector<int> walk(const clsInterval &log, OleDate start, Next next) {
    std::vector<int> rows;
    OleDate time = start;
    for (int row = next(time); row != 0; row = next(time)) {
        rows.push_back(row);
        time = row > 0 ? log.DateTimes(row - 1) : log.EventDateTimes(-row - 1);
    }
    return rows;
}

}  // namespace

TEST(TrendWalk, AgreesWithThePlainRulesOnTiesAndDisorder) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        clsInterval log;
        // Times on a coarse grid of half seconds, out of order, with many ties.
        auto randomTime = [&] { return AddSeconds(dayAt(12, 0, 0), 0) + (random() % 80) / 2.0 / 86400.0; };
        const int samples = 1 + random() % 60, events = random() % 40;
        for (int i = 0; i < samples; ++i)
            log.AddValue(0, randomTime(), float(i));
        for (int i = 0; i < events; ++i)
            log.AddEvents(int16_t(random() % 4), randomTime(), -104, dayAt(12, 0, 0));

        ReferenceWalk reference{log, std::vector<bool>(log.EventCount(), false)};
        for (int probe = 0; probe < 50; ++probe) {
            OleDate dates = randomTime() - 0.5 / 86400.0;
            int strDim = random() % 5;
            ASSERT_EQ(log.SerchDatas(dates, int16_t(strDim)), reference.serchDatas(dates, strDim));
            ASSERT_EQ(log.SerchEvent(dates, int16_t(strDim)), reference.serchEvent(dates, strDim));
        }
        log.FlagClear();
        const OleDate start = dayAt(11, 0, 0);
        std::vector<int> expected = walk(log, start, [&](OleDate t) { return reference.serchValue(t); });
        std::vector<int> actual = walk(log, start, [&](OleDate t) { return log.SerchValue(t); });
        ASSERT_EQ(actual, expected) << "round " << round;
        // Every event is returned exactly once.
        EXPECT_EQ(std::count_if(actual.begin(), actual.end(), [](int row) { return row < 0; }), log.EventCount());
    }
}

TEST(TrendWalk, RowsInTimeOrderWithEventsFirstInTheirSecond) {
    clsInterval log;
    for (int i = 0; i < 3; ++i)
        log.AddValue(0, dayAt(12, i, 0), 1);
    log.FlagClear();
    // No events: every sample once, in time order, then 0.
    EXPECT_EQ(walk(log, dayAt(11, 0, 0), [&](OleDate t) { return log.SerchValue(t); }), (std::vector<int>{1, 2, 3}));

    log.AddEvents(0, dayAt(12, 1, 0), -104, dayAt(12, 0, 0));
    log.AddEvents(0, dayAt(12, 1, 0), -103, dayAt(12, 0, 0));
    log.FlagClear();
    // Two events in the second of sample 2 come before it; the sample itself is then passed,
    // as its time is not later than theirs.
    EXPECT_EQ(walk(log, dayAt(11, 0, 0), [&](OleDate t) { return log.SerchValue(t); }),
              (std::vector<int>{1, -1, -2, 3}));
    // Two untaken events at exactly the time asked: the higher index first.
    log.FlagClear();
    EXPECT_EQ(log.SerchEvent(dayAt(12, 1, 0), 0), 1);
    // The window: 1998-01-01 and 2199-01-01 themselves end a walk.
    EXPECT_EQ(log.SerchValue(DateSerial(1998, 1, 1)), 0);
    EXPECT_EQ(log.SerchValue(DateSerial(2199, 1, 1)), 0);
}

TEST(TrendWalk, FullSizeLogWalksEveryEventOnce) {
    clsInterval log;
    for (int i = 0; i < 9999; ++i)
        log.AddValue(0, AddSeconds(dayAt(0, 0, 0), 10 * i), 1);
    for (int i = 0; i < 2049; ++i)
        log.AddEvents(i % 4, AddSeconds(dayAt(0, 0, 0), 40 * i), -104, dayAt(0, 0, 0));
    log.FlagClear();
    std::vector<int> rows = walk(log, dayAt(0, 0, 0) - 1, [&](OleDate t) { return log.SerchValue(t); });
    // Every event shares its time with a sample, which the walk passes (the views ask for it).
    EXPECT_EQ(rows.size(), 9999u);
    EXPECT_EQ(rows.front(), -1);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](int row) { return row < 0; }), 2049);
    EXPECT_EQ(log.SerchDatas(log.EventDateTimes(2048) - 1.0 / 86400, 0), (2048 * 4));
}
