/*
 * Shows the connected instrument's temperature compensation terms and coefficients in a grid whose
 * two head rows and three head columns are written once by the constructor, with only column 7
 * open to editing. OpenCompensation reads the values into the shared instrument record, fills the
 * grid from that record and puts the frame in place. Set sends the six column-7 cells to the
 * instrument, while Exec and a click on a term's label run instrument commands. After each of
 * these the grid is filled again only when the link reports success. An edited coefficient must
 * pass IsCoefficientText before it is kept, and is then right-aligned to five characters.
 */
#include "ui/instrument/CompensationFrame.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/OperationGreying.h"
#include "ui/instrument/UploadResultBox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <vector>

namespace {

// BeforeEdit cancels an edit in any other column, so the measured terms in columns 3 to 6 stay
// read-only.
constexpr int kCoefficientColumn = 7;
// Both the validation limit and the padding of an edited cell use this width.
constexpr int kCoefficientWidth = 5;

// The terms by label index.
const char *const kTerms[10] = {"CA", "CD", "CL", "CV", "CY", "CC", "CF", "CM", "CW", "CX"};

// The fixed texts of rows 0 and 1 and of columns 0 to 2.
const char *const kHeadRows[2][8] = {
    {"Gas", "Case", "Case", "High Temprature", "High Temprature", "Low Temprature", "Low Temprature", "Coefficient"},
    {"Gas", "Type", "Type", "Square", "Temp.", "Square", "Temp.", "Coefficient"},
};
// Row r of the grid takes entry r - 2; for example, row 4 reads CH4(HC), Span, LEL.
const char *const kHeadColumns[6][3] = {
    {"CH4(HC)", "Zero", "LEL"}, {"CH4(HC)", "Zero", "VOL"}, {"CH4(HC)", "Span", "LEL"},
    {"CH4(HC)", "Span", "VOL"}, {"CO2", "Zero", "Zero"},    {"CO2", "Span", "Span"},
};

// Column 7 by row 2 to 7: span or zero, and the sensor.
struct Coefficient {
    bool asSpan;
    const char *sensor;
};
// Kept in the same order as kHeadColumns, so entry k labels and fills grid row 2 + k; for example,
// entry 2 is the LEL span coefficient shown in row 4.
const Coefficient kCoefficients[6] = {{false, "LEL"}, {false, "VOL"}, {true, "LEL"},
                                      {true, "VOL"},  {false, "CO2"}, {true, "CO2"}};

// The controls that talk to the instrument: the Temp. Compensation command, Set and Exec
// Coefficient and the terms.
std::vector<QWidget *> LinkCommands(const CompensationFrame::Controls &c) {
    // These controls are greyed together while a link operation runs; Return is not among them and
    // stays usable.
    std::vector<QWidget *> commands{c.place.cmdOption[3], c.cmdCoefficient[0], c.cmdCoefficient[1]};
    commands.insert(commands.end(), c.lblcompens.begin(), c.lblcompens.end());
    return commands;
}

// Pads on the left and keeps the last five characters: "1.5" becomes "  1.5".
QString RightAligned(const QString &text) { return (QString(kCoefficientWidth, u' ') + text).right(kCoefficientWidth); }

}  // namespace

CompensationFrame::CompensationFrame(Controls controls, uclHvif &link, clsInstrument &connected, Hooks hooks,
                                     QObject *parent)
    : QObject(parent), c_(controls), link_(link), connected_(connected), hooks_(std::move(hooks)),
      greying_(new OperationGreying(LinkCommands(c_), this)) {
    FlexGrid &grid = *c_.grid;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col) grid.setTextMatrix(row, col, QString::fromLatin1(kHeadRows[row][col]));
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col) grid.setTextMatrix(row + 2, col, QString::fromLatin1(kHeadColumns[row][col]));
    grid.setFixedRows(2);
    grid.setFixedCols(3);
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    // The labels lie over the term cells, so eventFilter turns a click on them into executing a
    // term.
    for (QWidget *label : c_.lblcompens) label->installEventFilter(this);
    connect(&grid, &FlexGrid::BeforeEdit, this, [](int, int col, bool &cancel) { cancel = col != kCoefficientColumn; });
    connect(&grid, &FlexGrid::ValidateEdit, this, &CompensationFrame::vfgCompens_ValidateEdit);
    connect(&grid, &FlexGrid::AfterEdit, this, &CompensationFrame::vfgCompens_AfterEdit);
    // The greying follows the link's running flag from here on, whichever page started the
    // operation.
    connect(&link_, &uclHvif::OperationRunningChanged, greying_, &OperationGreying::setRunning);
}

// Both the length and the emptiness checks use the trimmed text, so " 12.5 " counts as four
// characters, while "123456" fails whatever its value.
bool CompensationFrame::IsCoefficientText(const QString &text) {
    double value = 0;
    return text.trimmed().size() <= kCoefficientWidth && !text.trimmed().isEmpty() &&
           ParseInstrumentNumber(text.trimmed(), value);
}

void CompensationFrame::OpenCompensation() {
    // The read's result is not checked, and the grid shows whatever the record holds afterwards.
    link_.GetCompensation(&connected_);
    ShowCompensationGrid();
    c_.place.Open(c_.frame);
    if (hooks_.layOut) hooks_.layOut();
}

