// Repaint of the trend graph with full tables: 4 series x 16,361 samples, against a bare QPainter
// polyline of the same points on an image of the same size, timed turn about in one run.
//
// The headline is the repaint with all four flag tables full (4 x 2,048 flags); beside it the
// same graph with one full flag table and without flags.
#include "BenchSupport.h"
#include "ui/graph/GraphLayout.h"
#include "ui/graph/uclZelGraph.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSeries = 4;
constexpr int kSamples = GraphModel::SampleCapacity;
constexpr int kRuns = 31;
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

// The same points in device pixels, one cosmetic polyline per series, on a cleared image.
class BarePolyline {
public:
    BarePolyline() {
        uclZelGraph graph;
        graph.resize(kSize);
        LoadFull(graph, 0);
        graph.Refresh();
        series_.resize(kSeries);
        for (int i = 0; i < kSeries; ++i)
            for (int j = 0; j < kSamples; ++j)
                series_[i].emplace_back(graph.xPos(float(graph.model().xTable[j].X)) / 15.0,
                                        graph.yPos(graph.valueY(i, j), i) / 15.0);
        image_ = QImage(graph.Picture()->image().size(), QImage::Format_RGB32);
    }
    double paint() {
        return bench::Milliseconds([this] {
            image_.fill(Qt::white);
            QPainter painter(&image_);
            for (const auto &points : series_) {
                QPen pen(QColor(0, 0, 255));
                pen.setCosmetic(true);
                painter.setPen(pen);
                painter.drawPolyline(points.data(), int(points.size()));
            }
        });
    }

private:
    std::vector<std::vector<QPointF>> series_;
    QImage image_;
};

void CompareRepaint(const char *name, int seriesWithFlags, BarePolyline &bare) {
    uclZelGraph graph;
    graph.resize(kSize);
    LoadFull(graph, seriesWithFlags);
    graph.Refresh();
    const bench::Pair pair = bench::CompareTurnAbout(
        kRuns, [&graph] { return bench::Milliseconds([&graph] { graph.Refresh(); }); }, [&bare] { return bare.paint(); });
    bench::PrintPair(name, pair);
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BarePolyline bare;
    std::printf("Repaint of %d x %d samples against a bare polyline of the same points; median of %d runs each:\n",
                kSeries, kSamples, kRuns);
    CompareRepaint("four full flag tables (4 x 2,048 flags)", kSeries, bare);
    CompareRepaint("one full flag table (2,048 flags)", 1, bare);
    CompareRepaint("no flags", 0, bare);
    return 0;
}
