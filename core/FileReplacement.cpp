#include "core/FileReplacement.h"

#include "core/Messages.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(const QString &path) { return QFile::encodeName(path); }

// Partial files are named "<folder>/.<name>.XXXXXX.tq35x-save", six random letters or digits
// in place of the X; the target's name is shortened when the whole would pass the system's
// limit on a name.
const QString kPartialSuffix = QStringLiteral(".tq35x-save");
constexpr int kRandomLetters = 6;

// The partial names' common start for a target: "." and its (shortened) name and ".".
QString PartialHead(const QString &target) {
    QString name = QFileInfo(target).fileName();
    const auto whole = [](const QString &head) { return Encoded(head + QString(kRandomLetters, u'X') + kPartialSuffix); };
    while (!name.isEmpty() && whole(u'.' + name + u'.').size() > NAME_MAX)
        name.chop(1);
    return u'.' + name + u'.';
}

QString PartialName(const QString &folder, const QString &head) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString name = head;
    for (int i = 0; i < kRandomLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
    return QDir(folder).filePath(name + kPartialSuffix);
}

// Whether the open file is a plain file that still goes by the name.
bool PlainFileNamed(int fd, const QString &name) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(Encoded(name).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the partial files of the target that a writer killed before its end left behind. Each
// writer locks its partial file as long as it lives, so a living writer's file is never taken;
// links and anything but a plain file of the exact name form are left alone.
void RemoveAbandonedPartials(const QString &folder, const QString &head) {
    const QRegularExpression partial(QStringLiteral("^%1[A-Za-z0-9]{%2}%3$")
                                         .arg(QRegularExpression::escape(head))
                                         .arg(kRandomLetters)
                                         .arg(QRegularExpression::escape(kPartialSuffix)));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!partial.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && PlainFileNamed(fd, path))
            ::unlink(Encoded(path).constData());
        ::close(fd);
    }
}

}  // namespace

FileReplacement::FileReplacement(const QString &target) : target_(target), resolved_(LinkedFile(target)) {
    struct stat old {};
    const bool replacing = ::stat(Encoded(resolved_).constData(), &old) == 0;
    if (!replacing && errno != ENOENT)
        fail(errno);
    if (replacing && S_ISDIR(old.st_mode))
        fail(EISDIR);

    const QString folder = QFileInfo(resolved_).path();
    const QString head = PartialHead(resolved_);
    RemoveAbandonedPartials(folder, head);
    // A new file is made with the usual mode, to learn that mode; a replacing one is the owner's
    // alone from the start. A cleaner of abandoned partial files may remove this one between its
    // making and its locking: it is then made again under another name. A file system without
    // locks leaves it unlocked.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const QString name = PartialName(folder, head);
        fd_ = ::open(Encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd_ < 0) {
            if (errno != EEXIST || attempt == 100)
                fail(errno);
            continue;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat named {};
        if (::lstat(Encoded(name).constData(), &named) != 0 && errno == ENOENT) {
            ::close(fd_);
            fd_ = -1;
        } else {
            partialName_ = name;
        }
    }
    struct stat made {};
    const bool ready = (replacing || ::fstat(fd_, &made) == 0) && ::fchmod(fd_, 0600) == 0;
    if (!ready) {
        const int error = errno;
        ::unlink(Encoded(partialName_).constData());
        ::close(fd_);
        fail(error);
    }
    // Until the commit the file is the owner's alone, and writable by a writer that opens it by
    // name whatever mode it is to have.
    finalMode_ = (replacing ? old.st_mode : made.st_mode) & 07777;
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !partialName_.isEmpty())
        ::unlink(Encoded(partialName_).constData());
    if (fd_ >= 0)
        ::close(fd_);
}

void FileReplacement::writerFailed() const {
    const int fd = ::open(Encoded(partialName_).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    ::close(fd);
    throw std::runtime_error(
        QStringLiteral("%1: The file could not be written.").arg(QDir::toNativeSeparators(target_)).toStdString());
}

void FileReplacement::write(const QByteArray &bytes) {
    if (const int error = WriteAll(fd_, bytes))
        fail(error);
}

void FileReplacement::expectEnding(const QByteArray &ending) {
    struct stat written {};
    if (::fstat(fd_, &written) != 0)
        fail(errno);
    const off_t tailSize = std::min<off_t>(written.st_size, 1024);
    QByteArray tail(qsizetype(tailSize), '\0');
    const ssize_t read = ::pread(fd_, tail.data(), size_t(tailSize), written.st_size - tailSize);
    if (read < 0)
        fail(errno);
    tail.truncate(read);
    if (tail.trimmed().endsWith(ending))
        return;
    // The write that was lost fails again at the file's end when the disk is still full.
    const char probe = '\n';
    if (::pwrite(fd_, &probe, 1, written.st_size) < 0)
        fail(errno);
    throw std::runtime_error(
        QStringLiteral("%1: The file was written only in part.").arg(QDir::toNativeSeparators(target_)).toStdString());
}

void FileReplacement::commit() {
    if (::fsync(fd_) != 0 || ::fchmod(fd_, finalMode_) != 0)
        fail(errno);
    // Renamed while still locked, so no cleaner takes it for abandoned on the way.
    if (::rename(Encoded(partialName_).constData(), Encoded(resolved_).constData()) != 0)
        fail(errno);
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
}

void FileReplacement::fail(int error) const {
    throw std::runtime_error(QStringLiteral("%1: %2")
                                 .arg(QDir::toNativeSeparators(target_), QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

QString LinkedFile(const QString &path) {
    QFileInfo file(path);
    if (!file.isSymLink())
        return path;
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A chain that ends nowhere, followed as far as the system would before it gives up on a loop.
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

int WriteAll(int fd, const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    return 0;
}

bool ReplaceConfirmed(const QString &fileName) {
    const QFileInfo file(fileName);
    return !file.exists() || file.isDir() ||
           MsgBox(LoadMessage(5307), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(5308)) == MsgResult::Yes;
}
