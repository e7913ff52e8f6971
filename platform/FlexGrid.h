#pragma once
#include "platform/RgbValue.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTableWidget>
#include <QVector>
#include <cstdint>
#include <functional>

// The program's grid: a table of text cells with fixed (header) rows and columns, widths in
// twips, cell colours, alignment codes, merged cells, tick boxes and edit events that can
// refuse an entry. Rows and columns count from 0; the fixed rows and columns are the first
// ones and are part of the counts (one of each unless set). Qt's own headers are hidden: fixed cells are cells, drawn
// in the fixed colour, never edited and never made current by the user.
class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    // Alignment codes of cells and columns.
    enum Alignment {
        AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2,
        AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5,
        AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8,
        AlignGeneral = 9  // numbers right, other text left, vertically centred
    };
    // Merge modes. Equal neighbouring cells (not empty) join along rows marked by MergeRow
    // and down columns marked by MergeCol; a merge never crosses from fixed to scrolling cells.
    // The restricted modes 2 to 4 merge as the free mode.
    enum MergeMode { MergeNever = 0, MergeFree = 1, MergeRestrictRows = 2, MergeRestrictColumns = 3,
                     MergeRestrictAll = 4, MergeFixedOnly = 5 };
    enum CheckState { NoCheckbox = 0, Checked = 1, Unchecked = 2 };
    enum HighLightMode { HighlightNever = 0, HighlightAlways = 1, HighlightWithFocus = 2 };
    enum SelectionModeCode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2, SelectionListBox = 3 };
    enum EditableMode { EditNone = 0, EditKeyboard = 1, EditKeyboardMouse = 2 };
    // What the current-cell formats (CellBackColor, CellAlignment) apply to.
    enum FillStyleCode { FillSingle = 0, FillRepeat = 1 };
    enum Pointer { PointerDefault = 0, PointerHourglass = 11, PointerCustom = 99 };

    explicit FlexGrid(QWidget *parent = nullptr);
    using QTableWidget::edit;

    int Rows() const { return rowCount(); }
    void setRows(int rows);
    int Cols() const { return columnCount(); }
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int cols);
    bool isFixedCell(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The text of the current cell.
    QString Text() const;
    void setText(const QString &text);
    // Column heads as one text, "|" between columns: sets the column count and writes row 0.
    // A head may start with "<", "^" or ">" to align its column left, centred or right.
    QString FormatString() const { return formatString_; }
    void setFormatString(const QString &format);
    // Clears the text and formatting of every cell; counts, widths and flags stay.
    void Clear();

    // Widths and heights in twips. A width never set reads as the default width.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // The last column stretches over the width the others leave; its own width is its least.
    bool ExtendLastCol() const { return extendLastCol_; }
    void setExtendLastCol(bool extend);

    // Colours as RGB values. A cell back colour of 0 means the cell has none of its own.
    int32_t CellBackColor() const;  // the current cell
    void setCellBackColor(int32_t rgb);  // the current cell, or the selection (FillStyle)
    int32_t CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, int32_t rgb);
    int32_t BackColor() const;
    void setBackColor(int32_t rgb);
    int32_t BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(int32_t rgb);

    // Alignment codes. ColAlignment(-1) sets every column; it holds for the scrolling cells,
    // FixedAlignment for the fixed ones; a cell's own alignment overrides both.
    int ColAlignment(int col) const;
    void setColAlignment(int col, int code);
    int FixedAlignment(int col) const;
    void setFixedAlignment(int col, int code);
    int CellAlignment() const;  // the current cell
    void setCellAlignment(int code);  // the current cell, or the selection (FillStyle)
    int CellAlignment(int row, int col) const;  // the alignment in force
    void setCellAlignment(int row1, int col1, int row2, int col2, int code);

    int MergeCells() const { return mergeCells_; }
    void setMergeCells(int mode);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool merge);
    // The merged block holding a cell (the cell alone when it is not merged).
    QRect MergedRange(int row, int col);

    // Tick boxes: CheckState codes.
    int CellChecked(int row, int col) const;
    void setCellChecked(int row, int col, int state);

    // A value kept with a cell and never shown (an event's time behind its date text, a lock).
    QVariant CellData(int row, int col) const;
    void setCellData(int row, int col, const QVariant &value);

    // Current cell and the far corner of the selection.
    int Row() const { return currentRow(); }
    void setRow(int row);
    int Col() const { return currentColumn(); }
    void setCol(int col);
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style) { fillStyle_ = style; }
    int RowSel() const { return rowSel_; }
    void setRowSel(int row);
    int ColSel() const { return colSel_; }
    void setColSel(int col);
    // First scrolling row in view below the fixed rows, and the last row in view (also when
    // partly shown); the first scrolling column in view right of the fixed columns.
    int TopRow() const;
    void setTopRow(int row);
    int BottomRow() const;
    int LeftCol() const;
    void setLeftCol(int col);
    // The cell under the mouse at its last press or move; -1 outside the cells.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    int Editable() const { return editable_; }
    void setEditable(int mode);
    // Items of the drop-down editor, "|" between them; empty for a text editor. Set it in
    // BeforeEdit for the cell about to be edited.
    QString ComboList() const { return comboList_; }
    void setComboList(const QString &list) { comboList_ = list; }
    // The editor's text while a cell is edited (ValidateEdit may read and replace it).
    QString EditText() const;
    void setEditText(const QString &text);

    int HighLight() const { return highLight_; }
    void setHighLight(int mode);
    int SelectionMode() const { return selectionModeCode_; }
    void setSelectionMode(int mode);
    bool FocusRect() const { return focusRect_; }
    void setFocusRect(bool shown);
    // Pointer codes: 0 default, 11 hourglass, 99 the MouseIcon picture.
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap &icon);
    bool Redraw() const { return updatesEnabled(); }
    void setRedraw(bool redraw);
    // Merges the cells anew and repaints.
    void Refresh();

