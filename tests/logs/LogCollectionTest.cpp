/*
 * Tests LogCollection through a small Note element: adding under a key, lookup by 1-based position
 * or by key without regard to case, duplicate keys, removal, insertion order, and the selection
 * and texts across Clear.
 */
#include "logs/LogCollection.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Element type for the tests; the collection fills its key, sequence number and instrument through
// these setters, and the tests read the fields back.
struct Note {
    QString key;
    int32_t seqNo = -1;
    std::shared_ptr<clsInstrument> instrument;
    QString Key() const { return key; }
    void setKey(const QString &k) { key = k; }
    void setSeqNo(int32_t s) { seqNo = s; }
    void setInstrument(std::shared_ptr<clsInstrument> i) { instrument = std::move(i); }
};

using Notes = LogCollection<Note>;

}  // namespace

TEST(LogCollection, KeysPositionsAndOrder) {
    Notes notes;
    // Only compared, never used: an aliasing pointer without an object behind it.
    std::shared_ptr<clsInstrument> instrument(std::shared_ptr<int>(), reinterpret_cast<clsInstrument *>(&notes));
    notes.setInstruments(instrument);
    Note *first = notes.Add("01 L", 0);
    notes.Add("02 L", 7);
    EXPECT_EQ(first->instrument, instrument);
    EXPECT_EQ(notes.Count(), 2);
    EXPECT_EQ(notes.Item(1), first);
    // The key lookup ignores case: "02 l" finds the record added as "02 L".
    EXPECT_EQ(notes.Item("02 l")->seqNo, 7);
    EXPECT_EQ(notes.Item("03 L"), nullptr);
    EXPECT_EQ(notes.Item(3), nullptr);
    // Positions start at 1; 0 and 3 in a two-item collection give null rather than an error.
    EXPECT_EQ(notes.Item(0), nullptr);

    try {
        notes.Add("01 L", 0);
        FAIL() << "a second record under one key";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 457);
    }
    QStringList order;
    for (Note &note : notes.NewEnum())
        order << note.Key();
    EXPECT_EQ(order, QStringList({"01 L", "02 L"}));

    try {
        notes.Remove("03 L");
        FAIL();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::InvalidCall);
    }
    // Unlike Item, Remove throws for a position out of range.
    EXPECT_THROW(notes.Remove(5), VbError);
    notes.Remove(1);
    // Removing position 1 moves the later records down one place.
    EXPECT_EQ(notes.Item(1)->Key(), "02 L");
}

TEST(LogCollection, SelectedItemClearAndTexts) {
    Notes notes;
    notes.Clear();  // empty: nothing happens
    EXPECT_EQ(notes.SelectedItem(), nullptr);
    Note *note = notes.Add("05 L", 0);
    notes.setSelectedItem(note);
    EXPECT_EQ(notes.SelectedItem(), note);
    notes.setFailLine("x");
    notes.setMessageString("m");
    notes.Clear();
    EXPECT_EQ(notes.Count(), 0);
    // Clear keeps the selection pointing at a removed record, so reading it throws until it is
    // reset.
    EXPECT_THROW(notes.SelectedItem(), VbError);
    notes.setSelectedItem(nullptr);
    EXPECT_EQ(notes.SelectedItem(), nullptr);
    EXPECT_EQ(notes.FailLine(), "x");
    EXPECT_EQ(notes.MessageString(), "m");
}
