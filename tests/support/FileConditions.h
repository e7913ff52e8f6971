#pragma once
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testsupport {

// While it lives, this process cannot make any file larger than the given size: a write past it
// fails with EFBIG ("File too large") as a write on a full disk fails with ENOSPC, leaving the
// file cut short where the space ran out. SIGXFSZ, which such a write would raise, is ignored
// meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes < previous_.rlim_max ? bytes : previous_.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    void (*previousHandler_)(int);
    rlimit previous_{};
};

// While it lives, the process's umask is the given one.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t previous_;
};

// A file's permission bits (0644 …); -1 when it cannot be read.
inline int FileMode(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

}  // namespace testsupport
