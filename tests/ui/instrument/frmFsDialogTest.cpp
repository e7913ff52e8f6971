// The factory-setting editor on a record: what OK copies back, the measurement type's channel
// rebuild, the dummy serial's limits, and Cancel.
#include "core/Settings.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "ui/instrument/frmFsDialog.h"
#include "ui/main/ArtefactsHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::Key;

namespace {

// Tests the factory-setting editor (frmFsDialog) on a clsInstrument record. Each test registers a
// scripted action with the ScriptedDialogs seam, then runs the editor modally. The action works
// the "vfgDatas" grid and ends with OK, Cancel or the close box. The record's change flags are
// then read back to see what the editor stored. The fixture fills channels 0 to 6 of the default
// instrument with "GAS<n>" values, gives the record "OLD<n>" values, and clears the record's
// flags, so every raised flag comes from the editor itself.
bool AnyFlag(const clsInstrument &r) {
    bool any = r.Change_DummySerial() || r.Change_LogOverWrite() || r.Change_MeasType() || r.Change_HCType() ||
               r.Change_DispMode() || r.Change_FlowAdjust();
    for (int16_t n = 0; n <= 6; ++n) any = any || r.Change_GasEnable(n);
    return any;
}

// The default table gets distinct per-channel numbers (100+n, 10+n, 20+n, 50+n). A rebuilt channel
// can then be traced back to its slot in that table.
class FactoryEditor : public testing::Test {
protected:
    void SetUp() override {
        clsInstrument &defaults = *DefaultInstrument();
        for (int16_t n = 0; n <= 6; ++n) {
            defaults.setGasName(n, QStringLiteral("GAS%1").arg(n));
            defaults.setGasUnit(n, QStringLiteral("ppm"));
            defaults.setGasFullScale(n, 100 + n);
            defaults.setGasDesit(n, 1);
            defaults.setGasPoint(n, 0);
            defaults.setWarning(n, 10 + n);
            defaults.setAlarm(n, 20 + n);
            defaults.setAutoCalib(n, 50 + n);
        }
        // Each scalar field gets a non-default value. OK without edits must leave these values as
        // they are, with no flag raised.
        record.setDummySerial(QStringLiteral("DUMMY1"));
        record.setLogOverWrite(1);
        record.setMeasType(3);
        record.setHCType(0);
        record.setDispMode(1);
        record.setFlowAdjust(42);
        // A negative ROM number is shown zero-padded as "-00005" in grid row 7.
        record.setRomNumber(-5);
        for (int16_t n = 0; n <= 6; ++n) {
            record.setGasName(n, QStringLiteral("OLD%1").arg(n));
            // Channels 0 to 2 start enabled and 3 to 6 disabled. The warning and alarm levels are
            // set to 1 and 2, which differ from every default-table value.
            record.setGasEnabled(n, n < 3);
            record.setWarning(n, 1);
            record.setAlarm(n, 2);
        }
        // Clears the flags raised by the setters above. Without this, AnyFlag would be true before
        // the editor ever runs.
        record.ClearChangeFlags();
    }

    // The editor shown through the modal step, worked by `action`, which ends with OK or Cancel.
    int Edit(const std::function<void(frmFsDialog &, FlexGrid &)> &action) {
        // The scripted action is registered before the editor exists, because ShowModal blocks.
        // The seam runs the action once the dialog is shown. A failed ASSERT inside the lambda
        // returns only from the lambda.
        dialogs.answerModal([&](QDialog &window) {
            auto &editor = static_cast<frmFsDialog &>(window);
            auto *grid = editor.findChild<FlexGrid *>("vfgDatas");
            ASSERT_NE(grid, nullptr);
            action(editor, *grid);
        });
        // The editor is built on the fixture's record, so OK writes straight into `record`.
        frmFsDialog editor(record);
        // Returns the dialog's result code, which the Cancel and close-box test compares with
        // QDialog::Rejected.
        return ShowModal(editor);
    }
    static void Press(QDialog &window, const char *button) { window.findChild<QPushButton *>(button)->click(); }
    static void Choose(FlexGrid &grid, int row, const QString &item) {
        // Every choice is made in column 1, the value column; column 2 holds the row's list of
        // allowed values.
        ASSERT_TRUE(testsupport::EditCell(grid, row, 1, item));
    }

