// Reading an instrument: a walk through the fixed table of read requests, one reply each, which
// the reply handlers store member by member into the record.
#include "core/ProgramValues.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"

namespace {

// The compensation rows of the read table.
constexpr int kFirstCompensation = 16;
constexpr int kLastCompensation = 26;
// The instrument read walks every row but the last.
constexpr int kLastRead = 28;

}  // namespace

std::array<uclHvif::ReadCommand, 30> uclHvif::MakeReadCommandTable() {
    std::array<ReadCommand, 30> table;
    for (int i = 0; i <= kLastRead; ++i)
        table[i] = {QString(), -1};
    table[29] = {QString(), 0};
    const char *texts[] = {"VP,R,", "VS,R,", "HA,R,", "XZ,R,", "XS,R,", "IN,R,", "HN,R,", "HC,R,",
                           "XP,R,", "XW,R,", "HF,R,", "UG,R,", "GJ,R,", "A1,R,", "A2,R,", "",
                           "C1,R,", "CA,R,", "CC,R,", "CD,R,", "CL,R,", "CF,R,", "CM,R,", "CV,R,",
                           "CW,R,", "CY,R,", "CX,R,", "LP,R,", "XI,R,"};
    for (int i = 0; i <= kLastRead; ++i)
        table[i].Text = QLatin1String(texts[i]);
    return table;
}

bool uclHvif::GetInstrument(clsInstrument *iObj) { return ReadWalk(iObj, 0, kLastRead, true, QStringLiteral("GetInstrument")); }

bool uclHvif::GetCompensation(clsInstrument *iObj) {
    return ReadWalk(iObj, kFirstCompensation, kLastCompensation, false, QStringLiteral("GetCompensation"));
}

bool uclHvif::ReadWalk(clsInstrument *iObj, int first, int last, bool clearRecord, const QString &name) {
    if (!iObj)
        return false;
    Operation operation(*this, name);
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    if (clearRecord)
        iObj->ClearDatas();
    iObj->setFailLine(QString());

    const auto forwardProgress = [this, iObj] {
        if (!iObj->MessageString().isEmpty()) {
            emit InstMessage(iObj->MessageString());
            iObj->setMessageString(QString());
        }
    };
    for (int i = first; i <= last; ++i) {
        const ReadCommand &row = ReadCommandTable_[i];
        // The program number read by the first row decides which later rows are sent.
        if (row.Text.isEmpty() || row.MinimumRom >= iObj->RomNumber())
            continue;
        if (operation.exchange(StatusAwaitReply, row.Text, forwardProgress))
            continue;
        // The record is only partly read: say where the read stopped and why.
        const QString reason = Status_ == StatusCanceled ? QStringLiteral("cancelled")
                               : ReplySeen             ? QStringLiteral("refused")
                                                       : QStringLiteral("not answered");
        iObj->setFailLine(iObj->FailLine() + QStringLiteral("\r\n%1 %2").arg(row.Text, reason));
        AddLog(QStringLiteral("<<< %1 stopped at %2: %3 >>>").arg(name, row.Text, reason));
        return false;
    }
    return true;
}
