// A graph full of flags, drawn on its own picture and through a painter as a printer draws it,
// compared pixel for pixel with the pictures kept in tests/data, and the flag search over it
// compared with the findings kept there. The kept files were made by the drawing as it was
// before flags were drawn in batches; whatever changes in how flags are drawn, what is drawn
// and what the search finds stay exactly these.
#include "tests/ui/graph/GraphFixture.h"
#include "ui/graph/uclZelGraph.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>
#include <cmath>

namespace {

constexpr int kSamples = 4000;

// Four series of a log ten seconds a sample, every flag table full with texts of several widths
// and two scripts, flags of one series close enough to overlap, and global flags.
void LoadFullFlags(uclZelGraph &graph) {
    graph.Clear();
    const RgbColor colours[] = {RgbValue(0, 0, 255), RgbValue(0, 160, 0), RgbValue(200, 0, 0),
                                RgbValue(160, 0, 160)};
    const QStringList names{"CH4", "O2", "CO", "H2S"};
    for (int i = 0; i < 4; ++i)
        graph.AddSample(names[i], colours[i], "##0.0", 100);
    for (int j = 0; j < kSamples; ++j)
        graph.setValueX(j, graphtest::kStart + j * 10 / 86400.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < kSamples; ++j)
            graph.setValueY(i, j, j % 613 < 4 ? GraphModel::NoDataSample : float(50 + 40 * std::sin(j / 90.0 + i)));
    const QStringList texts{"WARNING", "ALARM", "STEL", "W", "OVER", "ガス警報", "TWA", "AL-2"};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < GraphModel::MaxEvents; ++k) {
            graph.setEventX(i, k, graphtest::kStart + (k * 19.5 + i * 7.25) / 86400.0);
            graph.setEventFlag(i, k, k % 53 == 0 ? QString() : texts[(k * 3 + i) % texts.size()]);
        }
        graph.setEventCount(i, GraphModel::EventCapacity);
        graph.setEventVisible(i, true);
    }
    for (int j = 5; j < kSamples; j += 97)
        graph.setEventFlag(1000, j, j % 2 ? "Power On" : "Power Off");
    graph.setEventVisible(1000, true);
    graph.setSampleCount(kSamples);
    graph.setZoom(1);
    graph.setMinX(0);
    graph.setMaxX(0);
    graph.setTitleTop("TQ-353  interval trend");
}

void SaveArtefactFile(const QString &name, const QByteArray &bytes) {
    QDir().mkpath(QStringLiteral(TQ_ARTEFACT_DIR));
    QFile file(QDir(QStringLiteral(TQ_ARTEFACT_DIR)).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The picture as drawn against the kept one; the drawn one goes to the artefacts either way.
void ExpectKeptPicture(const QImage &drawn, const QString &name) {
    const QImage picture = drawn.convertToFormat(QImage::Format_RGB32);
    picture.save(QDir(QStringLiteral(TQ_ARTEFACT_DIR)).filePath(name));
    QImage kept(testsupport::dataFile(name));
    ASSERT_FALSE(kept.isNull()) << "no kept picture " << name.toStdString();
    kept = kept.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(kept.size(), picture.size()) << name.toStdString();
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += picture.pixel(x, y) != kept.pixel(x, y);
    EXPECT_EQ(differing, 0) << name.toStdString();
}

class GraphFlagPicture : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QStringLiteral(TQ_ARTEFACT_DIR));
        graph.resize(900, 450);
        LoadFullFlags(graph);
    }
    uclZelGraph graph;
};

TEST_F(GraphFlagPicture, TheScreenPictureIsTheKeptOne) {
    graph.Refresh();
    ExpectKeptPicture(graph.Picture()->image(), "graph-flags-screen.png");
    // A page of a fortieth in the middle: its flags stand apart, those on both sides are left out.
    graph.setZoom(40);
    graph.scrollBar()->setValue(kSamples / 2);
    graph.Refresh();
    ExpectKeptPicture(graph.Picture()->image(), "graph-flags-page.png");
}

TEST_F(GraphFlagPicture, ThePrintedPictureIsTheKeptOne) {
    QImage paper(1500, 800, QImage::Format_RGB32);
    paper.setDotsPerMeterX(5906);  // 150 dots per inch
    paper.setDotsPerMeterY(5906);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.setTransform(PainterSurface::TwipsTransform(paper));
        PainterSurface surface(painter, 1500 * 1440 / 150.0f, 800 * 1440 / 150.0f, true);
        surface.font().setPointSize(9);
        graph.setDrawObj(&surface);
        graph.setSetDrawLeft(360);
        graph.setSetDrawTop(360);
        graph.setSetDrawWidth(1500 * 1440 / 150.0f - 720);
        graph.setSetDrawHeight(800 * 1440 / 150.0f - 720);
        graph.Refresh();
        graph.setDrawObj(nullptr);
    }
    ExpectKeptPicture(paper, "graph-flags-print.png");
}

// Over a grid of points across the plot, every flag the search finds, as the kept list has it.
TEST_F(GraphFlagPicture, TheSearchFindsTheKeptFlags) {
    graph.Refresh();
    const GraphModel &m = graph.model();
    QString found;
    QTextStream out(&found);
    for (int column = 0; column <= 240; ++column) {
        const float x = m.MinX + (m.MaxX - m.MinX) * float(column) / 240;
        for (int y = int(m.PlotTop); y <= int(m.PlotTop + m.PlotHeight); y += 45) {
            OleDate date = 0;
            QString name;
            graph.SearchEvent(x, y, date, name);
            if (!name.isEmpty())
                out << QString::number(x, 'g', 9) << '\t' << y << '\t' << QString::number(date, 'f', 9) << '\t' << name
                    << '\n';
        }
    }
    out.flush();
    SaveArtefactFile("graph-flags-search.txt", found.toUtf8());
    QFile kept(testsupport::dataFile("graph-flags-search.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "no kept search findings";
    EXPECT_EQ(found, QString::fromUtf8(kept.readAll()));
    EXPECT_GT(found.count(u'\n'), 100);
}

}  // namespace
