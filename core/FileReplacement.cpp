#include "core/FileReplacement.h"

#include "core/Messages.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(const QString &path) { return QFile::encodeName(path); }

// A hidden name beside the target, "<folder>/.<name>.XXXXXX.tq35x-save" with six random letters; the
// target's name is shortened when the whole would pass the system's limit on a name.
QString PartialName(const QString &target) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString suffix = QStringLiteral(".");
    for (int i = 0; i < 6; ++i)
        suffix += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
    suffix += QStringLiteral(".tq35x-save");
    const QFileInfo info(target);
    QString name = info.fileName();
    while (!name.isEmpty() && Encoded(u'.' + name + suffix).size() > NAME_MAX)
        name.chop(1);
    return info.dir().filePath(u'.' + name + suffix);
}

}  // namespace

FileReplacement::FileReplacement(const QString &target) : target_(target), resolved_(target) {
    const QFileInfo link(target);
    if (link.isSymLink()) {
        const QString canonical = link.canonicalFilePath();
        resolved_ = canonical.isEmpty() ? link.symLinkTarget() : canonical;
    }
    struct stat old {};
    const bool replacing = ::stat(Encoded(resolved_).constData(), &old) == 0;
    if (!replacing && errno != ENOENT)
        fail(errno);
    if (replacing && S_ISDIR(old.st_mode))
        fail(EISDIR);

    // The file a replaced one's permissions are copied to is the owner's alone until then.
    for (int attempt = 0;; ++attempt) {
        const QString name = PartialName(resolved_);
        fd_ = ::open(Encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd_ >= 0) {
            partialName_ = name;
            break;
        }
        if (errno != EEXIST || attempt == 100)
            fail(errno);
    }
    if (replacing && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd_);
        ::unlink(Encoded(partialName_).constData());
        fail(error);
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(Encoded(partialName_).constData());
}

void FileReplacement::write(const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(written < 0 ? errno : EIO);
        done += written;
    }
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
    if (::fsync(fd_) != 0)
        fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        fail(errno);
    if (::rename(Encoded(partialName_).constData(), Encoded(resolved_).constData()) != 0)
        fail(errno);
    committed_ = true;
}

void FileReplacement::fail(int error) const {
    throw std::runtime_error(QStringLiteral("%1: %2")
                                 .arg(QDir::toNativeSeparators(target_), QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

bool ReplaceConfirmed(const QString &fileName) {
    const QFileInfo file(fileName);
    return !file.exists() || file.isDir() ||
           MsgBox(LoadMessage(5307), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(5308)) == MsgResult::Yes;
}
