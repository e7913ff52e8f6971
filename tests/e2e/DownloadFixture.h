#pragma once
// A link on a simulated instrument whose memory comes from a description text (the format of
// tq35x-sim's description files), the connected instrument's record, and readers of the log
// database that the downloads are stored in.
#include "link/LinkFixture.h"

#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "logs/clsHistorys.h"
#include "sim/Instrument.h"
#include "support/SimulatedInstrument.h"

#include <memory>
#include <vector>

namespace e2e {

inline std::vector<DatabaseRow> rows(const QString &sql, const QVariantList &values = {}) {
    Database db = Database::open(LogDatabasePath());
    return db.query(sql, values);
}

inline int64_t rowCount(const QString &table) {
    return rows(QStringLiteral("Select Count(*) As N From %1").arg(table))
        .front()
        .value(QStringLiteral("N"))
        .toLongLong();
}

inline QString iso(OleDate date) { return OleDateToIso(date); }

// Every row of the nine tables, in SeqNo order, one line each: two downloads stored the same
// when their texts are equal.
inline std::string DatabaseText() {
    QStringList text;
    for (const char *table : {"Log_Head", "Interval_Data", "Interval_Event", "Alarm_Data", "cHistory", "cLatestHist",
                              "Alarm_Event", "Trouble_Event", "Power_Event"}) {
        for (const DatabaseRow &row : rows(QStringLiteral("Select * From %1 Order By SeqNo").arg(QLatin1String(table)))) {
            QStringList values;
            for (const QVariant &value : row.values())
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            text << QLatin1String(table) + u':' + values.join(u'|');
        }
    }
    return text.join(u'\n').toStdString();
}

// The stored rows, without the times of writing a history, which differ between two downloads.
inline std::string StoredRows() {
    {
        Database db = Database::open(LogDatabasePath());
        db.exec(QStringLiteral("Update cHistory Set WriteDates=''"));
        db.exec(QStringLiteral("Update Log_Head Set Dates='' Where Types=3"));
    }
    return DatabaseText();
}

// The instrument answers the download asked for by `request` late at block `block` (from 1):
// from the answer to the request (block 1) or to the acknowledgement of the block before on,
// the next `times` answers of the download's head come late. The link's time-out (1 s, plus up
// to a tick) asks again before a late answer comes, so every late answer is followed by a second
// one. One late answer comes 1.5 s late. From two on, the first comes 1.8 s late and the others
// 1.2 s: the second answer to the block then comes after the link kept the first and before its
// next time-out, while the answer to the link's acknowledgement (the third) is still on its way;
// each event is at least 0.45 s from the next.
inline void AnswerLate(sim::Simulator &sim, const QByteArray &request, qsizetype block, int times) {
    const QByteArray head = request.left(4);
    sim.setSlowDelay(times == 1 ? 1500 : 1800);
    struct Progress {
        bool requested = false;
        qsizetype acknowledged = 0;
        int sinceLate = 0;  // frames of the download since the late answers began
    };
    auto progress = std::make_shared<Progress>();
    const auto onFrame = [&sim, request, head, block, times, progress](const QByteArray &raw) {
        const sim::HostFrame frame = sim::HostFrame::parse(raw);
        Progress &p = *progress;
        if (p.sinceLate > 0) {
            if (frame.head() == head && ++p.sinceLate == 2)
                sim.setSlowDelay(1200);  // the link asked again: the next late answers
            return;
        }
        if (frame.text == request)
            p.requested = true;
        else if (!(p.requested && frame.isAck() && frame.text.chopped(1) == request && ++p.acknowledged == block - 1))
            return;
        if (block == 1 || p.acknowledged == block - 1) {
            sim.setFault(sim::Fault::Slow, times, head);
            p.sinceLate = 1;
        }
    };
    QObject::connect(&sim, &sim::Simulator::frameReceived, &sim, onFrame);
}

class DownloadTest : public linktest::LinkTest {
protected:
    // A single download command, as the main window runs it, against the instrument described.
    void startInstrument(const QString &description) {
        openOnSimulator();
        link->Connected();
        OperationState = 1;
        instrument = testsupport::DescribedInstrument(sim, description);
        ASSERT_TRUE(instrument);
        DefaultInstrument();                   // the settings' gas table gives the logs their units
        CreateLogDatabase(LogDatabasePath());  // as at start-up
    }
    void TearDown() override {
        OperationState = 0;
        LinkTest::TearDown();
    }

    // The calibration history of the seven channels downloaded and, when it came whole, stored as
    // the download sequences store it.
    bool downloadHistory() {
        clsHistorys history;
        history.setInstruments(connected);
        const bool done = link->GetHistory(&history);
        for (clsHistory &record : history) {
            record.setInstrument(connected);
            record.HistoryUpdate();
        }
        return done;
    }

    // Every record of a downloaded collection, given the connected instrument and stored.
    template <typename Collection>
    void storeEach(Collection &collection) {
        for (auto &record : collection) {
            record.setInstrument(connected);
            record.Update();
        }
    }

    std::unique_ptr<sim::Instrument> instrument;
    std::shared_ptr<clsInstrument> connected = std::make_shared<clsInstrument>();
};

}  // namespace e2e
