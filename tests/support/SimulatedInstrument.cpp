/*
 * Helpers that start the pseudo-terminal simulator for a test, build an instrument on it from a
 * description, and list the request heads the simulator received.
 */
#include "support/SimulatedInstrument.h"

#include "sim/Description.h"

#include <gtest/gtest.h>

namespace testsupport {

void StartOnFirstPort(sim::Simulator &sim) {
    // ASSERT_TRUE returns from this function on failure, so the first port is pointed at the slave
    // path only once the simulator has started.
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    qputenv("TQ35X_COM1", sim.slavePath().toLocal8Bit());
}

std::unique_ptr<sim::Instrument> DescribedInstrument(sim::Simulator &sim, const QString &description) {
    sim::Memory memory = sim::Memory::standard();
    QString error;
    if (!sim::readDescription(description, memory, &error)) {
        ADD_FAILURE() << "the description does not read: " << error.toStdString();
        return nullptr;
    }
    return std::make_unique<sim::Instrument>(sim, memory);
}

// Texts shorter than five bytes, or ending in 0x06 or 0x15, are skipped; every other text adds its
// first five bytes.
QStringList RequestHeads(const sim::Simulator &sim) {
    QStringList heads;
    for (const QByteArray &text : sim.hostTexts())
        if (text.size() >= 5 && !text.endsWith(char(0x06)) && !text.endsWith(char(0x15)))
            heads << QString::fromLatin1(text.left(5));
    return heads;
}

}  // namespace testsupport
