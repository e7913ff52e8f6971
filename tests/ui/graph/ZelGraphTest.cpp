// The graph control as a host uses it: loading, Refresh, zoom and scroll bar, cursor and
// read-out, keys and mouse through its events, drawing on its picture and on other surfaces.
#include "tests/ui/graph/GraphFixture.h"
#include "ui/graph/GraphFormat.h"
#include "ui/graph/RecordingSurface.h"
#include "ui/graph/uclZelGraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

using testsupport::at;

namespace {

// A host's loading: series with values, samples one second apart, then Refresh.
void Load(uclZelGraph &graph, int count, const QStringList &names = {"CH4", "O2"},
          int16_t zoom = 1) {
    // Clear comes first so an earlier load leaves no series or counts. Colours cycle through four
    // entries, and values swing 10 ± 8 under a full scale of 100.
    graph.Clear();
    const RgbColor colours[] = {RgbValue(0, 0, 255), RgbValue(0, 160, 0), RgbValue(200, 0, 0),
                                RgbValue(160, 0, 160)};
    for (int i = 0; i < names.size(); ++i)
        graph.AddSample(names[i], colours[i % 4], "##0.0", 100);
    // Dates are written from sample 0 upward because a date set before sample 0 has one raises
    // Overflow.
    for (int j = 0; j < count; ++j)
        graph.setValueX(j, graphtest::kStart + j / 86400.0);
    for (int i = 0; i < names.size(); ++i)
        for (int j = 0; j < count; ++j)
            graph.setValueY(i, j, float(10 + 8 * std::sin(j / 40.0 + i)));
    // The count is set once the tables are filled. All four axis limits are then set to 0 before
    // Refresh draws.
    graph.setSampleCount(count);
    graph.setZoom(zoom);
    graph.setMinX(0);
    graph.setMaxX(0);
    graph.setMinY(0);
    graph.setMaxY(0);
    graph.Refresh();
}

// Shows the graph at 800 by 400 so its picture has a real size to draw into.
struct GraphTest : testing::Test {
    uclZelGraph graph;
    void SetUp() override {
        graph.setObjectName("zelGraph");
        graph.resize(800, 400);
        graph.show();
    }
    // A press with the X its host's handler leaves: exactly at the given X seconds.
    void PressAtSeconds(float seconds) {
        // A MouseDown handler is connected only for this press and rewrites its X, so the press's
        // own pixel position is irrelevant. Disconnecting afterwards keeps later presses
        // unchanged.
        auto connection = connect(seconds);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(graph.Picture(), &press);
        QObject::disconnect(connection);
    }
    QMetaObject::Connection connect(float seconds) {
        return QObject::connect(&graph, &uclZelGraph::MouseDown, &graph,
                                [this, seconds](int16_t &, int16_t &, float &X, float &) {
                                    // The twips whose X in seconds is exactly the one asked for.
                                    X = graph.xPos(seconds);
                                    // xPos may round, so X is nudged one float step at a time
                                    // toward the target, up to 64 steps, until xData maps it back
                                    // to exactly the requested seconds.
                                    for (int i = 0; i < 64 && graph.xData(X) != seconds; ++i)
                                        X = std::nextafter(X, graph.xData(X) < seconds ? INFINITY : -INFINITY);
                                });
    }
    // Keys are sent to the picture widget, where the graph receives its input.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(graph.Picture(), &press);
    }
    const QImage &Image() const { return graph.Picture()->image(); }
};

