#pragma once
#include <QString>
#include <array>
#include <cstdint>

// The last gas readings the link reported, channels 0 to 6; -101 for a channel not in use.
// The calibration commands clear ReadingsFresh.
struct LinkReadings {
    std::array<float, 7> CurrentReadings{-101, -101, -101, -101, -101, -101, -101};
    bool ReadingsFresh = false;
};

// What several pages of the main window share, in one place; the pages get it from frmMain. The window's start-up and its
// start-up defaults give these their start values.
struct MainWindowState {
    // The next activation hides every page and shows the Download page; while set, the
    // Calibration History page's option buttons load nothing.
    bool ResetPagesPending = false;
    // Ticks of the window's 100 ms timer; the automatic mode waits on it.
    int32_t TickCount = 0;
    // The automatic-mode boxes' click handler acts only while this is true.
    bool AutoLoadClicksEnabled = true;
    QString LastExportFile;
    // The Instrument Information page shows a stored log's instrument, not the connected one.
    bool ShowingLogInstrument = false;
    // The calibration frame of the Option page is open.
    bool CalibrationPageActive = false;
    // Re-entrancy guards of the settings, calibration and calibration-history grids.
    bool GridEditBusy = false;
    bool HistorySelectBusy = false;
    // The last gas readings the link reported.
    LinkReadings Readings;
    // The channels 0 to 6 sent in the last Span command; while a span runs the Instrument
    // Information page marks those whose calibration did not come through.
    std::array<bool, 7> SpanRequested{};
};
