#pragma once
// The layout of the browse view's controls inside their frame, in twips, shared by the Log
// Browse page and the trend-search window: the option row at the top, the summary, the table
// and the graph on the table's place, two rows of boxes under the graph and the commands at
// the top right. Controls are named by their objectName ("cmdBrowse(4)"); positions and sizes
// keep fractions of a twip, column widths are whole twips (half to even).
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <vector>

// vfgBrowse by its column count: columns 0, 1, 2 ... get these fractions and the last column
// keeps its width, except on the page with ten columns, where all are set. The trend-search
// window has rules of its own for eight and ten columns.
std::vector<double> BrowseColumnFractions(int columns, bool searchWindow);
// vfgSummary: column 0 0.29, each further column but the last 0.71 / 4.
std::vector<double> SummaryColumnFractions(int columns);
// Column widths (column -> whole twips) of these fractions of a grid's width.
std::map<int, int> ColumnWidths(const std::vector<double> &fractions, double width);

struct BrowseViewLayoutInput {
    double width = 0;   // the frame's inside
    double height = 0;
    bool graphView = false;       // the Graph option is selected
    bool summaryVisible = false;  // vfgSummary is shown
    bool searchWindow = false;    // the trend-search window's column rules
    // The sizes of the controls the layout moves without sizing them (the option buttons,
    // chkEvent, the boxes, lblTitle(1), cmbBrowse); a control missing here counts as 0 x 0.
    std::map<QString, QSizeF> sizes;
    int tableColumns = 0;
    int summaryColumns = 0;
};

struct BrowseViewLayout {
    std::map<QString, QRectF> places;
    // In the table view the boxes are hidden; in the graph view their visibility is left to
    // the graph. The zoom label and list show in the graph view only.
    std::map<QString, bool> visibility;
    std::map<int, int> tableWidths;    // vfgBrowse
    std::map<int, int> summaryWidths;  // vfgSummary, while shown
};

BrowseViewLayout LayOutBrowseView(const BrowseViewLayoutInput &input);
