#pragma once
#include <QString>
#include <QVector>
#include <cstdint>

class FlexGrid;
class clsAlarm;
class clsInterval;

// The cells of a grid as they stood when the print command was pressed: texts and back
// colours (0: the cell has no colour of its own). Printing reads the snapshot, never the live
// grid, so a page that changes meanwhile does not change the report.
struct GridSnapshot {
    int rows = 0;
    int cols = 0;
    QVector<QString> texts;          // row by row
    QVector<int32_t> backColors;     // row by row

    QString text(int row, int col) const;
    int32_t backColor(int row, int col) const;
};

// Columns firstCol to lastCol (the last column when lastCol is -1) of every row.
GridSnapshot TakeGridSnapshot(const FlexGrid &grid, int firstCol = 0, int lastCol = -1);

// What a print command hands to the print form.
struct PrintRequest {
    int16_t PrintType = 0;  // 0 the report's table pages; any other value the graph page (kinds 1 and 2)
    int32_t DataType = 0;   // 1 interval trend, 2 alarm trend, 3 calibration history, 4 last
                            // calibration, 5 alarm events, 6 trouble events, 7 power events
    int32_t SeqNo = 0;      // the stored log's Log_Head row (kinds 3, 5, 6 and 7)
    const clsInterval *IntervalData = nullptr;  // kind 1: the opened interval trend
    const clsAlarm *AlarmData = nullptr;        // kind 2: the opened alarm trend
    GridSnapshot grid;  // kind 1: the interval-trend table; kind 4: the last-calibration list
};