TEST_F(GraphTest, ZoomShowsPagesAndTheScrollBarPagesThroughThem) {
    // 100 samples at zoom 3: scroll maximum 66, page step 32, and the view runs from the bar's
    // value onward.
    Load(graph, 100);
    graph.setZoom(3);
    QScrollBar *bar = graph.scrollBar();
    EXPECT_EQ(graph.Zoom(), 3);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 66);
    EXPECT_EQ(bar->pageStep(), 32);
    EXPECT_EQ(graph.MinX(), 0);
    EXPECT_EQ(graph.MaxX(), 32);
    bar->setValue(10);
    EXPECT_EQ(graph.MinX(), 10);
    EXPECT_EQ(graph.MaxX(), 43);
    bar->setValue(66);
    EXPECT_EQ(graph.MinX(), 66);
    EXPECT_EQ(graph.MaxX(), 99);

    // Factors below 1 change nothing.
    for (int16_t factor : {0, -2}) {
        // A factor of 0 or -2 leaves both the zoom and the current page as they were.
        graph.setZoom(factor);
        EXPECT_EQ(graph.Zoom(), 3);
        EXPECT_EQ(graph.MinX(), 66);
    }
    // Zoom 1 hides the bar and shows all 100 samples, 0 to 99.
    graph.setZoom(1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(graph.MinX(), 0);
    EXPECT_EQ(graph.MaxX(), 99);

    // With a single sample a zoom of 5 is refused and stays 1.
    Load(graph, 1);
    graph.setZoom(5);
    EXPECT_EQ(graph.Zoom(), 1);
}

TEST_F(GraphTest, PressingPutsTheCursorOnTheSampleAfterThePointer) {
    Load(graph, 100);
    struct Case {
        float seconds;
        float cursor;
    };
    // The cursor goes to the next sample after the pointer, even from an exact sample: 5 and 5.5
    // both give 6. Before the start it clamps to 0, past the end to 99.
    for (const Case c : {Case{5, 6}, Case{5.5f, 6}, Case{-20, 0}, Case{150, 99}}) {
        PressAtSeconds(c.seconds);
        EXPECT_EQ(graph.CursorIndex(), c.cursor) << c.seconds;
    }
    // The line stands on the cursor's sample, one pixel inside the frame.
    const auto &model = graph.model();
    // Positions are in twips, 15 to a pixel, so the 15 inset on each end is one pixel.
    EXPECT_FLOAT_EQ(graph.cursorLine()->X1(), graph.xPos(99));
    EXPECT_FLOAT_EQ(graph.cursorLine()->Y1(), model.PlotTop + 15);
    EXPECT_FLOAT_EQ(graph.cursorLine()->Y2(), model.PlotTop + model.PlotHeight - 15);

    // On an empty graph a press leaves the cursor where it is.
    graph.Clear();
    PressAtSeconds(3);
    EXPECT_EQ(graph.CursorIndex(), 0);
}

TEST_F(GraphTest, TheReadOutPullsTheCursorIntoTheVisiblePage) {
    Load(graph, 100);
    // A press at 49 seconds puts the cursor on 50.
    PressAtSeconds(49);
    EXPECT_EQ(graph.CursorIndex(), 50);
    // Zoom 3 paged to 60 shows 60 to 93. Cursor 50 falls left of the page, so it moves to 60, the
    // first visible sample.
    graph.setZoom(3);
    graph.scrollBar()->setValue(60);
    EXPECT_EQ(graph.MaxX(), 93);
    EXPECT_EQ(graph.CursorIndex(), 60);
}

