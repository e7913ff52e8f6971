// The host's own cost of one block of an interval-trend download over a pseudo-terminal, against
// a simulator in a thread of its own that answers at once. No pause after a reception
// (LinkDelay 0).
//
// Two runs over the same blocks, side by side:
// - BM_Transport: framing, checksum, reply split and acknowledgement, the lines handed to a
//   handler that only counts them (the plain baseline);
// - BM_IntervalDownload: the real download, GetInterval into a clsIntervals, every line parsed
//   in the test pass and again in the store pass.
//
// Reported per block: the link thread's CPU time ("host_us_per_block"), the elapsed time
// ("wall_us_per_block"), and the host's CPU time as a share of the time the same block takes on
// the wire at 57600 baud, 8 data bits, even parity, one stop bit ("host_to_wire").
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "logs/clsIntervals.h"
#include "sim/Instrument.h"
#include "sim/LogLines.h"
#include "sim/SimulatorThread.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int kBlocks = 20;
constexpr int kHeaderLines = 9;  // AA, AB, AC, AD and the five summaries
constexpr double kBitsPerByte = 11.0;  // start, 8 data, parity, stop
constexpr double kBaud = 57600.0;

// One interval trend of four gases filling kBlocks blocks of the instrument's 47 lines.
QList<QByteArray> trendBlocks() {
    const sim::LogGasTable gases{sim::LogGas{"CH4", 100, 1}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{"CO ", 500, 1},
                                 sim::LogGas{"H2S", 30, 0.1}};
    std::vector<std::array<double, 4>> samples;
    for (int k = 0; k < kBlocks * sim::kLinesPerBlock - kHeaderLines; ++k)
        samples.push_back({double(k % 50), 20.9 - (k % 10) * 0.1, double(k % 300), (k % 40) * 0.5});
    const QList<QByteArray> lines = sim::intervalTrend(1, {"USER01", "ST-A", "SN0001"}, gases,
                                                       QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 60, samples);
    return sim::Instrument::logBlocks(lines);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs `download` once per iteration against a simulator serving the trend's blocks.
void RunDownloads(benchmark::State &state, const std::function<bool(uclHvif &)> &download,
                  const std::function<void(uclHvif &)> &prepare = {}) {
    sim::SimulatorThread simulator;
    if (!simulator.started()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const QList<QByteArray> blocks = trendBlocks();
    qsizetype blockBytes = 0;
    for (const QByteArray &block : blocks)
        blockBytes += block.size() + 14;  // the frame around the lines
    simulator.call([&](sim::Simulator &s) {
        s.setCommand("DR,R", [blocks](const sim::HostFrame &) { return sim::Reply::blockAnswer(blocks); });
    });

    qputenv("TQ35X_COM1", simulator.slavePath().toLocal8Bit());
    Settings().LinkDelay = 0;
    uclHvif link;
    link.setRetry(3);
    link.setTimeout(3);
    link.setSettings(QStringLiteral("57600,E,8,1"));
    link.setPortOpen(true);
    if (prepare)
        prepare(link);

    double hostSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        if (!download(link)) {
            state.SkipWithError("download failed");
            break;
        }
        hostSeconds += threadCpuSeconds() - cpu0;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    const double exchanged = double(state.iterations()) * blocks.size();
    const double wirePerBlock = double(blockBytes) / blocks.size() * kBitsPerByte / kBaud;
    if (exchanged > 0) {
        state.counters["host_us_per_block"] = hostSeconds / exchanged * 1e6;
        state.counters["wall_us_per_block"] = wallSeconds / exchanged * 1e6;
        state.counters["wire_us_per_block"] = wirePerBlock * 1e6;
        state.counters["host_to_wire"] = hostSeconds / exchanged / wirePerBlock;
    }
    link.setPortOpen(false);
    qunsetenv("TQ35X_COM1");
}

void BM_Transport(benchmark::State &state) {
    int lines = 0;
    RunDownloads(
        state,
        [](uclHvif &link) {
            uclHvif::Operation operation(link, QStringLiteral("Transport"));
            return operation.exchange(uclHvif::StatusAwaitBlocks, QStringLiteral("DR,R,"));
        },
        [&lines](uclHvif &link) {
            link.setReplyHandler({QStringLiteral("DR,R")}, [&lines](const uclHvif::Reply &reply) {
                lines += reply.FieldCount() - 3;
                return true;
            });
        });
    benchmark::DoNotOptimize(lines);
}
BENCHMARK(BM_Transport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntervalDownload(benchmark::State &state) {
    DefaultInstrument();  // the settings' gas table gives the log's gases their units
    clsIntervals intervals;
    intervals.setInstruments(std::make_shared<clsInstrument>());
    RunDownloads(state, [&intervals](uclHvif &link) {
        return link.GetInterval(&intervals) && intervals.Count() == 1 &&
               intervals.Item(1)->DataCount() == kBlocks * sim::kLinesPerBlock - kHeaderLines;
    });
}
BENCHMARK(BM_IntervalDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the program would write beside itself goes to a folder of its own.
    QTemporaryDir home;
    qputenv("TQ35X_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
