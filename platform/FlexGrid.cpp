/*
 * Extends QTableWidget into a grid with fixed rows and columns, sizes in twips, and per-cell
 * alignment, colour, tick box and data kept as extra item roles. Three overlay QTableViews (top,
 * left, corner) share the grid's model and selection model and draw the fixed cells over the
 * viewport. placeFrozenViews builds them on first show and keeps their sizes, spans and scroll
 * positions in step. Cell merging marks spans dirty and applyMerges rebuilds them before painting.
 * An edit runs edit, BeforeEdit, the delegate's editor, commitData with ValidateEdit, then
 * closeEditor with AfterEdit; the validating_, editRefused_ and editCommitted_ flags carry state
 * between those overrides.
 */
#include "platform/FlexGrid.h"

#include "platform/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Cell values kept beside the text.
constexpr int BackColorRole = Qt::UserRole + 1;
// A cell's own alignment code; when unset the QVariant is invalid and CellAlignment falls back to
// the fixed or column alignment.
constexpr int AlignmentRole = Qt::UserRole + 2;
// A missing item or an unset value reads as 0 through toInt.
constexpr int CheckRole = Qt::UserRole + 3;
constexpr int CellDataRole = Qt::UserRole + 4;

// Width of a column whose width was never set, converted with TwipsToPixels.
constexpr int kDefaultColTwips = 960;

// The C form is tried first, then the system locale, so "1,5" counts as a number where the system
// uses a decimal comma.
bool IsNumberText(const QString &text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    if (!ok) QLocale::system().toDouble(text.trimmed(), &ok);
    return ok;
}

// Any code outside the nine fixed ones aligns by content, vertically centred: "12.5" goes right
// and "abc" left.
Qt::Alignment QtAlignmentOf(int code, const QString &text) {
    switch (code) {
    case FlexGrid::AlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::AlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::AlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::AlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::AlignCenterCenter: return Qt::AlignCenter;
    case FlexGrid::AlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::AlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::AlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::AlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: return (IsNumberText(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// Left 1, right 2, middle 4, added up: left and right held together give 3.
int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

// Shift 1, Ctrl 2, Alt 4: Shift and Alt together give 5.
int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

}  // namespace

// Draws cells the grid's way (fixed colour, own colours, alignment codes, tick boxes placed
// by the alignment, highlight rules) and makes the editors: a drop-down list when the grid
// has a ComboList, a line editor otherwise.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // The normal cell is painted first and the tick box drawn over it, so the text and background
    // stay underneath.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int check = index.data(CheckRole).toInt();
        if (check == FlexGrid::NoCheckbox) return;
        QStyleOptionViewItem box = option;
        initStyleOption(&box, index);
        const QStyle *style = grid_->style();
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, grid_);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, grid_);
        // The box takes the cell's display alignment inside the rect inset by 2 and 1 pixels, so a
        // right-aligned cell shows its tick at the right edge.
        box.rect = QStyle::alignedRect(Qt::LeftToRight, box.displayAlignment, QSize(w, h),
                                       option.rect.adjusted(2, 1, -2, -1));
        // Checked draws as on and any other non-zero state as off; focus is stripped so the box
        // never shows a focus frame.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus)) |
                    (check == FlexGrid::Checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, grid_);
    }

    // "A|B" gives a read-only list of A and B, and "|A|B" the same list with typing allowed. With
    // no list the cell gets a frameless line editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        QWidget *editor = nullptr;
        QString list = grid_->ComboList();
        if (!list.isEmpty()) {
            auto *combo = new QComboBox(parent);
            // A list starting with "|" also takes typed text.
            combo->setEditable(list.startsWith('|'));
            if (list.startsWith('|')) list.remove(0, 1);
            combo->addItems(list.split('|'));
            editor = combo;
        } else {
            auto *line = new QLineEdit(parent);
            line->setFrame(false);
            // Only the horizontal part of the cell's alignment is passed on, since a line editor
            // has a single line.
            line->setAlignment(grid_->qtAlignment(index.row(), index.column()) & Qt::AlignHorizontal_Mask);
            editor = line;
        }
        grid_->editorOpened(editor);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            const int found = combo->findText(text);
            // A text missing from a read-only list leaves the list on its first item.
            if (found >= 0) combo->setCurrentIndex(found);
            else if (combo->isEditable()) combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // The combo's current text is stored as edit text; its index is not kept.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(object)) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Backspace gives 8 and a key with no text gives 0, so arrow and function keys are not
            // reported. Otherwise the first character's code is used, e.g. 97 for "a".
            int ascii = key->key() == Qt::Key_Backspace ? 8 : (key->text().isEmpty() ? 0 : key->text().at(0).unicode());
            // Keys are reported only while editIndex_ marks an open edit.
            if (ascii >= 8 && grid_->editIndex_.isValid()) {
                emit grid_->KeyPressEdit(grid_->editIndex_.row(), grid_->editIndex_.column(), ascii);
                if (ascii == 0) return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row(), col = index.column();
        // An own colour of 0 counts as none, so the cell falls back to the fixed colour or the
        // default background.
        const int32_t own = index.data(BackColorRole).toInt();
        if (own != 0) option->backgroundBrush = ColorFromRgbValue(own);
        else if (grid_->isFixedCell(row, col)) option->backgroundBrush = ColorFromRgbValue(grid_->BackColorFixed());
        option->displayAlignment = grid_->qtAlignment(row, col);
        // Kept before the highlight rules so the cover-up below can tell a cell that lost its
        // selection.
        const bool selected = option->state & QStyle::State_Selected;
        // Fixed cells never show as selected, whatever the highlight mode.
        if (grid_->isFixedCell(row, col)) option->state &= ~QStyle::State_Selected;
        switch (grid_->HighLight()) {
        case FlexGrid::HighlightNever: option->state &= ~QStyle::State_Selected; break;
        // Marking the cell active draws the highlight in the active colour even while the grid
        // lacks focus.
        case FlexGrid::HighlightAlways: option->state |= QStyle::State_Active; break;
        default:
            if (!grid_->hasFocus()) option->state &= ~QStyle::State_Selected;
        }
        // The view has already painted a selected cell's row panel in the highlight colour: a
        // cell shown unselected covers it with its own background.
        if (selected && !(option->state & QStyle::State_Selected) && option->backgroundBrush.style() == Qt::NoBrush)
            option->backgroundBrush = option->palette.brush(QPalette::Base);
        // With FocusRect off no cell draws the focus frame.
        if (!grid_->FocusRect()) option->state &= ~QStyle::State_HasFocus;
    }