TEST_F(GraphTest, ArrowKeysMoveTheCursorAndTheLabel) {
    Load(graph, 100);
    // From 88, Shift+Right steps ten to 98. Nine Lefts bring it to 89.
    PressAtSeconds(87);
    ASSERT_EQ(graph.CursorIndex(), 88);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(graph.CursorIndex(), 98);
    for (int i = 0; i < 9; ++i)
        Key(Qt::Key_Left);
    EXPECT_EQ(graph.CursorIndex(), 89);
    Key(Qt::Key_Right, Qt::ShiftModifier);  // 89 is not below 100 - 11
    EXPECT_EQ(graph.CursorIndex(), 89);
    // Plain Right stops at the last sample, 99. Shift+Left from there goes back ten to 89.
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(graph.CursorIndex(), 99);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(graph.CursorIndex(), 89);

    // A host's handler can swallow a key by clearing its code.
    auto swallow = QObject::connect(&graph, &uclZelGraph::KeyDown, &graph,
                                    [](int16_t &KeyCode, int16_t &) { KeyCode = 0; });
    // KeyDown passes KeyCode by reference, and the handler set it to 0, so this Left no longer
    // moves the cursor.
    Key(Qt::Key_Left);
    EXPECT_EQ(graph.CursorIndex(), 89);
    QObject::disconnect(swallow);

    // The label moves a pixel (ten with Shift) until it is a picture height away.
    const float h = float(graph.Picture()->height());
    const int top = graph.readout()->y();
    // Up lowers LabelOffset by one and raises the read-out one pixel.
    Key(Qt::Key_Up);
    EXPECT_EQ(graph.LabelOffset(), -1);
    EXPECT_EQ(graph.readout()->y(), top - 1);
    // A hundred Shift+Ups would move it 1000 pixels, but it stops once at or past -h, which leaves
    // it within one ten-pixel step of -h.
    for (int i = 0; i < 100; ++i)
        Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_LE(graph.LabelOffset(), -h);
    EXPECT_GT(graph.LabelOffset(), -h - 10);
    const float highest = graph.LabelOffset();
    Key(Qt::Key_Down);
    EXPECT_EQ(graph.LabelOffset(), highest + 1);
}

TEST_F(GraphTest, TheReadOutShowsTheTimeAndEveryVisibleSeries) {
    graph.Clear();
    // Series B holds only no-data samples and C is hidden, so the read-out shows B as "-----" and
    // leaves out C.
    graph.AddSample("A", RgbValue(0, 0, 255));  // no pattern: the read-out gives it "##0.0"
    graph.AddSample("B", RgbValue(0, 160, 0), "#0.00");
    graph.AddSample("C", RgbValue(200, 0, 0), "#0.00");
    for (int j = 0; j < 10; ++j) {
        graph.setValueX(j, graphtest::kStart + j / 86400.0);
        graph.setValueY(0, j, 1.25f);
        graph.setValueY(1, j, GraphModel::NoDataSample);
        graph.setValueY(2, j, 3);
    }
    graph.setSampleCount(10);
    graph.setSampleVisible(2, false);
    graph.Refresh();
    // A press at 1 second puts the cursor on sample 2, so the bracketed time is sample 2's date.
    // Lines end in CR LF.
    PressAtSeconds(1);
    const QString time = FormatDatePattern(graphtest::kStart + 2 / 86400.0, "mm/dd hh:nn:ss");
    const QString one = FormatNumberPattern(1.25, "##0.0");
    EXPECT_EQ(graph.readout()->text(), "[" + time + "]\r\nA : " + one + "\r\nB : -----\r\n");
    // Reading out A wrote the default pattern into its series, so FormatY(0) now returns it.
    EXPECT_EQ(graph.FormatY(0), "##0.0");
    // Cursor in the left half: the label stands right of the line.
    EXPECT_EQ(graph.readout()->x(), std::lround(graph.cursorLine()->X1() / 15) + 2);
    PressAtSeconds(8.5f);
    EXPECT_LT(graph.readout()->x() + graph.readout()->width(), graph.cursorLine()->X1() / 15);
}

TEST_F(GraphTest, OnlyRefreshDrawsWhileAutoRedrawIsOff) {
    // With AutoRedraw off, only Load's Refresh draws: the new value and resize do not change the
    // picture.
    graph.setAutoRedraw(false);
    Load(graph, 200);
    const QImage drawn = Image();
    EXPECT_EQ(drawn.size(), graph.Picture()->size());
    graph.setValueY(0, 10, 60);
    graph.resize(700, 350);
    EXPECT_EQ(Image(), drawn);
    // Refresh then redraws at the new size, 4 pixels narrower than the 700-pixel graph.
    graph.Refresh();
    EXPECT_NE(Image(), drawn);
    EXPECT_EQ(Image().width(), 700 - 4);

    // Without samples a drawing keeps the last picture.
    const QImage last = Image();
    graph.Clear();
    graph.Refresh();
    EXPECT_EQ(Image(), last);
}

