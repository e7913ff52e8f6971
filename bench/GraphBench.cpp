// Repaint of the trend graph with full tables: 4 series x 16,361 samples and a full flag table,
// against a bare QPainter polyline of the same points on an image of the same size.
#include "ui/graph/GraphLayout.h"
#include "ui/graph/uclZelGraph.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

namespace {

constexpr int kSeries = 4;
constexpr int kSamples = GraphModel::SampleCapacity;
const QSize kSize(1200, 600);

// A host's loading of a full log: samples ten seconds apart, a few no-data runs, every flag.
void LoadFull(uclZelGraph &graph, int seriesWithFlags) {
    graph.Clear();
    const RgbColor colours[] = {RgbValue(0, 0, 255), RgbValue(0, 160, 0), RgbValue(200, 0, 0),
                                RgbValue(160, 0, 160)};
    for (int i = 0; i < kSeries; ++i)
        graph.AddSample(QString("Gas%1").arg(i), colours[i], "##0.0", 100);
    const OleDate start = 46082.0;  // 2026-03-01
    for (int j = 0; j < kSamples; ++j)
        graph.setValueX(j, start + j * 10 / 86400.0);
    for (int i = 0; i < kSeries; ++i)
        for (int j = 0; j < kSamples; ++j)
            graph.setValueY(i, j, j % 997 < 5 ? GraphModel::NoDataSample
                                               : float(50 + 40 * std::sin(j / 300.0 + i)));
    for (int i = 0; i < seriesWithFlags; ++i) {
        for (int k = 0; k < GraphModel::MaxEvents; ++k) {
            graph.setEventX(i, k, start + (k * 8 + i) * 10 / 86400.0);
            graph.setEventFlag(i, k, k % 2 ? "ALARM" : "WARNING");
        }
        graph.setEventCount(i, GraphModel::EventCapacity);
        graph.setEventVisible(i, true);
    }
    graph.setSampleCount(kSamples);
    graph.setZoom(1);
    graph.setMinX(0);
    graph.setMaxX(0);
}

void RepaintWithFlags(benchmark::State &state, int seriesWithFlags) {
    uclZelGraph graph;
    graph.resize(kSize);
    LoadFull(graph, seriesWithFlags);
    graph.Refresh();
    for (auto _ : state) {
        graph.Refresh();
        benchmark::DoNotOptimize(graph.Picture()->image().constBits());
    }
    state.counters["points"] = kSeries * kSamples;
    state.counters["flags"] = seriesWithFlags * GraphModel::MaxEvents;
}

// Scales, curves and read-out without flags.
void BM_GraphRepaintNoFlags(benchmark::State &state) { RepaintWithFlags(state, 0); }
// The real paint: clear, layout, scales, four curves, one full flag table, cursor read-out.
void BM_GraphRepaint(benchmark::State &state) { RepaintWithFlags(state, 1); }
// Every series' flag table full.
void BM_GraphRepaintAllFlags(benchmark::State &state) { RepaintWithFlags(state, kSeries); }

// Baseline: the same points in device pixels, one polyline per series, on a cleared image.
void BM_BarePolyline(benchmark::State &state) {
    uclZelGraph graph;
    graph.resize(kSize);
    LoadFull(graph, 0);
    graph.Refresh();
    std::vector<std::vector<QPointF>> series(kSeries);
    for (int i = 0; i < kSeries; ++i)
        for (int j = 0; j < kSamples; ++j)
            series[i].emplace_back(graph.xPos(float(graph.model().xTable[j].X)) / 15.0,
                                   graph.yPos(graph.valueY(i, j), i) / 15.0);
    QImage image(graph.Picture()->image().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int i = 0; i < kSeries; ++i) {
            QPen pen(QColor(0, 0, 255));
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawPolyline(series[i].data(), int(series[i].size()));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = kSeries * kSamples;
}

}  // namespace

BENCHMARK(BM_GraphRepaintNoFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRepaintAllFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
