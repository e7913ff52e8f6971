// The host's own cost of one block of a block download over a pseudo-terminal: the link asks
// for a download, takes each block, checks it, hands it to the reply handler and acknowledges
// it, against a simulator in a thread of its own that answers at once. No pause after a
// reception (LinkDelay 0).
//
// Reported per block: the link thread's CPU time ("host_us_per_block"), the elapsed time
// ("wall_us_per_block"), and the host's CPU time as a share of the time the same block takes on
// the wire at 57600 baud, 8 data bits, even parity, one stop bit ("host_to_wire").
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "link/uclHvif.h"
#include "sim/SimulatorThread.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

constexpr int kBlocks = 20;
constexpr int kLinesPerBlock = 47;
constexpr double kBitsPerByte = 11.0;  // start, 8 data, parity, stop
constexpr double kBaud = 57600.0;

// A block of interval samples: 47 sample lines of the instrument's 30-character form.
QByteArray sampleBlock(int block) {
    QByteArray body;
    for (int line = 0; line < kLinesPerBlock; ++line) {
        const int sample = block * kLinesPerBlock + line + 1;
        body += "01A0" + QByteArray::number(100 + line % 50) + ".0 20.9 0.00 12.5 " +
                QByteArray::number(sample).rightJustified(4, '0') + '\r';
    }
    return body;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_BlockExchange(benchmark::State &state) {
    sim::SimulatorThread simulator;
    if (!simulator.started()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    QList<QByteArray> blocks;
    qsizetype blockBytes = 0;
    for (int b = 0; b < kBlocks; ++b) {
        blocks << sampleBlock(b);
        blockBytes += blocks.back().size() + 30;  // the frame around the lines
    }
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
    int received = 0;
    link.setReplyHandler({QStringLiteral("DR,R")}, [&](const uclHvif::Reply &) {
        ++received;
        return true;
    });

    double hostSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        uclHvif::Operation op(link, QStringLiteral("GetInterval"));
        if (!op.exchange(uclHvif::StatusAwaitBlocks, QStringLiteral("DR,R,"))) {
            state.SkipWithError("download failed");
            break;
        }
        hostSeconds += threadCpuSeconds() - cpu0;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    const double exchanged = double(state.iterations()) * kBlocks;
    const double wirePerBlock = double(blockBytes) / kBlocks * kBitsPerByte / kBaud;
    if (exchanged > 0) {
        state.counters["host_us_per_block"] = hostSeconds / exchanged * 1e6;
        state.counters["wall_us_per_block"] = wallSeconds / exchanged * 1e6;
        state.counters["wire_us_per_block"] = wirePerBlock * 1e6;
        state.counters["host_to_wire"] = hostSeconds / exchanged / wirePerBlock;
    }
    link.setPortOpen(false);
    qunsetenv("TQ35X_COM1");
}
BENCHMARK(BM_BlockExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
