#include "ui/main/frmOpen.h"

#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/ProgramValues.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "platform/Dialogs.h"
#include "ui/main/StartLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <limits>
#include <memory>
#include <unistd.h>

CommandLineSwitches SwitchesOf(const QStringList &arguments) {
    const QString line = arguments.join(u' ').toUpper();
    return {line.contains(QLatin1String("-R")), line.contains(QLatin1String("-U")),
            line.contains(QLatin1String("-DEBUG"))};
}

QString SplashVersionText(const QString &languageCode, bool serviceMode) {
    return QStringLiteral("P.No.") + PartNumber(languageCode, serviceMode);
}

QString SplashMakerLine(const QString &languageCode) {
    return languageCode == QLatin1String("EN") ? QStringLiteral("Korrand Instruments, Inc.")
                                               : QStringLiteral("TAVRELL CO.,LTD.");
}

SplashLayout LayOutSplash(const SplashSizes &s) {
    SplashLayout l;
    l.width = int(std::lround((s.pcsWidth + s.pictureWidth) * 1.02));
    l.height = s.titleHeight + s.pictureHeight + 450;
    l.frameLeft = 60;
    l.frameTop = 0;
    l.frameWidth = l.width - 120;
    l.frameHeight = l.height - 120;
    l.title = {240, 240};
    l.lineX1 = 120;
    l.lineX2 = l.frameWidth - 120;
    l.lineY = l.title.top + s.titleHeight + 60;
    l.picture = {240, 670};
    const auto rightAligned = [&](int width) { return l.frameWidth - 120 - width; };
    l.pcs = {rightAligned(s.pcsWidth), l.lineY};
    l.version = {rightAligned(s.versionWidth), l.pcs.top + s.pcsHeight + 120};
    l.notice = {rightAligned(s.noticeWidth), l.frameHeight - 120 - s.noticeHeight};
    l.company = {rightAligned(s.companyWidth), l.notice.top - 120 - s.companyHeight};
    return l;
}

Q_LOGGING_CATEGORY(lcStart, "tq35x.start", QtWarningMsg)

namespace {

constexpr int kTickMilliseconds = 500;
constexpr int kTicksShown = 5;
constexpr int kPictureWidthPixels = 130;
constexpr int kPictureHeightPixels = 180;

QFont ArialFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// One of the two lines under the title: drawn from the top of its box, in its colour and width.
class BorderLine : public QWidget {
public:
    BorderLine(QWidget *parent, const QString &name, const QColor &color, int width)
        : QWidget(parent), color_(color), width_(width) {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int lineWidth() const { return width_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(0, 0, width(), width_, color_);
    }

private:
    QColor color_;
    int width_;
};

// The product picture: a hand-held multi-gas monitor with its display of readings. It keeps to
// the left of its box, where the right-aligned labels do not reach.
QPixmap ProductPicture() {
    QImage image(kPictureWidthPixels, kPictureHeightPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Body, and the sensor grille on top.
    QLinearGradient body(4, 0, 84, 0);
    body.setColorAt(0, QColor(40, 44, 52));
    body.setColorAt(0.5, QColor(78, 84, 96));
    body.setColorAt(1, QColor(34, 38, 44));
    p.setPen(QPen(QColor(20, 20, 24), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 8, 80, 166), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 170, 20));
    p.drawRoundedRect(QRectF(10, 14, 68, 22), 7, 7);
    p.setBrush(QColor(60, 50, 20));
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(16 + i * 12, 18, 7, 14), 3, 3);

    // Alarm lamp.
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(44, 46), 4.5, 4.5);

