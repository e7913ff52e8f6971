#pragma once
#include <QObject>
#include <array>
#include <functional>

class FlexGrid;
class QGroupBox;
class QLabel;
class QWidget;
class clsInstrument;
class uclHvif;
struct MainWindowState;

// The controls of the Instrument Information page that the main window makes and places.
struct InstrumentPageControls {
    QGroupBox *page = nullptr;             // fraMenu(1)
    std::array<QLabel *, 10> lblInst{};    // captions 0, 1, 2, 6, 8 and their values 3, 4, 5, 7, 9
    FlexGrid *vfgInst = nullptr;           // calibration summary
    FlexGrid *vfgInstSensor = nullptr;     // sensors and alarm points
};

// The Instrument Information page: read-only, what the program knows of the connected
// instrument (identity, in service mode its program number and checksum, a calibration summary
// and the alarm points per channel), or an empty form built from the settings file's gas table
// while no instrument's settings are at hand. Nothing refreshes it by itself: the side button and
// every instrument download fill it again.
class InstrumentPage : public QObject {
public:
    // What the page asks of the rest of the window after an instrument download.
    struct Hooks {
        std::function<void()> showDownloadStatus;
        std::function<void()> showOptionPage;
    };

    // Everything given must outlive the object. `pages` are the window's six page frames.
    InstrumentPage(InstrumentPageControls controls, std::array<QWidget *, 6> pages, const uclHvif &link,
                   clsInstrument &connected, const MainWindowState &state, Hooks hooks, QObject *parent = nullptr);

    // Fills the whole page, hidden meanwhile, and leaves its visibility as it found it.
    void ShowInstrumentPage();
    // After an instrument download: the settings file's locked channels 0 to 3 switched on in the
    // record (marked changed, so the next Update writes them), then the Download page's status
    // box, this page and the Option page filled again and the visible page repainted.
    void RefreshInstrumentViews();

private:
    void FillCalibrationSummary(bool blank);
    void FillSensors(bool blank);

    InstrumentPageControls controls_;
    std::array<QWidget *, 6> pages_;
    const uclHvif &link_;
    clsInstrument &connected_;
    const MainWindowState &state_;
    Hooks hooks_;
};