void CompensationFrame::ShowCompensationGrid() {
    FlexGrid &grid = *c_.grid;
    for (int col = 0; col < grid.Cols(); ++col) grid.setColAlignment(col, FlexGrid::AlignCenterCenter);
    grid.setMergeCells(FlexGrid::MergeFixedOnly);
    // With fixed-only merging, equal neighbours join only in these rows and columns: "Case" spans
    // columns 1 and 2 of row 0, "Zero" spans columns 1 and 2 of row 6, and "CH4(HC)" spans rows 2
    // to 5 of column 0.
    for (int row : {0, 1, 6, 7}) grid.setMergeRow(row, true);
    for (int col : {0, 1, 2, 7}) grid.setMergeCol(col, true);

    const clsInstrument &r = connected_;
    for (int block = 0; block < 2; ++block) {  // CA in columns 3 and 4, CC in 5 and 6
        const int col = 3 + 2 * block;
        for (int sensor = 0; sensor < 2; ++sensor) {  // row 2 LEL, row 3 VOL
            const bool asLEL = sensor == 0;
            // By the head texts in row 1, the true form goes under Square and the false form under
            // Temp.
            grid.setTextMatrix(2 + sensor, col, block == 0 ? r.CA(asLEL, true) : r.CC(asLEL, true));
            grid.setTextMatrix(2 + sensor, col + 1, block == 0 ? r.CA(asLEL, false) : r.CC(asLEL, false));
        }
    }
    using Term = QString (clsInstrument::*)(bool) const;
    // Row 4 + k holds pair k: its first member is shown under High Temprature (columns 3 and 4)
    // and its second under Low Temprature (columns 5 and 6); for example, row 4 shows CD and CF.
    const Term terms[4][2] = {{&clsInstrument::CD, &clsInstrument::CF},
                              {&clsInstrument::CL, &clsInstrument::CM},
                              {&clsInstrument::CV, &clsInstrument::CW},
                              {&clsInstrument::CY, &clsInstrument::CX}};
    // Each term is taken from the table before it is called: GCC's bounds check of a
    // member-function pointer called straight from an array reads an index it never set and
    // reports it out of bounds.
    for (int k = 0; k < 4; ++k)
        for (int block = 0; block < 2; ++block) {
            const Term term = terms[k][block];
            grid.setTextMatrix(4 + k, 3 + 2 * block, (r.*term)(true));
            grid.setTextMatrix(4 + k, 4 + 2 * block, (r.*term)(false));
        }
    for (int k = 0; k < 6; ++k)
        grid.setTextMatrix(2 + k, kCoefficientColumn,
                           r.CompensationCoefficient(kCoefficients[k].asSpan, QString::fromLatin1(kCoefficients[k].sensor)));
    grid.viewport()->update();
}

// The check runs on the text being typed, before the grid keeps it, so a cancelled edit leaves the
// old cell text.
void CompensationFrame::vfgCompens_ValidateEdit(int, int col, bool &cancel) {
    // A coefficient goes to the instrument as it stands: a number of at most five characters.
    if (col == kCoefficientColumn && !IsCoefficientText(c_.grid->EditText())) cancel = true;
}

void CompensationFrame::vfgCompens_AfterEdit(int row, int col) {
    c_.grid->setTextMatrix(row, col, RightAligned(c_.grid->TextMatrix(row, col)));
}

void CompensationFrame::cmdCoefficient_Click(int index) {
    // Only the two coefficient buttons exist; any other index returns before the question is
    // asked.
    if (index < 0 || index > 1) return;
    const QString question = index == 0 ? QStringLiteral("Do you Send Compensation Coefficient ?")
                                        : QStringLiteral("Execute & Get Compensation Coefficient ?");
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Coefficient")) != MsgResult::Yes) return;

    if (index == 0) {
        const FlexGrid &grid = *c_.grid;
        const auto cell = [&grid](int row) { return grid.TextMatrix(row, kCoefficientColumn); };
        // The arguments do not follow row order: zero LEL (row 2), span LEL (row 4), zero VOL (row
        // 3), span VOL (row 5), then CO2 zero and CO2 span.
        const bool done = link_.SetC1(&connected_, cell(2), cell(4), cell(3), cell(5), cell(6), cell(7));
        ShowUploadResult(done);
        // On failure the grid keeps the texts the user typed, so Set can be tried again without
        // entering them once more.
        if (done) ShowCompensationGrid();
        return;
    }
    // The instrument calculates, then the coefficients are read back: the read-back decides.
    const bool done = link_.ExecCompensation(QStringLiteral("CG")) &&
                      link_.ExecCompensation(QStringLiteral("C1"), QStringLiteral("R"));
    ShowUploadResult(done);
    if (done) ShowCompensationGrid();
}

void CompensationFrame::lblcompens_Click(int index) {
    if (index < 0 || index > 9) return;
    // The label index selects the command text: index 3 sends "CV".
    const bool done = link_.ExecCompensation(QString::fromLatin1(kTerms[index]));
    // Here the grid is filled before the result box appears, whereas the coefficient buttons show
    // the box first.
    if (done) ShowCompensationGrid();
    ShowUploadResult(done);
}

void CompensationFrame::cmdCompen_Click() {
    c_.place.Close(c_.frame);
    if (hooks_.layOut) hooks_.layOut();
}

bool CompensationFrame::eventFilter(QObject *watched, QEvent *event) {
    // Only a left-button release on an enabled label executes a term; a label greyed during an
    // operation lets the event through unchanged.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < int(c_.lblcompens.size()); ++i)
            if (watched == c_.lblcompens[i] && c_.lblcompens[i]->isEnabled()) {
                RunGuarded(link_, [this, i] { lblcompens_Click(i); });
                // Returning true consumes the release, so the label does nothing further with it.
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}