private:
    FlexGrid *grid_;
};

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column width comes from twips, and row height is the font height plus 4 pixels.
    horizontalHeader()->setDefaultSectionSize(TwipsToPixels(kDefaultColTwips));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setItemDelegate(new FlexGridDelegate(this));
    setWordWrap(false);
    // Pixel scrolling lets any row or column stop right at the edge of the fixed cells.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // The fixed colour starts as the palette's button colour, read by the delegate for fixed
    // cells.
    backColorFixed_ = RgbValueOf(palette().color(QPalette::Button));
    setEditable(EditNone);
    setSelectionMode(SelectionFree);
    viewport()->setMouseTracking(true);
    // Moving the current cell also resets the far corner to it, before RowColChange is emitted.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now) {
        rowSel_ = now.row();
        colSel_ = now.column();
        emit RowColChange();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        if (!chosen.isEmpty()) {
            // The far corner is the corner of the selected block opposite the current cell.
            int top = chosen.first().row(), bottom = top, left = chosen.first().column(), right = left;
            for (const QModelIndex &i : chosen) {
                top = std::min(top, i.row());
                bottom = std::max(bottom, i.row());
                left = std::min(left, i.column());
                right = std::max(right, i.column());
            }
            // With current cell (2,3) and a block of rows 2 to 5 and columns 1 to 3, rowSel_
            // becomes 5 and colSel_ becomes 1.
            rowSel_ = currentRow() == top ? bottom : top;
            colSel_ = currentColumn() == left ? right : left;
        }
        emit SelChange();
    });
    // Text changes can change runs of equal cells, so merges are redone, but only while merging is
    // on.
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (mergeCells_ != MergeNever) mergesChanged();
    });
}

// A cell with no item reads as an invalid QVariant, so getters see 0 or empty text.
QVariant FlexGrid::cellValue(int row, int col, int role) const {
    const QTableWidgetItem *it = item(row, col);
    return it ? it->data(role) : QVariant();
}

void FlexGrid::setCellValue(int row, int col, int role, const QVariant &value) {
    // Writes outside the grid are ignored, and no item is created for them.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    if (QTableWidgetItem *it = item(row, col)) {
        it->setData(role, value);
        return;
    }
    // A new cell goes in with its value: one change for the view, not two.
    auto *it = new QTableWidgetItem;
    it->setData(role, value);
    setItem(row, col, it);
}

void FlexGrid::setRows(int rows) {
    // A negative count becomes 0. New rows get height -1, meaning not set, and no row merging.
    setRowCount(std::max(0, rows));
    rowTwips_.resize(rowCount(), -1);
    mergeRow_.resize(rowCount(), false);
    mergesChanged();
    placeFrozenViews();
}

void FlexGrid::setCols(int cols) {
    setColumnCount(std::max(0, cols));
    // New columns get width -1 (default), general alignment and no column merging; layoutColumns
    // then applies the widths.
    colTwips_.resize(columnCount(), -1);
    colAlign_.resize(columnCount(), AlignGeneral);
    fixedAlign_.resize(columnCount(), AlignGeneral);
    mergeCol_.resize(columnCount(), false);
    layoutColumns();
    mergesChanged();
}

void FlexGrid::setFixedRows(int rows) {
    // Changing the fixed band moves the edge that no merge may cross and resizes the overlays.
    fixedRows_ = std::max(0, rows);
    mergesChanged();
    placeFrozenViews();
}

void FlexGrid::setFixedCols(int cols) {
    fixedCols_ = std::max(0, cols);
    mergesChanged();
    placeFrozenViews();
}

QString FlexGrid::TextMatrix(int row, int col) const { return cellValue(row, col, Qt::DisplayRole).toString(); }

void FlexGrid::setTextMatrix(int row, int col, const QString &text) { setCellValue(row, col, Qt::DisplayRole, text); }

QString FlexGrid::Text() const { return TextMatrix(Row(), Col()); }