    // Display with four channels.
    p.setBrush(QColor(170, 200, 150));
    p.setPen(QPen(QColor(15, 15, 15), 3));
    p.drawRoundedRect(QRectF(10, 56, 68, 66), 4, 4);
    QFont digits(QStringLiteral("DejaVu Sans Mono"));
    digits.setPixelSize(10);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(25, 35, 25));
    const char *rows[4][2] = {{"CH4", "0.0"}, {"O2", "20.9"}, {"CO", "0"}, {"H2S", "0.0"}};
    for (int i = 0; i < 4; ++i) {
        const QRectF row(15, 59 + i * 15, 58, 14);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(rows[i][0]));
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(rows[i][1]));
    }

    // Keys.
    p.setPen(QPen(QColor(15, 15, 15), 1));
    const QColor keys[3] = {QColor(40, 120, 200), QColor(200, 200, 200), QColor(40, 160, 70)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(keys[i]);
        p.drawEllipse(QPointF(22 + i * 22, 146), 8, 8);
    }
    return QPixmap::fromImage(image);
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font,
                  Qt::Alignment alignment) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment);
    label->adjustSize();
    return label;
}

}  // namespace

frmOpen::frmOpen(MainWindowFactory openMainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), openMainWindow_(std::move(openMainWindow)) {
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Trevantis"));
    setFont(ArialFont(9, false));

    fraOpen_ = new QFrame(this);
    fraOpen_->setObjectName(QStringLiteral("fraOpen"));
    fraOpen_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    fraOpen_->installEventFilter(this);

    lblTitle_ = MakeLabel(fraOpen_, QStringLiteral("lblTitle"), QStringLiteral("TREVANTIS"), ArialFont(16.5, true),
                          Qt::AlignLeft);
    QPalette red = lblTitle_->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblTitle_->setPalette(red);

    // Line 1 (white, 2 wide) lies under line 0 (default colour, 1 wide) at the same place, which
    // gives the engraved look.
    linBorder_[1] = new BorderLine(fraOpen_, QStringLiteral("linBorder(1)"), Qt::white, 2);
    linBorder_[0] = new BorderLine(fraOpen_, QStringLiteral("linBorder(0)"),
                                   palette().color(QPalette::WindowText), 1);

    imgMonvera_ = new QLabel(fraOpen_);
    imgMonvera_->setObjectName(QStringLiteral("imgMonvera"));
    imgMonvera_->setScaledContents(true);
    imgMonvera_->setPixmap(ProductPicture());
    imgMonvera_->resize(kPictureWidthPixels, kPictureHeightPixels);

    const QFont labelFont = ArialFont(13.5, true);
    lblPCs_ = MakeLabel(fraOpen_, QStringLiteral("lblPCs"), QStringLiteral("for Windows98,2000,XP"), labelFont,
                        Qt::AlignRight);
    lblVersion_ = MakeLabel(fraOpen_, QStringLiteral("lblVersion"), QString(), labelFont, Qt::AlignRight);
    lblCompany_ = MakeLabel(fraOpen_, QStringLiteral("lblCompany"), QString(), labelFont, Qt::AlignRight);
    lblNotice_ = MakeLabel(fraOpen_, QStringLiteral("lblNotice"), QStringLiteral("All rights reserved."),
                           ArialFont(9, true), Qt::AlignRight);

    tmrTimer_ = new QTimer(this);
    tmrTimer_->setObjectName(QStringLiteral("tmrTimer"));
    tmrTimer_->setInterval(kTickMilliseconds);
    // A coarse timer may tick up to 5 % early, which would cut the wait short by a tenth of a
    // second over five ticks.
    tmrTimer_->setTimerType(Qt::PreciseTimer);
    connect(tmrTimer_, &QTimer::timeout, this, &frmOpen::Tick);
}

frmOpen::~frmOpen() {
    if (hourglass_)
        QApplication::restoreOverrideCursor();
}

bool frmOpen::Load(const QStringList &arguments) {
    if (!TakeInstanceLock()) {
        MsgBox(LoadMessage(99), MsgButtons::OK, MsgIcon::Critical, LoadMessage(5001));
        return false;
    }
    ApplyLayout();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
    const CommandLineSwitches switches = SwitchesOf(arguments);
    ServiceMode = switches.ServiceMode;
    SettingsMode = switches.SettingsMode;
    DebugMode = switches.DebugMode;
    return true;
}

