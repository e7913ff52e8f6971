#pragma once
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// While it lives, the calling thread is held to the files' permission bits even when the tests
// run as root: the rights to pass over them (CAP_DAC_OVERRIDE, and CAP_DAC_READ_SEARCH for
// reading) are out of its effective set, as for any user. Nothing changes for a thread that never had it. A hold that does not take effect
// fails the running test, whose checks would otherwise pass over the bits unnoticed.
class PermissionBitsHold {
public:
    PermissionBitsHold() {
        if (::syscall(SYS_capget, &header_, previous_) != 0) {
            ADD_FAILURE() << "the capabilities of the test thread cannot be read: " << std::strerror(errno);
            return;
        }
        __user_cap_data_struct held[2] = {previous_[0], previous_[1]};
        held[kIndex].effective &= ~kMask;
        changed_ = ::syscall(SYS_capset, &header_, held) == 0;
        const int setError = changed_ ? 0 : errno;
        __user_cap_data_struct now[2]{};
        if (::syscall(SYS_capget, &header_, now) != 0 || (now[kIndex].effective & kMask) != 0)
            ADD_FAILURE() << "CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH is still in effect for the test thread"
                          << (setError ? std::string(": ") + std::strerror(setError) : std::string());
    }
    ~PermissionBitsHold() {
        if (changed_)
            ::syscall(SYS_capset, &header_, previous_);
    }
    PermissionBitsHold(const PermissionBitsHold &) = delete;
    PermissionBitsHold &operator=(const PermissionBitsHold &) = delete;

private:
    static_assert(CAP_TO_INDEX(CAP_DAC_OVERRIDE) == CAP_TO_INDEX(CAP_DAC_READ_SEARCH));
    static constexpr unsigned kIndex = CAP_TO_INDEX(CAP_DAC_OVERRIDE);
    static constexpr __u32 kMask = CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH);

    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct previous_[2]{};
    bool changed_ = false;
};

// A file's permission bits (0644 …); -1 when it cannot be read.
inline int FileMode(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

}  // namespace testsupport
