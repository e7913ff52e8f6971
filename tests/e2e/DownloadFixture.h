#pragma once
// A link on a simulated instrument whose memory comes from a description text (the format of
// tq35x-sim's description files), the connected instrument's record, and readers of the log
// database that the downloads are stored in.
#include "link/LinkFixture.h"

#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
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
