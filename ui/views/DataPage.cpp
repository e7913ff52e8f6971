/*
 * Fills the Data page's summary grid and carries out the Delete command. ShowLogSummary decodes
 * the key, records the selected log, resets the grid to its two heads and writes the summary for
 * the log's type from the database. finishSummary then refreshes the grid and emits SummaryShown,
 * even after a failure. A delete runs the password prompt, dispatches on the key's last word, asks
 * for confirmation and deletes inside a transaction. dropDeletedSelection then checks the global
 * selection and shownLog_ against Log_Head, so a summary or selection naming a removed log falls
 * back to the folder placeholder.
 */
#include "ui/views/DataPage.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/common/GridRow.h"
#include "ui/common/frmPassword.h"
#include "ui/views/LogNavigator.h"
#include "ui/views/LogSummaries.h"

#include <QPushButton>
#include <QTreeWidgetItem>

namespace {

// Any answer other than Yes counts as a refusal.
bool Confirmed(const QString &text, const QString &title) {
    return MsgBox(text, MsgButtons::YesNo, MsgIcon::Question, title) == MsgResult::Yes;
}

}  // namespace

DataPage::DataPage(LogNavigator &navigator, FlexGrid &vfgLog, QPushButton &cmdDetail, QPushButton &cmdLogInst,
                   QObject *parent)
    : QObject(parent), navigator_(navigator), vfgLog_(vfgLog), cmdDetail_(cmdDetail), cmdLogInst_(cmdLogInst) {
    // The summaries leave a current cell behind; it is marked only while the grid has the focus.
    vfgLog_.setHighLight(FlexGrid::HighlightWithFocus);
}

// The error is caught here so that finishSummary still refreshes the grid and emits SummaryShown.
// Only after that is the failure shown.
void DataPage::ShowLogSummary(const QString &key) {
    QString failure;
    try {
        summarise(key);
    } catch (const std::exception &error) {
        failure = ErrorText(error);
    }
    finishSummary();
    if (!failure.isEmpty())
        ShowDataPageFailure(failure);
}

void DataPage::summarise(const QString &key) {
    // The commands are enabled first; writeFolderSummary disables them again for folder keys.
    cmdDetail_.setEnabled(true);
    cmdLogInst_.setEnabled(true);
    const QString letter = KeyLastWord(key);
    const LogKind *kind = KindOfLogLetter(letter);
    int32_t seqNo = 0;
    // A key whose last word is no log letter leaves SelectedLogType and SelectedSeqNo as they
    // were.
    if (kind) {
        seqNo = KeyLeadingNumber(key);
        SelectedLogType = kind->types;
        SelectedSeqNo = seqNo;
    }
    vfgLog_.Clear();
    vfgLog_.setCols(2);
    vfgLog_.setRows(2);
    vfgLog_.setTextMatrix(0, 0, LoadMessage(5105));
    vfgLog_.setTextMatrix(0, 1, LoadMessage(5106));
    // This is forgotten before the database opens, so a failed open leaves no log recorded as
    // shown.
    shownLog_.reset();
    if (IsFolderLetter(letter) || IsTypeLetter(letter)) {
        writeFolderSummary();
        return;
    }
    // A letter that is neither a folder, a type nor a log leaves just the two heads.
    if (!kind)
        return;
    Database db = OpenLogDatabase(false);
    // Recorded only after the database has opened.
    shownLog_ = ShownLog{kind->types, seqNo};
    // Types 1 and 2 get a trend summary and 3 a history summary. Every other type, the event logs,
    // gets an event summary.
    switch (kind->types) {
    case 1:
    case 2:
        WriteTrendSummary(vfgLog_, db, *kind, seqNo);
        break;
    case 3:
        WriteHistorySummary(vfgLog_, db, seqNo);
        break;
    default:
        WriteEventSummary(vfgLog_, db, *kind, seqNo);
        break;
    }
}

// Unlike a log summary, this leaves SelectedLogType and SelectedSeqNo untouched.
void DataPage::ShowFolderSummary() {
    vfgLog_.Clear();
    shownLog_.reset();
    writeFolderSummary();
    finishSummary();
}

void DataPage::writeFolderSummary() {
    vfgLog_.setCols(2);
    vfgLog_.setRows(2);
    WriteGridRow(vfgLog_, 0, 0, false, {LoadMessage(5604), LoadMessage(5605)});
    WriteGridRow(vfgLog_, 1, 0, false, {LoadMessage(5622), LoadMessage(5623)});
    cmdDetail_.setEnabled(false);
    cmdLogInst_.setEnabled(false);
    // All cells are left-aligned first, then the heading cells (0, 0) to (0, 1) are centred.
    vfgLog_.setColAlignment(-1, FlexGrid::AlignLeftCenter);
    vfgLog_.setCellAlignment(0, 0, 0, 1, FlexGrid::AlignCenterCenter);
}

void DataPage::finishSummary() {
    vfgLog_.Refresh();
    emit SummaryShown();
}

