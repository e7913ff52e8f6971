// A stored interval trend of 10,000 samples and 2,049 events (11,025 table rows, where an event
// shares the line of a sample of its second) on the Log Browse page.
//
// 1. The first Detail of a process, as a person meets it after the program starts: the page is
//    shown, then Detail is timed from the click to the table's first paint (reload, summary,
//    merged table, graph loading). Each figure comes from a fresh process of its own (this
//    program started again with --child). The baseline, in a fresh process as well: the same
//    11,025 rows of text read from a plain file into a plain QTableWidget of the same size, up
//    to its first paint. The two kinds of process run turn about.
// 2. Printing the table to a PDF file through the print form's path (the Print command's request,
//    the report's header and table pages on the printer surface) against a plain QPrinter page
//    loop drawing the same cells with QPainter::drawText in the same font, rows and page breaks.
//    Both run in this process, turn about, after one warm-up each.
// The medians are printed with their ratio. Goals: the first Detail under 250 ms; the table's PDF
// under 1.3 times the plain PDF.
//
// The database lies in a temporary folder under $TMPDIR; TMPDIR=/dev/shm leaves the disk out.
#include "BenchSupport.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsInterval.h"
#include "platform/FlexGrid.h"
#include "ui/print/PrintRequest.h"
#include "ui/print/PrinterSurface.h"
#include "ui/print/frmPrint.h"
#include "ui/views/LogBrowseView.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kRuns = 9;
constexpr int kPrintRuns = 5;
constexpr int kSamples = clsInterval::kSamples;
constexpr int kEvents = clsInterval::kEvents;
const QSize kWindow(1000, 700);
const QRect kTable(10, 40, 980, 640);

// Samples a minute apart; an event every fourth sample, every other one in a sample's second and
// the rest seven seconds after it, on the four gases in turn.
int32_t StoreTrend() {
    clsInterval trend;
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(2);
    trend.setInstrument(instrument);
    const OleDate begin = DateSerial(2006, 4, 10) + TimeSerial(12, 30, 45);
    trend.SetDataAD(QStringLiteral("01AD") + OleDateToDateTime(begin).toString(QStringLiteral("yyMMddHHmmss")) +
                        QStringLiteral("0060    "),
                    false);
    trend.SetDataAC(QStringLiteral("01ACCH4  100  0.1H2S 30.0  0.1 O2 25.0 0.05CO   500    1"), false);
    for (int i = 0; i < kSamples; ++i)
        for (int16_t g = 0; g < 4; ++g)
            trend.AddValue(g, AddSeconds(begin, 60 * (i + 1)), 0.1f * float((i * 7 + g) % 1013));
    for (int e = 0; e < kEvents; ++e)
        trend.AddEvents(int16_t(e % 4), AddSeconds(begin, 60 * (4 * e + 1) + (e % 2 ? 7 : 0)), -102 - e % 12, begin);
    trend.Update();
    Database db = OpenLogDatabase(false);
    return db.query(QStringLiteral("SELECT MAX(SeqNo) AS N FROM Log_Head")).front().value(QStringLiteral("N")).toInt();
}

// Waits for a widget's first paint from now on.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    void waitForPaint() {
        painted_ = false;
        while (!painted_)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    bool painted_ = false;
};

// The Log Browse page in a window of its own, the stored trend selected.
struct BrowsePage {
    QWidget window;
    QGroupBox *page = nullptr;
    std::unique_ptr<LogBrowseView> view;
    PrintRequest printed;

    explicit BrowsePage(int32_t seqNo) {
        SelectedLogType = 1;
        SelectedSeqNo = seqNo;
        window.resize(kWindow);
        page = new QGroupBox(&window);
        page->setGeometry(QRect(QPoint(), kWindow));
        LogBrowseView::Host host;
        host.page = page;
        host.showPage = [this] { page->show(); };
        host.print = [this](const PrintRequest &request) { printed = request; };
        view = std::make_unique<LogBrowseView>(host);
        view->vfgBrowse()->setGeometry(kTable);
        window.show();
        QApplication::processEvents();
    }
};

// The program's side in a fresh process: the first Detail up to the table's first paint, in ms.
int ChildDetail(int32_t seqNo) {
    DefaultInstrument();  // the settings' gas table gives the trend's columns their units
    LoadMessage(5750);    // the start has read the messages
    BrowsePage browse(seqNo);
    PaintWatch watch(browse.view->vfgBrowse()->viewport());
    const double ms = bench::Milliseconds([&] {
        browse.view->cmdDetail_Click();
        watch.waitForPaint();
    });
    std::printf("%.3f\n", ms);
    return 0;
}

// The baseline in a fresh process: the rows of a tab-separated text file into a plain table.
int ChildPlainTable(const QString &tableFile) {
    QWidget window;
    window.resize(kWindow);
    auto *table = new QTableWidget(&window);
    table->setGeometry(kTable);
    window.show();
    QApplication::processEvents();
    PaintWatch watch(table->viewport());
    const double ms = bench::Milliseconds([&] {
        QFile file(tableFile);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the table's text");
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        table->setRowCount(int(lines.size()));
        table->setColumnCount(int(lines.front().count(u'\t')) + 1);
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList cells = lines[r].split(u'\t');
            for (int c = 0; c < cells.size(); ++c)
                table->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        watch.waitForPaint();
    });
    std::printf("%.3f\n", ms);
    return 0;
}

