// The order of a block download's blocks, with a raw far end that answers each frame of the link
// as the case says: only the block after the last one kept is taken, and a download is done only
// when every block its answer announced came in order; anything else fails it. Copies and older
// blocks are dropped with nothing sent, unless a copy answers a refusal sent after the block was
// acknowledged.
#include "LinkFixture.h"

#include <numeric>

using namespace linktest;
using testsupport::PtyPeer;

namespace {

// Block `number` of `count` of the interval trend, with one line naming it.
QByteArray block(int number, int count, char terminator) {
    const QByteArray text = QByteArray("DR,R,") + QByteArray::number(count).rightJustified(4, '0') + ',' +
                            QByteArray::number(number).rightJustified(4, '0') + ",01\rL" + QByteArray::number(number);
    return frame(text.constData(), terminator);
}
// A frame with the station field given in place of "0001".
QByteArray station(const char *field, const char *text, char terminator) {
    QByteArray framed = frame(text, terminator);
    const QByteArray given(field);
    const int difference = std::accumulate(given.begin(), given.end(), 0) - (4 * '0' + 1);
    framed.replace(1, 4, given);
    const int checksum = framed.mid(framed.size() - 3, 2).toInt(nullptr, 16);
    framed.replace(framed.size() - 3, 2, QByteArray::number((checksum - difference) & 0xFF, 16).toUpper().rightJustified(2, '0'));
    return framed;
}
constexpr char ETB = uclHvif::ETB;
constexpr char EOT = uclHvif::EOT;

struct SequenceCase {
    const char *name;
    std::vector<QByteArray> answers;  // written in answer to the link's first, second ... frame
    bool done;
    QStringList kept;         // the line of each block handed on, in order
    QList<QByteArray> sent;   // the link's frames: R request, A acknowledgement, N refusal
    const char *logLine;      // a line the serial log must hold
};

QList<QByteArray> framesOf(const char *letters) {
    QList<QByteArray> frames;
    for (const char *c = letters; *c; ++c)
        frames << (*c == 'R' ? kIntervalRequest : *c == 'A' ? kIntervalAck : kIntervalNak);
    return frames;
}

class BlockSequence : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        openOnPeer();
        fastTicks();
        acceptReplies({"DR,R"});
        // XC,E keeps its own handler: a short answer of another request must not end the download.
        peer.onReceive([this](const QByteArray &piece) {
            for (char c : piece) {
                if (c != ETB && c != EOT)
                    continue;
                const size_t index = framesSeen++;
                if (index < answers.size() && !answers[index].isEmpty())
                    peer.write(answers[index]);
            }
        });
    }
    bool download() {
        uclHvif::Operation op(*link, QStringLiteral("GetInterval"));
        return !op.refused() && op.exchange(uclHvif::StatusAwaitBlocks, QStringLiteral("DR,R,"));
    }
    QList<QByteArray> sentFrames() const {
        QList<QByteArray> frames{QByteArray()};
        for (char c : peer.received()) {
            frames.last() += c;
            if (c == ETB || c == EOT)
                frames << QByteArray();
        }
        frames.removeLast();
        return frames;
    }

    std::vector<QByteArray> answers;
    size_t framesSeen = 0;
};

