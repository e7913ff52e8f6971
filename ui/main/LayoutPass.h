#pragma once
#include "ui/main/MainLayout.h"

// The working state of one layout pass: the current geometry of every control (moved ones read
// at their new place), the visibility, and the result being built. The page blocks use it.
class LayoutPass {
public:
    LayoutPass(const MainLayoutInput &input, MainLayout &result);

    TwipRect rect(const QString &name) const;
    double left(const QString &name) const { return rect(name).left; }
    double top(const QString &name) const { return rect(name).top; }
    double width(const QString &name) const { return rect(name).width; }
    double height(const QString &name) const { return rect(name).height; }
    double right(const QString &name) const { return rect(name).right(); }
    double bottom(const QString &name) const { return rect(name).bottom(); }

    void place(const QString &name, double left, double top, double width, double height);
    // Moves a control and keeps its size.
    void move(const QString &name, double left, double top);

    bool isVisible(const QString &name) const;
    void setVisible(const QString &name, bool visible);
    bool isChecked(const QString &name) const { return input_.checked.contains(name); }

    int columnCount(const QString &grid) const;
    // Sets a column's width rounded to a whole twip, half to even; the rounded width is returned.
    // A column the grid does not have is left alone.
    int setColumnWidth(const QString &grid, int column, double width);
    void redraw(const QString &grid) { result_.redraw.insert(grid); }

    const QString &language() const { return input_.language; }
    bool serviceMode() const { return input_.serviceMode; }
    bool settingsMode() const { return input_.settingsMode; }
    double compensRowHeight() const { return input_.compensRowHeight; }

private:
    const MainLayoutInput &input_;
    MainLayout &result_;
};

// The page blocks, each inside its page frame of width w and height h.
void LayOutDownloadPage(LayoutPass &pass, double w, double h);
void LayOutInstrumentPage(LayoutPass &pass, double w, double h);
void LayOutDataPage(LayoutPass &pass, double w, double h);
void LayOutLogBrowsePage(LayoutPass &pass, double w, double h);
void LayOutHistoryPage(LayoutPass &pass, double w, double h);
void LayOutOptionPage(LayoutPass &pass, double w, double h);