QWidget *frmOpen::Activate() {
    tickCount_ = 0;
    tmrTimer_->start();
    const QString language = LanguageCode();
    lblVersion_->setText(SplashVersionText(language, ServiceMode));
    lblCompany_->setText(SplashMakerLine(language));
    // The labels fit their new texts and stay right-aligned in the frame.
    lblVersion_->adjustSize();
    lblCompany_->adjustSize();
    ApplyLayout();

    if (tickCount_ < kTicksShown && !closed_)
        wait_.exec();

    QWidget *mainWindow = nullptr;
    if (!closed_) {
        qCInfo(lcStart, "the splash's wait has ended");
        try {
            mainWindow = openMainWindow_ ? openMainWindow_() : nullptr;
            if (mainWindow)
                mainWindow->show();
        } catch (const VbError &error) {
            MsgBox(error.text(), MsgButtons::OK, MsgIcon::Critical, LoadMessage(5001));
            mainWindow = nullptr;
        } catch (const std::exception &error) {
            MsgBox(QString::fromLocal8Bit(error.what()), MsgButtons::OK, MsgIcon::Critical, LoadMessage(5001));
            mainWindow = nullptr;
        }
    }
    close();
    if (hourglass_) {
        QApplication::restoreOverrideCursor();
        hourglass_ = false;
    }
    return mainWindow;
}

namespace {

// Whether the process runs the program (the file name of its executable, as QLockFile writes
// it). Of another user's process only the command name can be read, which the system cuts to 15
// bytes; a process that shows neither is taken for the program.
bool RunsProgram(qint64 pid, const QString &program) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    char executable[PATH_MAX];
    const ssize_t length =
        ::readlink(QStringLiteral("/proc/%1/exe").arg(pid).toLatin1().constData(), executable, sizeof executable);
    if (length > 0)
        return QFileInfo(QFile::decodeName(QByteArray(executable, length))).fileName() == program;
    QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!command.open(QIODevice::ReadOnly))
        return true;
    return command.readAll().trimmed() == QFile::encodeName(program).left(15);
}

// How long a lock file that names no one is taken for one being made. A start makes its lock
// file, locks it and then writes it, one system call after the other: until then the file is
// empty and, for a moment, not even locked. That takes far less than this; a file this old that
// still names no one was left by a start that never finished it (a power cut).
constexpr qint64 kLockBeingMadeMilliseconds = 5000;

// Who a lock file names: a live process of the program on this machine, in this boot of it; no
// live one (a program that died, another machine, an earlier boot, a file gone meanwhile); or no
// one that can be read. Its lines: process number, program, host and, from newer writers,
// machine and boot.
enum class LockHolder { Live, Gone, Unknown };

LockHolder HolderNamedBy(const QString &lockFile) {
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? LockHolder::Unknown : LockHolder::Gone;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool number = false;
    const qint64 pid = lines.value(0).toLongLong(&number);
    if (!number || lines.size() < 3)
        return LockHolder::Unknown;
    if (QString::fromUtf8(lines[2]) != QSysInfo::machineHostName())
        return LockHolder::Gone;
    if (!lines.value(4).isEmpty() && lines[4] != QSysInfo::bootUniqueId())
        return LockHolder::Gone;
    return RunsProgram(pid, QString::fromUtf8(lines[1])) ? LockHolder::Live : LockHolder::Gone;
}

// Whether the lock file may be taken over: it names no live instance, or it names no one and was
// last written longer ago than a start takes to write it. QLockFile too takes a lock it cannot
// read only by its age.
bool MayTakeOver(const QString &lockFile) {
    switch (HolderNamedBy(lockFile)) {
    case LockHolder::Live: return false;
    case LockHolder::Gone: return true;
    case LockHolder::Unknown: break;
    }
    const QDateTime written = QFileInfo(lockFile).lastModified();  // invalid once the file is gone
    return !written.isValid() || std::abs(written.msecsTo(QDateTime::currentDateTime())) > kLockBeingMadeMilliseconds;
}

}  // namespace

