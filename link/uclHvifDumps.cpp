// Memory dumps: the EEPROM or the FRAM arrives as blocks of hexadecimal text and is written as a
// dump list, pages of 16 lines of 16 bytes with their addresses and printable characters.
#include "core/DateText.h"
#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/VbError.h"
#include "link/ReplyFields.h"
#include "link/uclHvif.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTime>
#include <stdexcept>

namespace {

const QString kPageHeader =
    QStringLiteral("Adrs   +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   List Of ASCII   ");
constexpr int kLineDigits = 32;  // 16 bytes

QString Address(uint32_t address) { return QStringLiteral("%1").arg(address, 6, 16, QChar(u'0')).toUpper().right(6); }

}  // namespace

void uclHvif::FillDumpReplyHandlers() {
    setReplyHandler({QStringLiteral("EP,R"), QStringLiteral("EF,R")}, [this](const Reply &reply) { return DumpBlock(reply); });
}

QString uclHvif::FormatDumpLine(const QString &text) {
    QString hex;
    QString ascii;
    for (int i = 0; i < 16; ++i) {
        const int byte = text.mid(2 * i, 2).toInt(nullptr, 16);
        hex += text.mid(2 * i, 2).toUpper() + u' ';
        if (i == 7)
            hex += u' ';
        ascii += byte >= 32 && byte <= 126 ? QChar(byte) : QChar(u'.');
    }
    return hex + QStringLiteral("  ") + ascii;
}

// One block: field 1 its number from 1, field 3 its bytes. Each block holds 128 bytes, so its
// lines sit at (block - 1) * 128 + 16 * line, reckoned modulo 2^32 so that no block number a
// frame can carry overflows.
bool uclHvif::DumpBlock(const Reply &reply) {
    QString text = reply.Field(3);
    if (text.isEmpty() || !replyfields::IsNumeric(reply.Field(1)))
        return true;
    // Checked before anything is kept: a refused block comes again and must not count twice.
    if (!replyfields::IsHexNumeric(text))
        throw std::runtime_error("dump data is not hexadecimal");
    const auto block = static_cast<uint32_t>(ToLong(replyfields::Number(reply.Field(1))));
    for (int line = 0; !text.isEmpty(); ++line) {
        DumpLines_[DumpLineCount_] = text.left(kLineDigits).leftJustified(kLineDigits, u'F');
        text.remove(0, kLineDigits);
        DumpAddresses_[DumpLineCount_] = (block - 1u) * 128u + 16u * static_cast<uint32_t>(line);
        if (++DumpLineCount_ > 15) {
            WriteDumpPage();
            DumpLineCount_ = 0;
        }
    }
    return true;
}

void uclHvif::WriteDumpPage() {
    WriteDumpLine(kPageHeader);
    WriteDumpLine(QString(74, u'-'));
    for (int i = 0; i < 16; ++i)
        WriteDumpLine(Address(DumpAddresses_[i]) + u' ' + FormatDumpLine(DumpLines_[i]));
    WriteDumpLine(QString());
    emit DumpMessage(QStringLiteral("Get Dump ") + Address(DumpAddresses_[0]) + u'-' + Address(DumpAddresses_[15] + 15));
}

bool uclHvif::WriteDumpLine(const QString &line) {
    if (!DumpList_)
        return false;
    try {
        DumpList_->write((line + QStringLiteral("\r\n")).toUtf8());
        return true;
    } catch (const std::exception &error) {
        // A dump list with a hole in it is no dump: the download ends as failed.
        DumpListNotWritten(error);
        if (Status_ == StatusAwaitBlocks)
            Status_ = StatusFailed;
        return false;
    }
}

// The partial list goes; the file of an earlier dump stays as it was.
void uclHvif::DumpListNotWritten(const std::exception &error) {
    AddLog(QStringLiteral("<<< Dump list not written: %1 >>>").arg(ErrorText(error)));
    DumpList_.reset();
    OperationOk_ = false;
}

bool uclHvif::GetRomDump(const QString &FileNames) {
    return RomDump(FileNames, QStringLiteral("EP,R,"), QStringLiteral("Flush ROM Dump List "));
}

bool uclHvif::GetRomDump2(const QString &FileNames) {
    return RomDump(FileNames, QStringLiteral("EF,R,"), QStringLiteral("Flush ROM Dump (EF) List "));
}

bool uclHvif::RomDump(const QString &FileNames, const QString &request, const QString &title) {
    Operation operation(*this, request);
    if (operation.refused())
        return false;
    AddLog(LoadMessage(5569, {DateTimeStampText(OleNow())}));
    QElapsedTimer elapsed;
    elapsed.start();

    try {
        DumpList_ = std::make_unique<FileReplacement>(FileNames);
    } catch (const std::exception &error) {
        DumpListNotWritten(error);
        return false;
    }
    // Dropped however the dump ends, also when the port refuses the request: only a dump that
    // is done puts its list in place of the old file.
    const auto dropList = qScopeGuard([this] { DumpList_.reset(); });
    const bool header = WriteDumpLine(QStringLiteral(";\tTrevantis Program")) &&
                        WriteDumpLine(QStringLiteral(";\t") + title + DateTimeStampText(OleNow())) &&
                        WriteDumpLine(QStringLiteral(";\tTavrell Co.,Ltd.")) && WriteDumpLine(QString());
    if (!header)
        return false;

    DumpLineCount_ = 0;
    DumpAddresses_.fill(0);
    DumpLines_.fill(QString());
    operation.exchange(StatusAwaitBlocks, request);
    if (Status_ != StatusDone || !OperationOk_) {
        Status_ = StatusReady;
        return false;
    }

    // The last page is completed with erased bytes.
    if (DumpLineCount_ != 0) {
        for (int i = DumpLineCount_; i <= 15; ++i) {
            DumpLines_[i] = QString(kLineDigits, u'F');
            DumpAddresses_[i] = DumpAddresses_[i - 1] + 16;
        }
        WriteDumpPage();
        DumpLineCount_ = 0;
    }
    const bool written =
        WriteDumpLine(QString()) &&
        WriteDumpLine(QStringLiteral(";\tTotal Download Time = ") +
                      QTime(0, 0).addSecs(int(elapsed.elapsed() / 1000)).toString(QStringLiteral("HH:mm:ss")));
    try {
        if (written) {
            DumpList_->commit();
            return true;
        }
    } catch (const std::exception &error) {
        DumpListNotWritten(error);
    }
    Status_ = StatusReady;
    return false;
}