TEST_F(GraphTest, ALogOnOneSecondIsClearedButNotScaled) {
    // Three samples share one date, so the time span is 0 seconds and XScale stays 0. The picture
    // still comes out all white, erasing the 50-sample drawing.
    Load(graph, 50);
    graph.Clear();
    graph.AddSample("A", RgbValue(0, 0, 255), "##0.0", 100);
    for (int j = 0; j < 3; ++j) {
        graph.setValueX(j, graphtest::kStart);
        graph.setValueY(0, j, 5);
    }
    graph.setSampleCount(3);
    graph.setMaxX(0);
    graph.Refresh();
    EXPECT_EQ(graph.model().XScale, 0);
    QImage blank(Image().size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(Image(), blank);
}

TEST_F(GraphTest, ThePictureShowsFrameGridAndCurves) {
    // Black scale colour, so the frame's left edge, a twentieth of the way down, reads black.
    graph.setScaleColor(RgbValue(0, 0, 0));
    Load(graph, 300);
    const auto &m = graph.model();
    const int left = int(std::lround(m.PlotLeft / 15));
    const int top = int(std::lround(m.PlotTop / 15));
    const int bottom = int(std::lround((m.PlotTop + m.PlotHeight) / 15));
    EXPECT_EQ(Image().pixelColor(left, top + (bottom - top) / 20), QColor(0, 0, 0));
    // Grid lines are white mixed 4 : 1 with black.
    int grid = 0, blue = 0;
    // Grid colour 0xCC is 204, white's 255 mixed 4 : 1 with black's 0. Blue is series 0's curve
    // colour.
    for (int y = top + 2; y < bottom - 1; ++y)
        for (int x = left + 2; x < left + 200; ++x) {
            grid += Image().pixelColor(x, y) == QColor(0xCC, 0xCC, 0xCC);
            blue += Image().pixelColor(x, y) == QColor(0, 0, 255);
        }
    EXPECT_GT(grid, 100);
    EXPECT_GT(blue, 50);
    // A setting of 0 for the target width becomes the picture's width.
    graph.setSetDrawWidth(0);
    // A zero target width becomes the picture's width in twips, 15 per pixel.
    graph.Refresh();
    EXPECT_EQ(graph.SetDrawWidth(), graph.Picture()->width() * 15.0f);
}

TEST_F(GraphTest, AnotherSurfaceGetsTheTargetRectangleAndThePictureIsCleared) {
    Load(graph, 100);
    // The surface records each drawing call, so the test can look for polylines and text. The
    // cursor is hidden for this drawing.
    RecordingSurface surface(20000, 20000);
    graph.setDrawObj(&surface);
    graph.setCursorVisible(false);
    graph.setSetDrawLeft(1000);
    graph.setSetDrawTop(2000);
    graph.setSetDrawWidth(9000);
    graph.setSetDrawHeight(5000);
    // PlotTop starts 120 twips below the target top of 2000. Because the drawing went to the
    // surface, the picture's middle stays white.
    graph.Refresh();
    EXPECT_EQ(graph.model().PlotTop, 2000 + 120);
    EXPECT_FALSE(surface.of(RecordingSurface::Kind::Polyline).empty());
    EXPECT_TRUE(surface.findText("CH4"));
    EXPECT_EQ(Image().pixelColor(Image().width() / 2, Image().height() / 2), QColor(Qt::white));
    // No surface: the picture again.
    graph.setDrawObj(nullptr);
    // Back on the picture, a pixel on the plot's left edge is no longer white.
    graph.Refresh();
    EXPECT_NE(Image().pixelColor(int(std::lround(graph.model().PlotLeft / 15)), Image().height() / 2),
              QColor(Qt::white));
}

TEST_F(GraphTest, AGraphPrintsToAPdfThroughAPainter) {
    Load(graph, 300, {"CH4", "O2", "CO", "H2S"});
    graph.setTitleTop("Interval trend");
    QTemporaryDir dir;
    const QString file = dir.filePath("graph.pdf");
    {
        // At 600 dpi the page in twips is its pixel size times 1440 / 600, since an inch is 1440
        // twips. A 720 margin on each side accounts for the width minus 1440.
        QPdfWriter writer(file);
        writer.setResolution(600);
        QPainter painter(&writer);
        painter.setTransform(PainterSurface::TwipsTransform(writer));
        const QSizeF page = QSizeF(writer.width(), writer.height()) * (1440.0 / 600);
        PainterSurface surface(painter, float(page.width()), float(page.height()), true);
        surface.font().setPointSize(9);
        graph.setDrawObj(&surface);
        graph.setSetDrawLeft(720);
        graph.setSetDrawTop(720);
        graph.setSetDrawWidth(float(page.width()) - 1440);
        graph.setSetDrawHeight(6000);
        graph.Refresh();
        // The surface is detached inside the block, before the painter and writer end and finish
        // the file.
        graph.setDrawObj(nullptr);
    }
    QProcess text;
    // pdftotext must be on the path; the graph's text has to come out of the PDF as real text.
    text.start("pdftotext", {file, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Interval trend"));
    EXPECT_TRUE(out.contains("H2S"));
}

TEST_F(GraphTest, InputArrivesAsTheEightEvents) {
    Load(graph, 10);
    QStringList seen;
    // Each handler appends a line to seen, so the final list shows both order and arguments.
    QObject::connect(&graph, &uclZelGraph::Click, [&] { seen << "Click"; });
    QObject::connect(&graph, &uclZelGraph::DblClick, [&] { seen << "DblClick"; });
    QObject::connect(&graph, &uclZelGraph::KeyDown, [&](int16_t &code, int16_t &shift) {
        seen << QString("KeyDown %1 %2").arg(code).arg(shift);
    });
    QObject::connect(&graph, &uclZelGraph::KeyPress, [&](int16_t &ascii) { seen << QString("KeyPress %1").arg(ascii); });
    QObject::connect(&graph, &uclZelGraph::KeyUp, [&](int16_t &code, int16_t &) { seen << QString("KeyUp %1").arg(code); });
    auto mouse = [&](const char *name) {
        return [&seen, name](int16_t &button, int16_t &, float &x, float &y) {
            seen << QString("%1 %2 %3 %4").arg(name).arg(button).arg(x).arg(y);
        };
    };
    QObject::connect(&graph, &uclZelGraph::MouseDown, mouse("MouseDown"));
    QObject::connect(&graph, &uclZelGraph::MouseMove, mouse("MouseMove"));
    QObject::connect(&graph, &uclZelGraph::MouseUp, mouse("MouseUp"));

    QWidget *picture = graph.Picture();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), QPointF(20, 30), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(21, 30), QPointF(21, 30), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(21, 30), QPointF(21, 30), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(21, 30), QPointF(21, 30), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A");
    // The right button is 2. The press at pixel 20,30 gives 300,450 twips, and the one-pixel move
    // gives 315. Shift arrives as 1, and Click follows MouseUp.
    for (QEvent *event : std::initializer_list<QEvent *>{&press, &move, &release, &twice, &down, &up})
        QApplication::sendEvent(picture, event);
    EXPECT_EQ(seen, QStringList({"MouseDown 2 300 450", "MouseMove 2 315 450", "MouseUp 2 315 450", "Click",
                                 "DblClick", "KeyDown 65 1", "KeyPress 65", "KeyUp 65"}));

    // The cursor line is solid while the picture has the focus.
    QFocusEvent in(QEvent::FocusIn);
    // Losing the focus switches the line to style 3.
    QApplication::sendEvent(picture, &in);
    EXPECT_EQ(graph.cursorLine()->BorderStyle(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(picture, &out);
    EXPECT_EQ(graph.cursorLine()->BorderStyle(), 3);
}

TEST_F(GraphTest, PersistedPropertiesAndTheirDefaults) {
    // After reading an empty store, writing back stores only these three defaults.
    graph.ReadProperties({});
    QVariantMap store;
    graph.WriteProperties(store);
    EXPECT_EQ(store, (QVariantMap{{"Enabled", true}, {"Appearance", 1}, {"BorderStyle", 1}}));
    QStringList changed;
    QObject::connect(&graph, &uclZelGraph::PersistedPropertyChanged, [&](const QString &name) { changed << name; });
    // Only BorderStyle and Enabled emit PersistedPropertyChanged. The refused Appearance of 70000
    // raises Overflow, keeps 1 and emits nothing.
    graph.setBorderStyle(0);
    graph.setEnabled(false);
    EXPECT_FALSE(graph.Picture()->isEnabled());
    EXPECT_EQ(testsupport::VbErrorNumber([&] { graph.setAppearance(70000); }), VbError::Overflow);
    EXPECT_EQ(graph.Appearance(), 1);
    EXPECT_EQ(changed, QStringList({"BorderStyle", "Enabled"}));
    // An empty graph counts the one slot a new model starts with.
    EXPECT_FALSE(graph.TestDisp());
    EXPECT_EQ(graph.SampleDataCount(), 1);
}

TEST_F(GraphTest, InDesignModeAnEmptyGraphShowsTheDemoContent) {
    // In design mode, Refresh fills an empty graph with three series of 256 samples, the third
    // being the product of the first two.
    graph.setDesignMode(true);
    graph.Refresh();
    EXPECT_EQ(graph.SampleDataCount(), 3);
    EXPECT_EQ(graph.SampleCount(), 256);
    EXPECT_EQ(graph.ValueName(2), "Sample3");
    EXPECT_EQ(graph.ValueColor(1), RgbValue(0, 128, 0));
    EXPECT_FLOAT_EQ(graph.valueY(0, 64), 5.0f);
    EXPECT_FLOAT_EQ(graph.valueY(2, 3), graph.valueY(0, 3) * graph.valueY(1, 3));
    // The demo leaves LastSample 0 and sets no dates, so XScale stays 0.
    EXPECT_EQ(graph.model().series[0].LastSample, 0);
    EXPECT_EQ(graph.model().XScale, 0);  // no dates: nothing past the layout
}

// A graph of four series with flags as the screen shows it, kept for a person to look at.
TEST_F(GraphTest, RenderedArtefact) {
    // 2000 samples, with each series' five flags 400 seconds apart and series offset by 40
    // seconds. Odd flags read ALARM.
    graph.resize(1000, 500);
    Load(graph, 2000, {"CH4", "O2", "CO", "H2S"});
    graph.setTitleTop("TQ-353  interval trend");
    graph.setTitleBottom("Station 1");
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 5; ++k) {
            graph.setEventX(i, k, graphtest::kStart + (150 + 400 * k + 40 * i) / 86400.0);
            graph.setEventFlag(i, k, k % 2 ? "ALARM" : "WARNING");
        }
        graph.setEventCount(i, 5);
        graph.setEventVisible(i, true);
    }
    // A 40-sample gap of no-data samples in O2 shows how the curve breaks.
    for (int j = 300; j < 340; ++j)
        graph.setValueY(1, j, GraphModel::NoDataSample);
    // A global flag at index 1000 is shown through series 1000's visibility.
    graph.setEventFlag(1000, 1000, "Power On");
    graph.setEventVisible(1000, true);
    graph.Refresh();
    PressAtSeconds(700);
    // Images are saved into an artefacts folder beside the test binary.
    const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(graph.grab().save(folder + "/graph.png"));
    // Zoomed five times and paged to the second flag: the scroll bar under the picture.
    graph.setZoom(5);
    // Zoom 5 paged to sample 400. The bar sits 4 pixels above the bottom of the contents.
    graph.scrollBar()->setValue(400);
    EXPECT_FALSE(graph.scrollBar()->isHidden());
    EXPECT_EQ(graph.scrollBar()->geometry().bottom(), graph.contentsRect().bottom() - 4);
    EXPECT_TRUE(graph.grab().save(folder + "/graph-zoom.png"));
}

}  // namespace