    testsupport::ScriptedDialogs dialogs;
    clsInstrument record;
};

}  // namespace

TEST_F(FactoryEditor, ShowsTheRecordAndOkWithoutEditsChangesNothing) {
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        const QStringList shown = {grid.TextMatrix(1, 1), grid.TextMatrix(2, 1), grid.TextMatrix(3, 1),
                                   grid.TextMatrix(4, 1), grid.TextMatrix(5, 1), grid.TextMatrix(6, 1),
                                   grid.TextMatrix(7, 1), grid.TextMatrix(8, 1)};
        // The grid rows are the dummy serial, log overwrite, measurement type, HC type, display
        // mode, flow adjust, ROM number and an empty last row. MeasType 3 is shown as "TQ-353" and
        // HCType 0 as "AUTO".
        EXPECT_EQ(shown, (QStringList{"DUMMY1", "On", "TQ-353", "AUTO", "2 Elements", "42", "-00005", ""}));
        // Column 2 holds a row's choices separated by "|". It is hidden by a width of 0, as the
        // next checks confirm.
        EXPECT_EQ(grid.TextMatrix(3, 2), "TQ-351|TQ-352|TQ-353");
        EXPECT_EQ(grid.ColWidth(0), 3321);
        EXPECT_EQ(grid.ColWidth(2), 0);
        SaveArtefact(&editor, QStringLiteral("frmFsDialog"));
        Press(editor, "cmdOK");
    });
    EXPECT_FALSE(AnyFlag(record));
    EXPECT_EQ(record.MeasType(), 3);
    EXPECT_EQ(record.GasName(0), "OLD0");
}

// A value outside a row's list shows an empty cell; left untouched it keeps what the record
// holds, and nothing is rebuilt.
TEST_F(FactoryEditor, AnUntouchedValueOutsideItsListIsKept) {
    // MeasType 0 and HCType 4 match no list entry, so their cells show empty. OK must not read the
    // empty text back into the record.
    record.setMeasType(0);
    record.setHCType(4);
    record.ClearChangeFlags();
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        EXPECT_EQ(grid.TextMatrix(3, 1), "");
        EXPECT_EQ(grid.TextMatrix(4, 1), "");
        Press(editor, "cmdOK");
    });
    EXPECT_FALSE(AnyFlag(record));
    EXPECT_EQ(record.MeasType(), 0);
    EXPECT_EQ(record.HCType(), 4);
}

TEST_F(FactoryEditor, ANewMeasurementTypeRebuildsTheChannelsFromTheDefaultTable) {
    // Each case gives the starting type, the choice typed, the stored type, the name that channels
    // 0 and 1 take, and the channels left disabled.
    const struct {
        int from;
        const char *choice;
        int type;
        const char *firstNames;
        QList<int> off;
    } cases[] = {
        {3, "TQ-351", 1, "CH4", {5, 6}},
        {1, "TQ-352", 2, "HC", {3, 4, 6}},
        {1, "TQ-353", 3, "HC", {3, 4}},
    };
    for (const auto &c : cases) {
        // The type is reset and the flags cleared on every pass, so each case starts from a known
        // state.
        record.setMeasType(c.from);
        record.ClearChangeFlags();
        Edit([&](frmFsDialog &editor, FlexGrid &grid) {
            Choose(grid, 3, QString::fromLatin1(c.choice));
            Press(editor, "cmdOK");
        });
        EXPECT_EQ(record.MeasType(), c.type);
        EXPECT_TRUE(record.Change_MeasType());
        for (int16_t n = 0; n <= 6; ++n) {
            SCOPED_TRACE(n);
            const bool off = c.off.contains(n);
            // A rebuild raises the enable flag on all seven channels, even those whose enabled
            // state is unchanged.
            EXPECT_TRUE(record.Change_GasEnable(n));
            EXPECT_EQ(record.GasEnabled(n), !off);
            // Channels 0 and 1 take a type-specific name, e.g. "CH4" for TQ-351. The others take
            // "GAS<n>" from the default table.
            EXPECT_EQ(record.GasName(n), n <= 1 ? QString::fromLatin1(c.firstNames) : QStringLiteral("GAS%1").arg(n));
            EXPECT_EQ(record.GasFullScale(n), 100 + n);
            // A disabled channel's warning, alarm and auto-cal are set to -101. An enabled one
            // takes the default table's 10+n, 20+n and 50+n; for example, channel 2 takes 12, 22
            // and 52.
            EXPECT_EQ(record.Warning(n), off ? -101 : 10 + n);
            EXPECT_EQ(record.Alarm(n), off ? -101 : 20 + n);
            EXPECT_EQ(record.AutoCalib(n), off ? -101 : 50 + n);
        }
        // The rebuild touches only the channels; the unedited serial and HC-type fields stay
        // unflagged.
        EXPECT_FALSE(record.Change_DummySerial());
        EXPECT_FALSE(record.Change_HCType());
    }
}