void FlexGrid::setText(const QString &text) { setTextMatrix(Row(), Col(), text); }

void FlexGrid::setFormatString(const QString &format) {
    formatString_ = format;
    // Only the text before the first ';' is read, split on '|' into one header per column. For
    // example "<Name|>Qty" gives two columns: Name left-aligned and Qty right-aligned in row 0.
    const QStringList heads = format.section(';', 0, 0).split('|');
    setCols(int(heads.size()));
    // An empty grid gets at least one row, or as many as the fixed rows, so row 0 exists for the
    // headers.
    if (rowCount() == 0) setRows(std::max(1, fixedRows_));
    for (int c = 0; c < heads.size(); ++c) {
        const QString &head = heads[c];
        static const QString marks = "<^>";
        static const int codes[] = {AlignLeftCenter, AlignCenterCenter, AlignRightCenter};
        // A leading '<', '^' or '>' sets the column's alignment to left, centre or right and is
        // dropped from the shown text.
        const int mark = head.isEmpty() ? -1 : int(marks.indexOf(head.front()));
        if (mark >= 0) setColAlignment(c, codes[mark]);
        setTextMatrix(0, c, mark >= 0 ? head.mid(1) : head);
    }
}

void FlexGrid::Clear() {
    // Rows, columns and sizes stay; only cell items and spans go.
    clearContents();
    clearSpans();
    mergesChanged();
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= columnCount()) return 0;
    // A width of -1 means not set and reads as the default.
    return colTwips_[col] >= 0 ? colTwips_[col] : kDefaultColTwips;
}

void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= columnCount()) return;
    colTwips_[col] = std::max(0, twips);
    layoutColumns();
}

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    // With no twips set, the current pixel height is converted back to twips.
    return rowTwips_[row] >= 0 ? rowTwips_[row] : PixelsToTwips(rowHeight(row));
}

void FlexGrid::setRowHeight(int row, int twips) {
    if (row < 0 || row >= rowCount()) return;
    rowTwips_[row] = std::max(0, twips);
    QTableWidget::setRowHeight(row, TwipsToPixels(rowTwips_[row]));
    // The overlays have headers of their own, so each gets the same pixel height.
    for (QTableView *view : frozenViews()) view->setRowHeight(row, rowHeight(row));
    placeFrozenViews();
}

void FlexGrid::setExtendLastCol(bool extend) {
    extendLastCol_ = extend;
    layoutColumns();
}

void FlexGrid::layoutColumns() {
    const int cols = columnCount();
    int used = 0;
    for (int c = 0; c < cols; ++c) {
        int px = TwipsToPixels(ColWidth(c));
        // The last column is widened, never narrowed, to fill the viewport: with 300 pixels used
        // and a 500-pixel viewport, an 80-pixel last column becomes 200.
        if (extendLastCol_ && c == cols - 1) px = std::max(px, viewport()->width() - used);
        // Sections already at their size are left alone.
        if (horizontalHeader()->sectionSize(c) != px) horizontalHeader()->resizeSection(c, px);
        used += px;
    }
    placeFrozenViews();
}

void FlexGrid::showEvent(QShowEvent *event) {
    QTableWidget::showEvent(event);
    // The first show is when the overlays get built, since placeFrozenViews does nothing while the
    // grid is hidden.
    placeFrozenViews();
}

void FlexGrid::resizeEvent(QResizeEvent *event) {
    QTableWidget::resizeEvent(event);
    // An extended last column has to follow the new viewport width.
    layoutColumns();
}

int32_t FlexGrid::CellBackColor() const { return CellBackColor(Row(), Col()); }

void FlexGrid::setCellBackColor(int32_t rgb) {
    // Colours the current cell, or the block up to the far corner when FillStyle is FillRepeat.
    forSelectedRange([&](int r, int c) { setCellBackColor(r, c, rgb); });
}

int32_t FlexGrid::CellBackColor(int row, int col) const { return cellValue(row, col, BackColorRole).toInt(); }

void FlexGrid::setCellBackColor(int row, int col, int32_t rgb) { setCellValue(row, col, BackColorRole, rgb); }

int32_t FlexGrid::BackColor() const { return RgbValueOf(palette().color(QPalette::Base)); }

void FlexGrid::setBackColor(int32_t rgb) {
    QPalette p = palette();
    p.setColor(QPalette::Base, ColorFromRgbValue(rgb));
    setPalette(p);
}

void FlexGrid::setBackColorFixed(int32_t rgb) {
    // Only stored and repainted; the delegate reads it when drawing fixed cells.
    backColorFixed_ = rgb;
    viewport()->update();
}

int FlexGrid::ColAlignment(int col) const {
    return col >= 0 && col < colAlign_.size() ? colAlign_[col] : AlignGeneral;
}

void FlexGrid::setColAlignment(int col, int code) {
    // Column -1 sets every column; any other value outside the columns changes nothing.
    for (int c = 0; c < colAlign_.size(); ++c)
        if (col == -1 || c == col) colAlign_[c] = code;
    viewport()->update();
}

int FlexGrid::FixedAlignment(int col) const {
    return col >= 0 && col < fixedAlign_.size() ? fixedAlign_[col] : AlignGeneral;
}

void FlexGrid::setFixedAlignment(int col, int code) {
    for (int c = 0; c < fixedAlign_.size(); ++c)
        if (col == -1 || c == col) fixedAlign_[c] = code;
    viewport()->update();
}

