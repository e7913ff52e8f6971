// The host's own cost of one block of an interval-trend download over a pseudo-terminal, against
// a simulator in a thread of its own that answers at once. No pause after a reception
// (LinkDelay 0).
//
// Two links over the same blocks, turn about, each against a simulator of its own:
// - the baseline: framing, checksum, reply split and acknowledgement, the lines handed to a
//   handler that only counts them;
// - the program: the real download, GetInterval into a clsIntervals, every line parsed in the
//   test pass and again in the store pass.
//
// Reported per block, median of several downloads of each: the link thread's CPU time, the
// elapsed time, and the host's CPU time as a share of the time the same block takes on the wire
// at 57600 baud, 8 data bits, even parity, one stop bit (the goal: under 0.1 %).
#include "BenchSupport.h"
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
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kBlocks = 20;
constexpr int kRuns = 15;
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

// A link open on a simulator of its own that serves the trend's blocks.
class BenchLink {
public:
    explicit BenchLink(const QList<QByteArray> &blocks) {
        if (!simulator_.started())
            throw std::runtime_error("no pseudo-terminal");
        simulator_.call([&blocks](sim::Simulator &s) {
            s.setCommand("DR,R", [blocks](const sim::HostFrame &) { return sim::Reply::blockAnswer(blocks); });
        });
        qputenv("TQ35X_COM1", simulator_.slavePath().toLocal8Bit());
        link_.setRetry(3);
        link_.setTimeout(3);
        link_.setSettings(QStringLiteral("57600,E,8,1"));
        link_.setPortOpen(true);
        qunsetenv("TQ35X_COM1");
    }
    ~BenchLink() { link_.setPortOpen(false); }
    uclHvif &link() { return link_; }

private:
    sim::SimulatorThread simulator_;
    uclHvif link_;
};

struct BlockTimes {
    double hostUs = 0;
    double wallUs = 0;
};

// One download: the link thread's CPU and the elapsed time per block.
BlockTimes TimeDownload(const std::function<bool()> &download, int blocks) {
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    if (!download())
        throw std::runtime_error("download failed");
    const double host = threadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return {host / blocks * 1e6, wall / blocks * 1e6};
}

void CompareDownloads() {
    const QList<QByteArray> blocks = trendBlocks();
    qsizetype blockBytes = 0;
    for (const QByteArray &block : blocks)
        blockBytes += block.size() + 14;  // the frame around the lines
    const double wireUs = double(blockBytes) / blocks.size() * kBitsPerByte / kBaud * 1e6;

    Settings().LinkDelay = 0;
    DefaultInstrument();  // the settings' gas table gives the log's gases their units
    BenchLink transport(blocks);
    BenchLink program(blocks);
    int lines = 0;
    transport.link().setReplyHandler({QStringLiteral("DR,R")}, [&lines](const uclHvif::Reply &reply) {
        lines += reply.FieldCount() - 3;
        return true;
    });
    clsIntervals intervals;
    intervals.setInstruments(std::make_shared<clsInstrument>());

    std::vector<double> hostProgram, wallProgram, hostBare, wallBare;
    const auto downloadTrend = [&] {
        const BlockTimes t = TimeDownload(
            [&] {
                return program.link().GetInterval(&intervals) && intervals.Count() == 1 &&
                       intervals.Item(1)->DataCount() == kBlocks * sim::kLinesPerBlock - kHeaderLines;
            },
            int(blocks.size()));
        hostProgram.push_back(t.hostUs);
        wallProgram.push_back(t.wallUs);
        return t.hostUs;
    };
    const auto transportOnly = [&] {
        const BlockTimes t = TimeDownload(
            [&] {
                uclHvif::Operation operation(transport.link(), QStringLiteral("Transport"));
                return operation.exchange(uclHvif::StatusAwaitBlocks, QStringLiteral("DR,R,"));
            },
            int(blocks.size()));
        hostBare.push_back(t.hostUs);
        wallBare.push_back(t.wallUs);
        return t.hostUs;
    };
    downloadTrend();  // the first download of each warms the caches and the heap
    transportOnly();
    for (auto *times : {&hostProgram, &wallProgram, &hostBare, &wallBare})
        times->clear();
    const bench::Pair host = bench::CompareTurnAbout(kRuns, downloadTrend, transportOnly);

    std::printf("Per 47-line block of an interval trend (%lld blocks), median of %d downloads each, turn about:\n",
                static_cast<long long>(blocks.size()), kRuns);
    bench::PrintPair("host CPU per block, download against transport", host, "us");
    bench::PrintPair("elapsed per block, download against transport",
                     {bench::Median(wallProgram), bench::Median(wallBare)}, "us");
    std::printf("%-52s %9.1f us\n", "wire time of one block at 57600 baud, 8E1", wireUs);
    std::printf("%-52s program %8.3f %%    baseline %8.3f %%\n", "host CPU as a share of the wire time",
                host.program / wireUs * 100, host.baseline / wireUs * 100);
    benchmark::DoNotOptimize(lines);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the program would write beside itself goes to a folder of its own.
    QTemporaryDir home;
    qputenv("TQ35X_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    CompareDownloads();
    return 0;
}
