#pragma once
// The per-kind summaries of a stored log in the Data page's summary grid. Each sets the grid's
// column and row counts, merge mode, texts, alignment and row merge flags from the log's rows in
// the open database; a Null field shows as an empty text, a Null reading as "-----".
#include "ui/views/NavigatorKeys.h"

#include <cstdint>

class Database;
class FlexGrid;

// Alarm, trouble or power events: the newest ten, or the newest eight and their total.
void WriteEventSummary(FlexGrid &grid, Database &db, const LogKind &kind, int32_t seqNo);
// A calibration history: its newest record, channel by channel, and the number of records.
void WriteHistorySummary(FlexGrid &grid, Database &db, int32_t seqNo);
// An interval trend (head, gas titles, averages, maxima, the minimum of gas 2) or an alarm trend
// (head, gas titles, readings at the alarm point). Sets FirstGasName from the log's first gas.
void WriteTrendSummary(FlexGrid &grid, Database &db, const LogKind &kind, int32_t seqNo);