const SequenceCase kCases[] = {
    {"three blocks in order", {block(1, 3, ETB), block(2, 3, ETB), block(3, 3, EOT)}, true, {"L1", "L2", "L3"},
     framesOf("RAA"), nullptr},
    {"a block skipped", {block(1, 3, ETB), block(3, 3, EOT)}, false, {"L1"}, framesOf("RA"),
     "<<< Block out of sequence: download failed (block 3 of 3, 1 kept, ends the answer) >>>"},
    {"the block count changed", {block(1, 3, ETB), block(2, 4, ETB)}, false, {"L1"}, framesOf("RA"),
     "<<< Block out of sequence: download failed (block 2 of 4, 1 kept) >>>"},
    // The terminator is not covered by the checksum: one that contradicts the envelope was
    // damaged, and the block is asked for again.
    {"the answer ended before the last block", {block(1, 3, ETB), block(2, 3, EOT), block(2, 3, ETB), block(3, 3, EOT)},
     true, {"L1", "L2", "L3"}, framesOf("RANA"),
     "<<< Block whose end does not match its envelope: refused (block 2 of 3, 1 kept, ends the answer) >>>"},
    {"the last block does not end the answer", {block(1, 1, ETB), block(1, 1, EOT)}, true, {"L1"},
     {kIntervalRequest, frame("DR,R,\x15", EOT)},
     "<<< Block whose end does not match its envelope: refused (block 1 of 1, 0 kept) >>>"},
    {"a block whose end never matches its envelope", {block(1, 2, ETB), block(2, 2, ETB), block(2, 2, ETB),
     block(2, 2, ETB), block(2, 2, ETB)}, false, {"L1"}, framesOf("RANNN"),
     "<<< Block whose end does not match its envelope: refused (block 2 of 2, 1 kept) >>>"},
    {"the first block is not block 1", {block(2, 2, EOT)}, false, {}, framesOf("R"),
     "<<< Block out of sequence: download failed (block 2 of 2, 0 kept, ends the answer) >>>"},
    {"a copy with no refusal after its acknowledgement is dropped",
     {block(1, 2, ETB), block(1, 2, ETB) + block(2, 2, EOT)}, true, {"L1", "L2"}, framesOf("RA"),
     "<<< Block received again: dropped (block 1 of 2, 1 kept) >>>"},
    {"an older block is dropped", {block(1, 3, ETB), block(2, 3, ETB), block(1, 3, ETB) + block(3, 3, EOT)}, true,
     {"L1", "L2", "L3"}, framesOf("RAA"), "<<< Block received again: dropped (block 1 of 3, 2 kept) >>>"},
    {"a reply of another request is dropped",
     {block(1, 2, ETB), frame("XC,E,\x06", EOT) + frame("TV,R,0001,0001,01\rX", EOT) + block(2, 2, EOT)}, true,
     {"L1", "L2"}, framesOf("RA"), "<<< Stale reply XC,E dropped: awaiting DR,R >>>"},
    // The acknowledgement of block 1 is lost: the refusal of the time-out brings it again.
    {"a copy answering a refusal after the acknowledgement is acknowledged",
     {block(1, 2, ETB), {}, block(1, 2, ETB), block(2, 2, EOT)}, true, {"L1", "L2"}, framesOf("RANA"),
     "<<< Block received again: not kept twice (block 1 of 2, 1 kept) >>>"},
    // The request went out twice before block 1 came: one answer to it may still be due, and the
    // first copy after the refusal may be that one: it is refused at once; the next copy answers
    // a refusal.
    {"a copy that may be a late answer still due is asked for again",
     {{}, block(1, 2, ETB), {}, block(1, 2, ETB), block(1, 2, ETB), block(2, 2, EOT)}, true, {"L1", "L2"},
     framesOf("RRANNA"),
     "<<< Block received again: a late answer or an answer to the refusal, asked again (block 1 of 2, 1 kept) >>>"},
    // A copy that comes before any refusal since the acknowledgement can only be a late answer.
    {"a late answer before any refusal is dropped",
     {{}, block(1, 2, ETB), block(1, 2, ETB) + block(2, 2, EOT)}, true, {"L1", "L2"}, framesOf("RRA"),
     "<<< Block received again: dropped, a late answer (block 1 of 2, 1 kept) >>>"},
    // The copy that answers the refusal ends the answer, though its envelope says two blocks: its
    // end is damaged, it is refused and comes again.
    {"a copy that ends the answer before the last block is refused",
     {block(1, 2, ETB), {}, block(1, 2, EOT), block(1, 2, ETB), block(2, 2, EOT)}, true, {"L1", "L2"},
     framesOf("RANNA"), "<<< Block received again with another count or end: refused (block 1 of 2, 1 kept) >>>"},
    // The station field holds a control character: the frame cannot be read, whatever its checksum.
    {"a frame with a control character in its station field is refused",
     {block(1, 2, ETB), station("\x01\x01\x01\x01", "DR,RDR,R,0002,0002,01\rLX", EOT), block(2, 2, EOT)}, true,
     {"L1", "L2"}, framesOf("RAN"), "<<< Format error >>>"},
    // A bare acknowledgement with no envelope is an empty answer only to the calibration history.
    {"a bare acknowledgement is no empty trend", {frame("DR,R,\x06", EOT), block(1, 1, EOT)}, true, {"L1"},
     {kIntervalRequest, frame("DR,R,\x15", EOT)}, "<<< Block without a block number >>>"},
};

}  // namespace

TEST_F(BlockSequence, OnlyTheNextBlockIsTakenAndTheDownloadEndsOnlyWithTheLast) {
    for (const SequenceCase &c : kCases) {
        SCOPED_TRACE(c.name);
        answers = c.answers;
        framesSeen = 0;
        peer.clearReceived();
        replies.clear();
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));

        EXPECT_EQ(download(), c.done);
        EXPECT_EQ(link->Status(), c.done ? uclHvif::StatusDone : uclHvif::StatusFailed);
        QStringList kept;
        for (const uclHvif::Reply &reply : replies)
            kept << reply.Fields.value(reply.FieldCount() - 1);
        EXPECT_EQ(kept, c.kept);
        PtyPeer::waitFor([] { return false; }, 50);  // nothing more goes out
        EXPECT_EQ(sentFrames(), c.sent);
        if (c.logLine) {
            EXPECT_TRUE(serialLog().contains(QLatin1String(c.logLine))) << serialLog().toStdString();
        }
    }
}