QStringList RunChild(const QString &home, const QStringList &arguments) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TQ35X_HOME"), home);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        throw std::runtime_error("the child process failed: " + child.readAllStandardError().toStdString());
    return QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
}

void WriteTableText(const GridSnapshot &grid, const QString &path) {
    QStringList lines;
    for (int r = 0; r < grid.rows; ++r) {
        QStringList cells;
        for (int c = 0; c < grid.cols; ++c)
            cells << grid.text(r, c);
        lines << cells.join(u'\t');
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
        throw std::runtime_error("cannot write the table's text");
}

void PreparePdf(QPrinter &printer, const QString &path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Portrait);
}

// The pages of a PDF file as Qt writes it: one "/Type /Page" object each.
int PdfPages(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = file.readAll();
    return int(pdf.count("/Type /Page\n"));
}

// The print form's table report of the request, as its Print command prints it to a PDF file.
double ProgramPdf(frmPrint &form, const PrintRequest &request, const QString &path) {
    return bench::Milliseconds([&] {
        QPrinter printer(QPrinter::HighResolution);
        PreparePdf(printer, path);
        const ReportLayout layout = form.PrepareReport(request);
        PrinterSurface surface(printer);
        form.PrintDocument(surface, request, layout);
    });
}

// The same cells drawn plainly: a title line and the column heads on each page, then the rows
// centred in the report's seven columns, a row 1.1 times the font's height, a new page past 95 %
// of the page's height.
double PlainPdf(const GridSnapshot &grid, const QString &path) {
    return bench::Milliseconds([&] {
        QPrinter printer(QPrinter::HighResolution);
        PreparePdf(printer, path);
        QPainter painter;
        if (!painter.begin(&printer))
            throw std::runtime_error("cannot start the plain PDF");
        QFont font(QStringLiteral("Arial"), 9);
        painter.setFont(font);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const QFontMetricsF metrics(font, &printer);
        const double row = 1.1 * metrics.height();
        const double fractions[] = {0, 0.05, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0};
        double y = 0;
        const auto printRow = [&](int r) {
            for (int c = 0; c < 6 && c < grid.cols; ++c) {
                const QString &text = grid.text(r, c);
                const double left = fractions[c] * page.width(), width = (fractions[c + 1] - fractions[c]) * page.width();
                painter.drawText(QPointF(left + (width - metrics.horizontalAdvance(text)) / 2, y + metrics.ascent()), text);
            }
            y += row;
        };
        const auto startPage = [&] {
            painter.drawText(QPointF(0, metrics.ascent()), QStringLiteral("Data Sample (Interval Trend)"));
            y = 0.1 * page.width();
            printRow(0);
        };
        startPage();
        for (int r = 1; r < grid.rows; ++r) {
            printRow(r);
            if (r < grid.rows - 1 && y > 0.95 * page.height()) {
                printer.newPage();
                startPage();
            }
        }
        painter.end();
    });
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
            return std::strcmp(argv[2], "detail") == 0 ? ChildDetail(std::atoi(argv[3]))
                                                       : ChildPlainTable(QString::fromLocal8Bit(argv[3]));

        QTemporaryDir home;
        qputenv("TQ35X_HOME", home.path().toLocal8Bit());
        DefaultInstrument();
        CreateLogDatabase(LogDatabasePath());
        const int32_t seqNo = StoreTrend();

        // The table as Detail fills it, and the Print command's request for it.
        BrowsePage browse(seqNo);
        browse.view->cmdDetail_Click();
        browse.view->cmdBrowse_Click(0);
        const GridSnapshot &grid = browse.printed.grid;
        const QString tableFile = home.filePath(QStringLiteral("table.txt"));
        WriteTableText(grid, tableFile);

        std::printf("The first Detail in a fresh process, to the table's first paint, against a plain QTableWidget\n"
                    "filled with the same %d rows of text; median of %d processes each, turn about (goal: under 250 ms):\n",
                    grid.rows, kRuns);
        const bench::Pair detail = bench::CompareTurnAbout(
            kRuns, [&] { return RunChild(home.path(), {QStringLiteral("detail"), QString::number(seqNo)}).value(0).toDouble(); },
            [&] { return RunChild(home.path(), {QStringLiteral("plain"), tableFile}).value(0).toDouble(); });
        bench::PrintPair("first Detail against the plain table", detail);

        std::printf("The table printed to PDF through the print form against a plain QPrinter page loop of the same\n"
                    "cells; median of %d runs each, turn about (goal: under 1.3 times the plain PDF):\n",
                    kPrintRuns);
        frmPrint form;
        const QString programFile = home.filePath(QStringLiteral("program.pdf"));
        const QString plainFile = home.filePath(QStringLiteral("plain.pdf"));
        ProgramPdf(form, browse.printed, programFile);
        PlainPdf(grid, plainFile);
        const bench::Pair pdf = bench::CompareTurnAbout(
            kPrintRuns, [&] { return ProgramPdf(form, browse.printed, programFile); },
            [&] { return PlainPdf(grid, plainFile); });
        bench::PrintPair("table report PDF against the plain PDF", pdf);
        std::printf("%-52s pages: program %d, plain %d\n", "", PdfPages(programFile), PdfPages(plainFile));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