void DataPage::mnuDeleteClick(const QString &key) {
    try {
        // Cleared before the prompt so that only an acceptance in this prompt counts. The inner
        // scope destroys the dialog before any database work starts.
        PasswordAccepted = false;
        {
            frmPassword prompt(vfgLog_.window());
            ShowModal(prompt);
        }
        if (!PasswordAccepted || key.isEmpty())
            return;
        Database db = OpenLogDatabase(false);
        const QString letter = KeyLastWord(key);
        // Dispatch order is root "#", then folder or type letters, then log letters. Any other
        // letter deletes nothing.
        if (letter == QLatin1String("#"))
            deleteEverything(db);
        else if (IsFolderLetter(letter) || IsTypeLetter(letter))
            deleteUnderNode(db, key);
        else if (const LogKind *kind = KindOfLogLetter(letter))
            deleteLog(db, key, *kind);
    } catch (const std::exception &error) {
        ShowDataPageFailure(ErrorText(error));
    }
}

void DataPage::deleteEverything(Database &db) {
    if (!Confirmed(LoadMessage(5317), LoadMessage(5318)))
        return;
    {
        // The commit comes only after every delete. An exception in between skips it and reaches
        // the handler in mnuDeleteClick.
        Database::Transaction transaction(db);
        db.exec(QStringLiteral("DELETE FROM Log_Head"));
        for (const QString &table : AllDetailTables())
            db.exec(QStringLiteral("DELETE FROM %1").arg(table));
        transaction.commit();
    }
    // Runs after the commit, so the check sees the rows as gone.
    dropDeletedSelection(db);
    TreeDirty = true;
    navigator_.BuildLogTree();
    navigator_.FillLogList(kRootKey);
}

void DataPage::deleteUnderNode(Database &db, const QString &key) {
    if (!Confirmed(LoadMessage(5339), LoadMessage(5340)))
        return;
    // A key that names no node has no condition: nothing is deleted.
    const LogFilter filter = navigator_.KeyToWhereClause(key);
    if (!filter.condition.isEmpty()) {
        Database::Transaction transaction(db);
        // The detail rows go first because their subquery finds the RelNo values through Log_Head.
        // Deleting the head rows first would leave the details behind.
        for (const QString &table : AllDetailTables())
            db.exec(QStringLiteral("DELETE FROM %1 WHERE RelNo IN (SELECT SeqNo FROM Log_Head WHERE %2)")
                        .arg(table, filter.condition),
                    filter.values);
        db.exec(QStringLiteral("DELETE FROM Log_Head WHERE %1").arg(filter.condition), filter.values);
        transaction.commit();
    }
    dropDeletedSelection(db);
    // The rebuilt tree selects what stands where the node's parent stood.
    const QTreeWidgetItem *node = navigator_.nodeOf(key);
    const int parentPosition = navigator_.NodePosition(node ? node->parent() : nullptr);
    TreeDirty = true;
    navigator_.BuildLogTree();
    // When no node stands at that position any more, the root's list is shown instead.
    if (!navigator_.SelectNodeAt(parentPosition))
        navigator_.FillLogList(kRootKey);
}

void DataPage::deleteLog(Database &db, const QString &key, const LogKind &kind) {
    const QTreeWidgetItem *item = navigator_.listItemOf(key);
    // The confirmation names the list entry's text, or is empty when the key has no list item.
    if (!Confirmed(LoadMessage(5327, {item ? item->text(0) : QString()}), LoadMessage(5328)))
        return;
    const int32_t seqNo = KeyLeadingNumber(key);
    {
        Database::Transaction transaction(db);
        // Here the head row can go first, because the detail rows are matched by seqNo directly.
        db.exec(QStringLiteral("DELETE FROM Log_Head WHERE Types=? AND SeqNo=?"), {kind.types, seqNo});
        for (const QString &table : DetailTablesOf(kind))
            db.exec(QStringLiteral("DELETE FROM %1 WHERE RelNo=?").arg(table), {seqNo});
        transaction.commit();
    }
    // Only the list entry is removed; the tree is marked for rebuilding just when the selection
    // was the deleted log.
    navigator_.RemoveListItem(key);
    dropDeletedSelection(db);
}

void DataPage::dropDeletedSelection(Database &db) {
    const auto stored = [&db](int32_t types, int32_t seqNo) {
        return !db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types=? AND SeqNo=?"), {types, seqNo}).empty();
    };
    // A SelectedLogType of 0 means nothing is selected, and no query is made.
    const bool selectionGone = SelectedLogType != 0 && !stored(SelectedLogType, SelectedSeqNo);
    const bool summaryGone = shownLog_ && !stored(shownLog_->types, shownLog_->seqNo);
    if (selectionGone) {
        SelectedLogType = 0;
        SelectedSeqNo = 0;
        TreeDirty = true;  // its type folder may be empty now
    }
    // Either loss brings up the folder placeholder, which also forgets shownLog_.
    if (selectionGone || summaryGone)
        ShowFolderSummary();
}

#include "moc_DataPage.cpp"