signals:
    // Edits: BeforeEdit before an editor opens, ValidateEdit before an entry (typed text or a
    // tick toggled by a click or the space bar) is taken, AfterEdit once it is. Setting cancel
    // refuses: no editor, or the editor stays open, or the tick stays.
    void BeforeEdit(int row, int col, bool &cancel);
    void ValidateEdit(int row, int col, bool &cancel);
    void AfterEdit(int row, int col);
    // A key typed into the text editor; setting keyAscii to 0 drops it.
    void KeyPressEdit(int row, int col, int &keyAscii);
    // Mouse events: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x and y
    // in twips from the grid's top left corner.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void RowColChange();
    void SelChange();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class FlexGridDelegate;
    QVariant cellValue(int row, int col, int role) const;
    void setCellValue(int row, int col, int role, const QVariant &value);
    void forSelectedRange(const std::function<void(int, int)> &apply);
    void toggleCheck(int row, int col);
    enum class MouseKind { Down, Move, Up };
    // Notes the cell under the mouse in the view it is over and raises the mouse event.
    void mouseEvent(MouseKind kind, const QTableView *view, const QMouseEvent *event);
    QList<QTableView *> frozenViews() const;  // none until the grid is first shown
    void makeFrozenViews();
    QTableView *makeFrozenView();
    void placeFrozenViews();
    void syncFrozenSizes();
    int fixedHeight() const;
    int fixedWidth() const;
    void layoutColumns();
    void mergesChanged();
    void applyMerges();
    void editorOpened(QWidget *editor) { editor_ = editor; }
    Qt::Alignment qtAlignment(int row, int col) const;

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    QVector<int> colTwips_;    // -1: default width
    QVector<int> rowTwips_;    // -1: default height
    QVector<int> colAlign_;
    QVector<int> fixedAlign_;
    QVector<bool> mergeRow_;
    QVector<bool> mergeCol_;
    int mergeCells_ = MergeNever;
    bool mergesDirty_ = false;
    bool extendLastCol_ = false;
    int32_t backColorFixed_ = 0;
    QString formatString_;
    int fillStyle_ = FillSingle;
    int rowSel_ = -1;
    int colSel_ = -1;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    int editable_ = EditNone;
    QString comboList_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editIndex_;
    bool validating_ = false;
    bool editRefused_ = false;
    bool editCommitted_ = false;
    int highLight_ = HighlightAlways;
    int selectionModeCode_ = SelectionFree;
    bool focusRect_ = true;
    int mousePointer_ = PointerDefault;
    QPixmap mouseIcon_;
    // The fixed rows, the fixed columns and their corner stay in view while the cells scroll:
    // three views of the same cells laid over the grid's own, made when the grid is first shown.
    QTableView *frozenTop_ = nullptr;
    QTableView *frozenLeft_ = nullptr;
    QTableView *frozenCorner_ = nullptr;
};