int FlexGrid::CellAlignment() const { return CellAlignment(Row(), Col()); }

void FlexGrid::setCellAlignment(int code) {
    forSelectedRange([&](int r, int c) { setCellValue(r, c, AlignmentRole, code); });
}

int FlexGrid::CellAlignment(int row, int col) const {
    const QVariant own = cellValue(row, col, AlignmentRole);
    if (own.isValid()) return own.toInt();
    // Precedence is the cell's own code, then the fixed alignment for a fixed cell, then the
    // column alignment.
    return isFixedCell(row, col) ? FixedAlignment(col) : ColAlignment(col);
}

void FlexGrid::setCellAlignment(int row1, int col1, int row2, int col2, int code) {
    // The two corners may be given in either order.
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c) setCellValue(r, c, AlignmentRole, code);
}

Qt::Alignment FlexGrid::qtAlignment(int row, int col) const {
    return QtAlignmentOf(CellAlignment(row, col), TextMatrix(row, col));
}

void FlexGrid::forSelectedRange(const std::function<void(int, int)> &apply) {
    const int row = Row(), col = Col();
    // With no current cell nothing is applied.
    if (row < 0 || col < 0) return;
    const bool repeat = fillStyle_ == FillRepeat;
    const int rowSel = repeat && rowSel_ >= 0 ? rowSel_ : row, colSel = repeat && colSel_ >= 0 ? colSel_ : col;
    // With current cell (2,1) and far corner (4,3), FillRepeat applies to 9 cells; without
    // FillRepeat only (2,1).
    for (int r = std::min(row, rowSel); r <= std::max(row, rowSel); ++r)
        for (int c = std::min(col, colSel); c <= std::max(col, colSel); ++c) apply(r, c);
}

void FlexGrid::setMergeCells(int mode) {
    mergeCells_ = mode;
    mergesChanged();
}

bool FlexGrid::MergeRow(int row) const { return row >= 0 && row < mergeRow_.size() && mergeRow_[row]; }

void FlexGrid::setMergeRow(int row, bool merge) {
    if (row < 0 || row >= mergeRow_.size()) return;
    mergeRow_[row] = merge;
    mergesChanged();
}

bool FlexGrid::MergeCol(int col) const { return col >= 0 && col < mergeCol_.size() && mergeCol_[col]; }

void FlexGrid::setMergeCol(int col, bool merge) {
    if (col < 0 || col >= mergeCol_.size()) return;
    mergeCol_[col] = merge;
    mergesChanged();
}

QRect FlexGrid::MergedRange(int row, int col) {
    // Spans may be stale until rebuilt, so they are applied before being read. The rect's x is the
    // column and its width the columns spanned, never below 1.
    applyMerges();
    return QRect(col, row, std::max(1, columnSpan(row, col)), std::max(1, rowSpan(row, col)));
}

void FlexGrid::mergesChanged() {
    // The spans are only rebuilt on the next paint, MergedRange or Refresh, so several changes
    // cost one rebuild.
    mergesDirty_ = true;
    viewport()->update();
}

void FlexGrid::paintEvent(QPaintEvent *event) {
    applyMerges();
    QTableWidget::paintEvent(event);
}