// A live instance of the program on this machine keeps its lock, however long it has run, and so
// does a lock that names no one and was made just now, which a start is still writing. Any other
// lock is taken over: of a program that died, of an earlier boot, of another machine, and an
// empty or garbled one left long enough ago (a power cut soon after a start). A lock in a folder
// shared between machines whose instance lives there keeps it too where the file system carries
// file locks between them.
//
// QLockFile itself takes over only a readable lock that names a dead process here. The others are
// taken over the way it does that: under its own removal lock ("<lock>.rmlock"), so that of starts
// at once only one removes, and only after a second look under it; the removal first takes the
// file's own lock, which a holder keeps once it has locked the file; and the new lock file is made
// only where none is.
bool TakeInstanceLock(QLockFile &lock) {
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !MayTakeOver(lock.fileName()))
        return false;
    {
        QLockFile removal(lock.fileName() + QStringLiteral(".rmlock"));
        if (removal.tryLock(0) && MayTakeOver(lock.fileName()))
            lock.removeStaleLockFile();
    }
    return lock.tryLock(0);
}

// The lock file in the program folder: false when a live instance holds it.
bool frmOpen::TakeInstanceLock() {
    auto lock = std::make_unique<QLockFile>(ProgramFile(QStringLiteral("TQ-35X.lock")));
    if (::TakeInstanceLock(*lock)) {
        instanceLock_ = std::move(lock);
        return true;
    }
    // A folder where no lock can be written cannot tell about other instances: start anyway.
    return lock->error() != QLockFile::LockFailedError;
}

void frmOpen::Tick() {
    if (tickCount_ < std::numeric_limits<int16_t>::max())
        ++tickCount_;
    if (tickCount_ >= kTicksShown)
        wait_.quit();
}

void frmOpen::closeEvent(QCloseEvent *event) {
    closed_ = true;
    tmrTimer_->stop();
    wait_.quit();
    QWidget::closeEvent(event);
}

bool frmOpen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == fraOpen_ && event->type() == QEvent::MouseButtonDblClick) {
        // The wait for the ticks cannot end while this box is open, so the splash stays.
        MsgBox(QStringLiteral("Pause!!"), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Pause"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmOpen::ApplyLayout() {
    const auto twipsWidth = [](const QWidget *w) { return PixelsToTwips(w->width()); };
    const auto twipsHeight = [](const QWidget *w) { return PixelsToTwips(w->height()); };
    SplashSizes sizes;
    sizes.titleWidth = twipsWidth(lblTitle_);
    sizes.titleHeight = twipsHeight(lblTitle_);
    sizes.pictureWidth = PixelsToTwips(kPictureWidthPixels);
    sizes.pictureHeight = PixelsToTwips(kPictureHeightPixels);
    sizes.pcsWidth = twipsWidth(lblPCs_);
    sizes.pcsHeight = twipsHeight(lblPCs_);
    sizes.versionWidth = twipsWidth(lblVersion_);
    sizes.versionHeight = twipsHeight(lblVersion_);
    sizes.companyWidth = twipsWidth(lblCompany_);
    sizes.companyHeight = twipsHeight(lblCompany_);
    sizes.noticeWidth = twipsWidth(lblNotice_);
    sizes.noticeHeight = twipsHeight(lblNotice_);
    const SplashLayout l = LayOutSplash(sizes);

    const auto px = [](int twips) { return TwipsToPixels(twips); };
    setFixedSize(px(l.width), px(l.height));
    fraOpen_->setGeometry(px(l.frameLeft), px(l.frameTop), px(l.frameWidth), px(l.frameHeight));
    lblTitle_->move(px(l.title.left), px(l.title.top));
    for (QWidget *line : linBorder_)
        line->setGeometry(px(l.lineX1), px(l.lineY), px(l.lineX2) - px(l.lineX1),
                          static_cast<BorderLine *>(line)->lineWidth());
    linBorder_[0]->raise();
    imgMonvera_->move(px(l.picture.left), px(l.picture.top));
    lblPCs_->move(px(l.pcs.left), px(l.pcs.top));
    lblVersion_->move(px(l.version.left), px(l.version.top));
    lblCompany_->move(px(l.company.left), px(l.company.top));
    lblNotice_->move(px(l.notice.left), px(l.notice.top));
}

#include "moc_frmOpen.cpp"