TEST_F(FactoryEditor, ChoosingTheTypeTheRecordHasRebuildsNothing) {
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        // "TQ-353" equals the record's type 3, so no rebuild happens. Only the HC-type change is
        // stored, with MANUAL stored as 1.
        Choose(grid, 3, QStringLiteral("TQ-353"));
        Choose(grid, 4, QStringLiteral("MANUAL"));
        Press(editor, "cmdOK");
    });
    EXPECT_FALSE(record.Change_MeasType());
    EXPECT_FALSE(record.Change_GasEnable(0));
    EXPECT_EQ(record.GasName(0), "OLD0");
    EXPECT_TRUE(record.Change_HCType());
    EXPECT_EQ(record.HCType(), 1);
}

// The dummy serial takes at most 12 characters: a 13th key is dropped, a pasted 13-character
// text keeps the editor open; an emptied serial is stored as "*".
TEST_F(FactoryEditor, TheDummySerialTakesTwelveCharacters) {
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        grid.setRow(1);
        grid.setCol(1);
        Key(&grid, Qt::Key_F2);
        auto *entry = grid.findChild<QLineEdit *>();
        ASSERT_NE(entry, nullptr);
        // Eleven characters, so "L" makes twelve, the limit. "M" is then dropped, and "_" is
        // refused by the character filter.
        entry->setText(QStringLiteral("ABCDEFGHIJK"));
        Key(entry, Qt::Key_L, "L");
        Key(entry, Qt::Key_M, "M");  // the 13th: dropped
        Key(entry, Qt::Key_Underscore, "_");  // never allowed
        EXPECT_EQ(entry->text(), "ABCDEFGHIJKL");
        Key(entry, Qt::Key_Return);
        EXPECT_EQ(grid.TextMatrix(1, 1), "ABCDEFGHIJKL");

        Key(&grid, Qt::Key_F2);
        entry = grid.findChild<QLineEdit *>();
        ASSERT_NE(entry, nullptr);
        // Text set directly bypasses the per-key filter. The 13-character length is therefore
        // caught when the entry is committed, not while typing.
        entry->setText(QStringLiteral("ABCDEFGHIJKLM"));
        Key(entry, Qt::Key_Return);
        EXPECT_NE(grid.findChild<QLineEdit *>(), nullptr) << "a 13-character serial keeps the editor open";
        EXPECT_EQ(grid.TextMatrix(1, 1), "ABCDEFGHIJKL");
        // Escape closes the still-open editor so OK can run. The cell keeps the last committed
        // twelve-character serial.
        Key(grid.findChild<QLineEdit *>(), Qt::Key_Escape);
        Press(editor, "cmdOK");
    });
    EXPECT_EQ(record.DummySerial(), "ABCDEFGHIJKL");
    EXPECT_TRUE(record.Change_DummySerial());

    record.ClearChangeFlags();
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        // A cell of only blanks is stored as "*", as the check below shows.
        grid.setTextMatrix(1, 1, QStringLiteral("   "));
        Press(editor, "cmdOK");
    });
    EXPECT_EQ(record.DummySerial(), "*");
}