// Merging works in two passes: equal neighbours of a marked row join into runs, then runs of
// the same extent and text stacked in neighbouring rows join when every column they cover is
// marked. Empty cells never merge, and no run crosses the edge of the fixed cells.
void FlexGrid::applyMerges() {
    if (!mergesDirty_) return;
    mergesDirty_ = false;
    // Old spans go first, so turning merging off or changing a cell removes them.
    clearSpans();
    const QList<QTableView *> frozen = frozenViews();
    for (QTableView *view : frozen) view->clearSpans();
    // The overlays keep spans of their own, so every span is mirrored onto them.
    auto setSpan = [this, &frozen](int row, int col, int rows, int cols) {
        QTableWidget::setSpan(row, col, rows, cols);
        for (QTableView *view : frozen) view->setSpan(row, col, rows, cols);
    };
    if (mergeCells_ == MergeNever) return;
    const int rows = rowCount(), cols = columnCount();
    const bool fixedOnly = mergeCells_ == MergeFixedOnly;
    const bool anyCol = std::find(mergeCol_.begin(), mergeCol_.end(), true) != mergeCol_.end();
    // With MergeFixedOnly only fixed cells take part.
    auto mergeable = [&](int r, int c) { return !fixedOnly || isFixedCell(r, c); };
    // Two cells join only on the same side of the fixed band: with one fixed column, columns 0 and
    // 1 never join.
    auto sameSide = [&](int r1, int c1, int r2, int c2) {
        return (r1 < fixedRows_) == (r2 < fixedRows_) && (c1 < fixedCols_) == (c2 < fixedCols_);
    };
    struct Run { int col, width; };
    // Each column falls into exactly one run, and a cell that cannot merge is a run of width 1. A
    // marked row "A A B" gives runs at column 0 width 2 and column 2 width 1.
    auto runsOf = [&](int r) {
        QVector<Run> runs;
        for (int c = 0; c < cols;) {
            int width = 1;
            const QString text = TextMatrix(r, c);
            if (MergeRow(r) && mergeable(r, c) && !text.isEmpty())
                while (c + width < cols && mergeable(r, c + width) && sameSide(r, c, r, c + width) &&
                       TextMatrix(r, c + width) == text)
                    ++width;
            runs.append({c, width});
            c += width;
        }
        return runs;
    };
    auto columnsMarked = [&](const Run &run) {
        for (int c = run.col; c < run.col + run.width; ++c)
            if (!MergeCol(c)) return false;
        return true;
    };
    // With no column marked only the row runs become spans.
    if (!anyCol) {
        for (int r = 0; r < rows; ++r)
            if (MergeRow(r))
                for (const Run &run : runsOf(r))
                    if (run.width > 1) setSpan(r, run.col, 1, run.width);
        return;
    }
    QVector<QVector<Run>> runs(rows);
    for (int r = 0; r < rows; ++r) runs[r] = runsOf(r);
    QVector<QVector<bool>> taken(rows, QVector<bool>(cols, false));
    for (int r = 0; r < rows; ++r) {
        for (const Run &run : runs[r]) {
            // Cells already absorbed by a run above are skipped.
            if (taken[r][run.col]) continue;
            const QString text = TextMatrix(r, run.col);
            int height = 1;
            // A run grows downward only when every column it covers is marked for merging.
            if (!text.isEmpty() && mergeable(r, run.col) && columnsMarked(run)) {
                while (r + height < rows) {
                    const int below = r + height;
                    const auto &next = runs[below];
                    // The row below must have a run with the same start and width: "A A" above "A
                    // A A" does not join.
                    const bool same = std::any_of(next.begin(), next.end(), [&](const Run &n) {
                        return n.col == run.col && n.width == run.width;
                    });
                    if (!same || !mergeable(below, run.col) || !sameSide(r, run.col, below, run.col) ||
                        TextMatrix(below, run.col) != text)
                        break;
                    // Only the start column is marked, since runs are found by their start column.
                    taken[below][run.col] = true;
                    ++height;
                }
            }
            // Two stacked "A A" runs in marked columns give one span two rows high and two columns
            // wide.
            if (height > 1 || run.width > 1) setSpan(r, run.col, height, run.width);
        }
    }
}

int FlexGrid::CellChecked(int row, int col) const { return cellValue(row, col, CheckRole).toInt(); }

void FlexGrid::setCellChecked(int row, int col, int state) { setCellValue(row, col, CheckRole, state); }

QVariant FlexGrid::CellData(int row, int col) const { return cellValue(row, col, CellDataRole); }

void FlexGrid::setCellData(int row, int col, const QVariant &value) { setCellValue(row, col, CellDataRole, value); }

void FlexGrid::setRow(int row) {
    // With no current column the first column after the fixed ones is used, but no further than
    // the last column.
    const int col = Col() >= 0 ? Col() : std::min(fixedCols_, columnCount() - 1);
    setCurrentCell(row, col);
    rowSel_ = row;
}

void FlexGrid::setCol(int col) {
    const int row = Row() >= 0 ? Row() : std::min(fixedRows_, rowCount() - 1);
    setCurrentCell(row, col);
    colSel_ = col;
}

void FlexGrid::setRowSel(int row) {
    rowSel_ = row;
    if (Row() < 0 || row < 0 || row >= rowCount()) return;
    // The block runs from the current cell to the new row, across to the far column or the current
    // column when none is set.
    const int col = std::max(0, Col()), colSel = colSel_ < 0 ? col : colSel_;
    const QItemSelection range(model()->index(std::min(Row(), row), std::min(col, colSel)),
                               model()->index(std::max(Row(), row), std::max(col, colSel)));
    // In row-selection mode whole rows are selected.
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect | (selectionBehavior() == SelectRows
                                                                                ? QItemSelectionModel::Rows
                                                                                : QItemSelectionModel::NoUpdate));
    // Set again because select() fires selectionChanged, whose handler recomputes rowSel_ from the
    // block.
    rowSel_ = row;
}

void FlexGrid::setColSel(int col) {
    colSel_ = col;
    if (Col() < 0 || col < 0 || col >= columnCount()) return;
    const int row = std::max(0, Row()), rowSel = rowSel_ < 0 ? row : rowSel_;
    const QItemSelection range(model()->index(std::min(row, rowSel), std::min(Col(), col)),
                               model()->index(std::max(row, rowSel), std::max(Col(), col)));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    // Set again because the selection handler recomputes colSel_ from the block.
    colSel_ = col;
}

// Pixel height of the fixed rows that exist, i.e. the band the top overlay covers.
int FlexGrid::fixedHeight() const {
    int height = 0;
    for (int r = 0; r < std::min(fixedRows_, rowCount()); ++r) height += rowHeight(r);
    return height;
}

int FlexGrid::fixedWidth() const {
    int width = 0;
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) width += columnWidth(c);
    return width;
}

int FlexGrid::TopRow() const {
    // When all rows are fixed there is no scrollable row, and the last row is returned.
    if (rowCount() <= fixedRows_) return std::max(0, rowCount() - 1);
    // The row under the bottom edge of the fixed band. If the fixed band is 20 pixels and that row
    // spans 15 to 35, it is partly hidden and the next row counts as the top.
    int top = rowAt(fixedHeight());
    if (top < 0) return rowCount() - 1;
    if (rowViewportPosition(top) < fixedHeight() && top + 1 < rowCount()) ++top;  // partly under the fixed rows
    return std::max(top, fixedRows_);
}

