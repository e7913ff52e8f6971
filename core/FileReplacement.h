#pragma once
#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A file written beside its target under a name of its own and put in the target's place in one
// step, only once every byte of it has reached the disk. Until then the target stays as it was;
// a failure, or a replacement dropped before its commit, removes the partial file. A new file
// gets the usual mode (0666 less the umask), a replaced one keeps its permissions; either is
// given only in the commit, so the partial file stays the owner's, readable and writable, while
// it is written. A link is followed to the file it names. Every failure throws
// std::runtime_error "target: the system's reason".
//
// A partial file is locked while its writer lives. One of the same target that nobody holds was
// left by a writer killed before its end; the next replacement of that target removes it.
class FileReplacement {
public:
    // Throws when the system refuses the name (too long, a folder, no such folder …).
    explicit FileReplacement(const QString &target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // The partial file, for a writer that opens files by name.
    QString partialName() const { return partialName_; }
    // For such a writer that failed: throws the reason the system gives for opening the partial
    // file by name, or that the file could not be written when it opens.
    [[noreturn]] void writerFailed() const;

    // Appends the bytes to the partial file, all of them.
    void write(const QByteArray &bytes);
    // For a partial file another writer filled: it must end with `ending` (trailing white space
    // aside). A writer that ignores its failed writes leaves a file cut short; the reason the
    // system gives for writing on at its end is then the failure's.
    void expectEnding(const QByteArray &ending);
    // The partial file flushed to the disk, given its mode and renamed over the target.
    void commit();

private:
    [[noreturn]] void fail(int error) const;

    QString target_;    // as the user named it
    QString resolved_;  // the file it names, links followed
    QString partialName_;
    int fd_ = -1;
    mode_t finalMode_ = 0;
    bool committed_ = false;
};

// The file a path names: the path itself, or for a link the file at the end of its chain of links
// (a relative target taken from the folder of the link that names it). For a chain that ends at
// a missing file, the path of that missing file.
QString LinkedFile(const QString &path);

// Writes every byte to the open file, going on after an interrupted or partial write. Returns 0,
// or the system's error number of the write that failed (EIO for one that wrote nothing).
int WriteAll(int fd, const QByteArray &bytes);

// Whether the file may be written: a file that exists is replaced only when the user answers Yes
// to "File Found. Over Write OK?". A folder is not asked about; writing it fails with its reason.
bool ReplaceConfirmed(const QString &fileName);