TEST_F(FactoryEditor, ReadOnlyRowsAndCancelStoreNothing) {
    EXPECT_EQ(Edit([](frmFsDialog &editor, FlexGrid &grid) {
                  // Rows 6 to 8 are read-only: F2 opens no line editor on them.
                  for (int row : {6, 7, 8}) {
                      grid.setRow(row);
                      grid.setCol(1);
                      Key(&grid, Qt::Key_F2);
                      EXPECT_EQ(grid.findChild<QLineEdit *>(), nullptr) << row;
                  }
                  // The type is changed and then cancelled. No flag may show the rebuild or the
                  // change.
                  Choose(grid, 3, QStringLiteral("TQ-351"));
                  Press(editor, "cmdCancel");
              }),
              QDialog::Rejected);
    EXPECT_FALSE(AnyFlag(record));

    EXPECT_EQ(Edit([](frmFsDialog &editor, FlexGrid &grid) {
                  Choose(grid, 2, QStringLiteral("Off"));
                  // Closing through the title bar gives the same rejected result as Cancel, and
                  // the log-overwrite change is discarded.
                  editor.close();  // the close box
              }),
              QDialog::Rejected);
    EXPECT_FALSE(AnyFlag(record));
    EXPECT_EQ(record.LogOverWrite(), 1);
}

// A pasted dummy serial obeys the same character rule as typed keys: a text holding a character
// the instrument's identity fields cannot take keeps the editor open and is never stored.
TEST_F(FactoryEditor, APastedSerialWithACharacterTheKeysRefuseCannotBeCommitted) {
    // The refused texts contain a comma, a tab, a non-ASCII letter, an underscore and a CJK
    // character. Each is pasted, which skips the key filter, so only the commit check can refuse
    // it.
    const QString refused[] = {QStringLiteral("AB,CD"), QStringLiteral("AB\tCD"), QStringLiteral("ABÄCD"),
                               QStringLiteral("AB_CD"), QStringLiteral("AB\u3042")};
    for (const QString &pasted : refused) {
        Edit([&](frmFsDialog &editor, FlexGrid &grid) {
            grid.setRow(1);
            grid.setCol(1);
            Key(&grid, Qt::Key_F2);
            auto *entry = grid.findChild<QLineEdit *>();
            ASSERT_NE(entry, nullptr);
            // The editor is cleared before pasting, so the text equals the pasted string exactly,
            // as the ASSERT requires.
            entry->clear();
            QApplication::clipboard()->setText(pasted);
            entry->paste();
            ASSERT_EQ(entry->text(), pasted);
            Key(entry, Qt::Key_Return);
            EXPECT_NE(grid.findChild<QLineEdit *>(), nullptr) << "the editor stays open for " << pasted.toStdString();
            EXPECT_EQ(grid.TextMatrix(1, 1), "DUMMY1");
            SaveArtefact(&editor, QStringLiteral("frmFsDialog-refused-paste"));
            Key(grid.findChild<QLineEdit *>(), Qt::Key_Escape);
            Press(editor, "cmdOK");
        });
        EXPECT_EQ(record.DummySerial(), "DUMMY1") << pasted.toStdString();
        EXPECT_FALSE(record.Change_DummySerial()) << pasted.toStdString();
    }

    // Blanks, "*", "-", digits and letters pass, pasted or not.
    Edit([](frmFsDialog &editor, FlexGrid &grid) {
        // Blanks, "*", "-", digits and both letter cases pass the commit check.
        ASSERT_TRUE(testsupport::EditCell(grid, 1, 1, QStringLiteral("A-1 *z")));
        Press(editor, "cmdOK");
    });
    EXPECT_EQ(record.DummySerial(), "A-1 *z");
}