void FlexGrid::setTopRow(int row) {
    if (rowCount() == 0) return;
    row = std::clamp(row, 0, rowCount() - 1);
    updateGeometries();  // the scroll range may not yet cover rows just added
    // Scrolls so the row starts right below the fixed band: a row at 400 pixels under a 40-pixel
    // band gives a scroll value of 360.
    verticalScrollBar()->setValue(std::max(0, verticalHeader()->sectionPosition(row) - fixedHeight()));
}

int FlexGrid::BottomRow() const {
    const int bottom = rowAt(viewport()->height() - 1);
    // When the rows end above the bottom edge, rowAt finds none and the last row is returned.
    return bottom < 0 ? rowCount() - 1 : bottom;
}

int FlexGrid::LeftCol() const {
    if (columnCount() <= fixedCols_) return std::max(0, columnCount() - 1);
    // The same rule as TopRow, along the columns.
    int left = columnAt(fixedWidth());
    if (left < 0) return columnCount() - 1;
    if (columnViewportPosition(left) < fixedWidth() && left + 1 < columnCount()) ++left;
    return std::max(left, fixedCols_);
}

void FlexGrid::setLeftCol(int col) {
    if (columnCount() == 0) return;
    col = std::clamp(col, 0, columnCount() - 1);
    updateGeometries();
    // Scrolls so the column starts right after the fixed band of columns.
    horizontalScrollBar()->setValue(std::max(0, horizontalHeader()->sectionPosition(col) - fixedWidth()));
}

void FlexGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid()) return;
    // A cell scrolled to must not end up under the fixed rows or columns.
    if (index.row() >= fixedRows_ && rowViewportPosition(index.row()) < fixedHeight()) setTopRow(index.row());
    if (index.column() >= fixedCols_ && columnViewportPosition(index.column()) < fixedWidth())
        setLeftCol(index.column());
}

QList<QTableView *> FlexGrid::frozenViews() const {
    // Empty until the overlays are built. All three are made together, so one pointer tells for
    // all.
    if (!frozenTop_) return {};
    return {frozenTop_, frozenLeft_, frozenCorner_};
}

// A grid's fixed cells are drawn by its own view until it is first shown: a grid on a page that
// is never opened (most of a window's pages at the start) never builds the three views.
void FlexGrid::makeFrozenViews() {
    frozenLeft_ = makeFrozenView();
    frozenTop_ = makeFrozenView();
    frozenCorner_ = makeFrozenView();
    // The top overlay follows only horizontal scrolling and the left one only vertical; the corner
    // never scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozenTop_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenLeft_->verticalScrollBar(), &QScrollBar::setValue);
    // What was set on the grid before: row heights, merged cells and the mouse pointer.
    for (QTableView *view : frozenViews())
        for (int row = 0; row < rowCount(); ++row)
            if (view->rowHeight(row) != rowHeight(row)) view->setRowHeight(row, rowHeight(row));
    // Marks the spans for rebuilding, so the next applyMerges mirrors them onto the new views.
    mergesChanged();
    if (mousePointer_ != PointerDefault) setMousePointer(mousePointer_);
}

QTableView *FlexGrid::makeFrozenView() {
    auto *view = new QTableView(this);
    // Sharing the model and selection model lets the overlays show the same text, current cell and
    // selection.
    view->setModel(model());
    view->setSelectionModel(selectionModel());
    // Each overlay gets a delegate of its own, which still reads colours and alignment from the
    // grid.
    view->setItemDelegate(new FlexGridDelegate(this));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    view->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(ScrollPerPixel);
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setEditTriggers(NoEditTriggers);
    // The view shares the grid's current cell but never scrolls to it itself: the grid's own
    // scrolling moves it along one axis only.
    view->setAutoScroll(false);
    view->setSelectionMode(NoSelection);
    view->setWordWrap(false);
    view->viewport()->setMouseTracking(true);
    // The grid filters the overlays' mouse and wheel events in eventFilter.
    view->viewport()->installEventFilter(this);
    view->hide();
    return view;
}

void FlexGrid::syncFrozenSizes() {
    for (QTableView *view : frozenViews()) {
        // Column widths are copied here; row heights are copied in setRowHeight and
        // makeFrozenViews.
        for (int c = 0; c < columnCount(); ++c)
            if (view->columnWidth(c) != columnWidth(c)) view->setColumnWidth(c, columnWidth(c));
        view->setShowGrid(showGrid());
    }
}

