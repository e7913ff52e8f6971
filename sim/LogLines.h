#pragma once
#include <QByteArray>
#include <QDateTime>

// Log lines as the instrument formats them, for fixtures and for the simulator's own logs.
namespace sim {

// One calibration-history entry: a two-digit entry number, the date and time as
// yymmddhhnnss, and the readings before and after the calibration, five characters each.
QByteArray historyLine(int number, const QDateTime &when, const QByteArray &before, const QByteArray &after);

}  // namespace sim
