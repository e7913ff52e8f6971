#pragma once
#include <QEventLoop>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLockFile;
class QTimer;

// The command-line switches. Each is set when the upper-cased arguments (the program's own path
// left out) hold its text anywhere, so "-r" counts and so does any argument containing "-R".
struct CommandLineSwitches {
    bool ServiceMode = false;   // "-R"
    bool SettingsMode = false;  // "-U"
    bool DebugMode = false;     // "-DEBUG"
};
CommandLineSwitches SwitchesOf(const QStringList &arguments);

// What the splash shows for the running language (text 101): "P.No." and the part number, and
// the maker line.
QString SplashVersionText(const QString &languageCode, bool serviceMode);
QString SplashMakerLine(const QString &languageCode);

// The splash's geometry in twips, computed from the sizes of its self-sizing parts.
struct SplashSizes {
    int titleWidth = 0, titleHeight = 0;
    int pictureWidth = 0, pictureHeight = 0;
    int pcsWidth = 0, pcsHeight = 0;
    int versionWidth = 0, versionHeight = 0;
    int companyWidth = 0, companyHeight = 0;
    int noticeWidth = 0, noticeHeight = 0;
};
struct SplashPlace {
    int left = 0, top = 0;
};
struct SplashLayout {
    int width = 0, height = 0;                           // the borderless window
    int frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
    SplashPlace title, picture, pcs, version, company, notice;  // inside the frame
    int lineX1 = 0, lineX2 = 0, lineY = 0;              // both border lines, inside the frame
};
SplashLayout LayOutSplash(const SplashSizes &sizes);

// Takes the single-instance lock file unless a live instance of the program holds it: one on this
// machine, one whose file lock the file system shows held, or a start that has just made the file
// and not yet written it. A lock file that names no live instance is taken over, and so is one
// that cannot be read once it is a few seconds old; of starts at once exactly one takes it.
// Returns whether it was taken; when not, the lock's error() tells a lock held from a folder
// where no lock can be written.
bool TakeInstanceLock(QLockFile &lock);

// The splash the program starts with: it refuses a second instance, reads the switches, shows
// the product, part number and maker line for five ticks of 500 ms and then opens the main
// window, whose own start-up runs while the splash is still on screen. The object holds the
// running instance's lock as long as it lives, so the program keeps it to its end.
class frmOpen : public QWidget {
    Q_OBJECT
public:
    // Makes and starts the main window; the splash shows what it returns. The window is not
    // owned by the splash.
    using MainWindowFactory = std::function<QWidget *()>;

    explicit frmOpen(MainWindowFactory openMainWindow);
    ~frmOpen() override;

    // Refuses a second instance (text 99 titled 5001, then false: the caller ends the program
    // at once), else lays out, centres and shows the splash with the hourglass and sets the
    // switches from the arguments (the program's path left out).
    bool Load(const QStringList &arguments);

    // Starts the ticks, shows part number and maker line, waits until five ticks have passed
    // (events run meanwhile), opens the main window and closes the splash. Returns the main
    // window, or nullptr when the splash was closed during the wait or the window failed.
    QWidget *Activate();

    int16_t TickCount() const { return tickCount_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool TakeInstanceLock();
    void ApplyLayout();
    void Tick();

    MainWindowFactory openMainWindow_;
    std::unique_ptr<QLockFile> instanceLock_;
    QFrame *fraOpen_;
    QLabel *lblTitle_;
    QWidget *linBorder_[2];
    QLabel *imgMonvera_;
    QLabel *lblPCs_;
    QLabel *lblVersion_;
    QLabel *lblCompany_;
    QLabel *lblNotice_;
    QTimer *tmrTimer_;
    QEventLoop wait_;
    int16_t tickCount_ = 0;
    bool closed_ = false;
    bool hourglass_ = false;
};