void FlexGrid::placeFrozenViews() {
    // Does nothing until the grid is first shown, then builds the overlays once.
    if (!frozenTop_) {
        if (!isVisible()) return;
        makeFrozenViews();
    }
    syncFrozenSizes();
    const QRect area = viewport()->geometry();
    // The bands are clamped to the viewport, so fixed cells larger than the grid never spill out.
    const int height = std::min(fixedHeight(), area.height());
    const int width = std::min(fixedWidth(), area.width());
    // An overlay shows only when there are fixed rows or columns and the grid has cells.
    const bool rows = fixedRows_ > 0 && rowCount() > 0 && columnCount() > 0;
    const bool cols = fixedCols_ > 0 && rowCount() > 0 && columnCount() > 0;
    frozenTop_->setGeometry(area.x(), area.y(), area.width(), height);
    frozenLeft_->setGeometry(area.x(), area.y(), width, area.height());
    frozenCorner_->setGeometry(area.x(), area.y(), width, height);
    frozenTop_->setVisible(rows);
    frozenLeft_->setVisible(cols);
    frozenCorner_->setVisible(rows && cols);
    // The scroll links only pass on later changes, so the present positions are copied here.
    frozenTop_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    frozenLeft_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // Raised in this order, so the corner lies above both bands.
    frozenLeft_->raise();
    frozenTop_->raise();
    frozenCorner_->raise();
}

void FlexGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    // Every relayout of the scroll bars re-places the overlays over the new viewport.
    placeFrozenViews();
}

bool FlexGrid::eventFilter(QObject *watched, QEvent *event) {
    QTableView *view = nullptr;
    // Events of any widget other than an overlay viewport go to the base filter.
    for (QTableView *frozen : {frozenTop_, frozenLeft_, frozenCorner_})
        if (frozen && watched == frozen->viewport()) view = frozen;
    if (!view) return QTableWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mouseEvent(MouseKind::Down, view, static_cast<QMouseEvent *>(event));
        return true;  // fixed cells are never made current by the mouse
    case QEvent::MouseMove:
        mouseEvent(MouseKind::Move, view, static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseEvent(MouseKind::Up, view, static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        // Double clicks on fixed cells are dropped, so they never open an editor.
        return true;
    case QEvent::Wheel:
        // Wheel turns over the fixed band scroll the grid.
        QApplication::sendEvent(viewport(), event);
        return true;
    default:
        return QTableWidget::eventFilter(watched, event);
    }
}

void FlexGrid::setEditable(int mode) {
    editable_ = mode;
    EditTriggers triggers = NoEditTriggers;
    // Relies on the mode codes rising: keyboard modes add key triggers, and keyboard-and-mouse
    // also adds double click.
    if (mode >= EditKeyboard) triggers |= AnyKeyPressed | EditKeyPressed;
    if (mode >= EditKeyboardMouse) triggers |= DoubleClicked;
    setEditTriggers(triggers);
}

QString FlexGrid::EditText() const {
    // With no editor open this is the current cell's text.
    if (auto *line = qobject_cast<QLineEdit *>(editor_.data())) return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(editor_.data())) return combo->currentText();
    return Text();
}

void FlexGrid::setEditText(const QString &text) {
    if (auto *line = qobject_cast<QLineEdit *>(editor_.data())) {
        line->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor_.data())) {
        // The same rules as FlexGridDelegate::setEditorData.
        const int found = combo->findText(text);
        if (found >= 0) combo->setCurrentIndex(found);
        else if (combo->isEditable()) combo->setEditText(text);
    }
}

void FlexGrid::setHighLight(int mode) {
    highLight_ = mode;
    viewport()->update();
}

void FlexGrid::setSelectionMode(int mode) {
    selectionModeCode_ = mode;
    // By row and by column select one whole row or column; list box selects whole rows with Ctrl
    // and Shift; any other code selects one contiguous block of cells.
    switch (mode) {
    case SelectionByRow:
        setSelectionBehavior(SelectRows);
        QTableWidget::setSelectionMode(SingleSelection);
        break;
    case SelectionByColumn:
        setSelectionBehavior(SelectColumns);
        QTableWidget::setSelectionMode(SingleSelection);
        break;
    case SelectionListBox:
        setSelectionBehavior(SelectRows);
        QTableWidget::setSelectionMode(ExtendedSelection);
        break;
    default:
        setSelectionBehavior(SelectItems);
        QTableWidget::setSelectionMode(ContiguousSelection);
    }
}

void FlexGrid::setFocusRect(bool shown) {
    focusRect_ = shown;
    viewport()->update();
}

void FlexGrid::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    QCursor cursor(Qt::ArrowCursor);
    // A custom pointer with no icon falls back to the arrow.
    if (pointer == PointerHourglass) cursor = QCursor(Qt::WaitCursor);
    else if (pointer == PointerCustom && !mouseIcon_.isNull()) cursor = QCursor(mouseIcon_);
    QList<QAbstractItemView *> views{this};
    for (QTableView *view : frozenViews()) views.append(view);
    for (QAbstractItemView *view : views) {
        // The default pointer clears the viewports' own cursors, on the grid and on each overlay.
        if (pointer == PointerDefault) view->viewport()->unsetCursor();
        else view->viewport()->setCursor(cursor);
    }
}

void FlexGrid::setMouseIcon(const QPixmap &icon) {
    mouseIcon_ = icon;
    // The new icon takes effect at once only while the custom pointer is chosen.
    if (mousePointer_ == PointerCustom) setMousePointer(PointerCustom);
}

void FlexGrid::setRedraw(bool redraw) {
    // Turning redraw back on applies pending merges and repaints.
    setUpdatesEnabled(redraw);
    if (redraw) Refresh();
}

void FlexGrid::Refresh() {
    applyMerges();
    viewport()->update();
}

