#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Notes that rooms below the link add to the serial log (the trend records' duplicate-sample
// notes): one line appended to "SerialLog.log" in the program folder as given, without the time
// prefix of the link's own entries, whatever the serial-log setting says. The file is opened and
// closed for each note, as the link does for its entries. A note that cannot be written is
// reported as a warning and never fails the caller.
using SerialLogWriter = std::function<void(const QString &line)>;

// Appends one line, CR LF added, to "SerialLog.log" in the program folder, the file opened and
// closed for it. Returns the failure, "Cannot write the serial log <file>: <the system's
// reason>", or an empty text when the line was written.
QString AppendSerialLogLine(const QString &line);

// Replaces the file writer (tests capture notes this way); an empty writer restores the file.
void InstallSerialLogWriter(SerialLogWriter writer);
void WriteSerialLogNote(const QString &line);

// Holds back the notes written while it lives (the store pass of a received block, which may
// yet be refused and sent again): Keep() writes them, otherwise they go with it, so a block
// that comes again after a refusal leaves its notes once.
class SerialLogNoteHold {
public:
    SerialLogNoteHold();
    ~SerialLogNoteHold();
    SerialLogNoteHold(const SerialLogNoteHold &) = delete;
    SerialLogNoteHold &operator=(const SerialLogNoteHold &) = delete;

    void Keep();

private:
    friend void WriteSerialLogNote(const QString &line);
    QStringList notes_;
    SerialLogNoteHold *outer_;
};