bool FlexGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // Fixed cells, a read-only grid and any edit asked for while ValidateEdit runs are refused.
    if (!index.isValid() || isFixedCell(index.row(), index.column()) || editable_ == EditNone || validating_)
        return false;
    const int row = index.row(), col = index.column();
    if (CellChecked(row, col) != NoCheckbox && event) {
        // A left-button release inside the cell, or Space, flips a tick box instead of opening an
        // editor.
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                           visualRect(index).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (click || space) {
            toggleCheck(row, col);
            return true;
        }
        // A double click on a tick box is swallowed, so it opens no editor.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
    }
    const bool opensEditor = trigger == AllEditTriggers || (editTriggers() & trigger);
    // Triggers that open no editor, such as a current-cell change, and calls during an open edit
    // go straight to the base class without BeforeEdit.
    if (!opensEditor || state() == EditingState) return QTableWidget::edit(index, trigger, event);
    bool cancel = false;
    // A handler cancels the edit by setting cancel through the reference.
    emit BeforeEdit(row, col, cancel);
    if (cancel) return false;
    // Set before the editor opens, so key presses in it can already be reported; cleared again if
    // none opened.
    editIndex_ = index;
    const bool opened = QTableWidget::edit(index, trigger, event);
    if (!opened) editIndex_ = QPersistentModelIndex();
    return opened;
}

void FlexGrid::toggleCheck(int row, int col) {
    bool cancel = false;
    setCurrentCell(row, col);
    // validating_ refuses edits started from inside the ValidateEdit handler.
    validating_ = true;
    emit ValidateEdit(row, col, cancel);
    validating_ = false;
    if (cancel) return;
    // Checked becomes unchecked, and any other state becomes checked.
    setCellChecked(row, col, CellChecked(row, col) == Checked ? Unchecked : Checked);
    emit AfterEdit(row, col);
}

void FlexGrid::commitData(QWidget *editor) {
    // An editor other than the tracked one commits straight away; a commit asked for during
    // validation is dropped.
    if (editor != editor_ || validating_) {
        if (editor != editor_) QTableWidget::commitData(editor);
        return;
    }
    bool cancel = false;
    validating_ = true;
    emit ValidateEdit(editIndex_.row(), editIndex_.column(), cancel);
    validating_ = false;
    if (cancel) {
        // The refusal is left for closeEditor, so the editor stays open with the rejected text.
        editRefused_ = true;
        return;
    }
    editCommitted_ = true;
    QTableWidget::commitData(editor);
}

void FlexGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    // A refused entry, or a close asked for during validation, keeps the editor; focus goes back
    // to it only after validation has ended.
    if (editor == editor_ && (validating_ || editRefused_)) {
        // A refused entry keeps its editor open.
        editRefused_ = false;
        if (!validating_) editor->setFocus();
        return;
    }
    // The edited cell and outcome are read before the tracking is cleared, so the base close
    // cannot see stale state.
    const bool committed = editor == editor_ && editCommitted_;
    const int row = editIndex_.row(), col = editIndex_.column();
    if (editor == editor_) {
        editCommitted_ = false;
        editIndex_ = QPersistentModelIndex();
        editor_ = nullptr;
    }
    QTableWidget::closeEditor(editor, hint);
    if (committed && row >= 0) emit AfterEdit(row, col);  // not when the handler removed the row
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    // When every row or column is fixed the base move is kept as it is.
    if (!next.isValid() || rowCount() <= fixedRows_ || columnCount() <= fixedCols_) return next;
    // Keyboard moves never land on a fixed cell: with one fixed row, Up from row 1 stays on row 1.
    return model()->index(std::max(next.row(), fixedRows_), std::max(next.column(), fixedCols_));
}

void FlexGrid::mouseEvent(MouseKind kind, const QTableView *view, const QMouseEvent *event) {
    // The frozen views lie at the viewport's origin, so their points are the viewport's.
    const QPointF at = event->position();
    // Row and column are -1 when the point is past the last cell.
    mouseRow_ = view->rowAt(int(at.y()));
    mouseCol_ = view->columnAt(int(at.x()));
    const int shift = ShiftCode(event->modifiers());
    // Pixels are converted to twips by scaling with the twips of one pixel.
    const float x = float(PixelsToTwips(1) * at.x()), y = float(PixelsToTwips(1) * at.y());
    switch (kind) {
    // Down and Up report the button that changed; Move reports every button held.
    case MouseKind::Down: emit MouseDown(ButtonCode(event->button()), shift, x, y); break;
    case MouseKind::Move: emit MouseMove(ButtonCode(event->buttons()), shift, x, y); break;
    case MouseKind::Up: emit MouseUp(ButtonCode(event->button()), shift, x, y); break;
    }
}

void FlexGrid::mousePressEvent(QMouseEvent *event) {
    mouseEvent(MouseKind::Down, this, event);
    // Fixed cells are never made current by the mouse.
    if (mouseRow_ >= 0 && mouseCol_ >= 0 && isFixedCell(mouseRow_, mouseCol_)) return;
    QTableWidget::mousePressEvent(event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent *event) {
    mouseEvent(MouseKind::Move, this, event);
    QTableWidget::mouseMoveEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event) {
    mouseEvent(MouseKind::Up, this, event);
    QTableWidget::mouseReleaseEvent(event);
}

#include "moc_FlexGrid.cpp"
