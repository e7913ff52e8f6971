// The commands under the Log Browse views: print, copy and export the log on show, show or hide
// the summary, and leave the page. What the window itself does for them (printing, leaving,
// keeping the last export's file) comes through the view's host.
#include "ui/views/LogBrowseView.h"

#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/ProgramValues.h"
#include "logs/clsAlarm.h"
#include "logs/clsHistory.h"
#include "logs/clsInterval.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/print/PrintRequest.h"
#include "ui/views/BrowseText.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>

#include <stdexcept>

namespace {

QByteArray BmpBytes(const QImage &picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP"))
        throw std::runtime_error("The graph has no picture to save.");
    return bytes;
}

}  // namespace

void LogBrowseView::cmdBrowse_Click(int index) {
    // A failed copy or export says what was not done; the others say what failed.
    const int failureText = index == 1 ? 5721 : index == 2 ? 5720 : 0;
    const int failureTitle = index == 1 ? 5157 : index == 2 ? 5158 : 5001;
    const bool done = guarded(
        [this, index] {
            switch (index) {
            case 0: printShownLog(); break;
            case 1: copyShownLog(); break;
            case 2: exportShownLog(); break;
            case 3:
                vfgSummary_->setVisible(vfgSummary_->isHidden());
                if (host_.layOut)
                    host_.layOut();
                break;
            case 4:
                if (host_.returnFromPage)
                    host_.returnFromPage();
                break;
            }
        },
        failureText, failureTitle);
    if (done)
        redrawGraph();
}

QString LogBrowseView::MakeBrowseText(const QString &separator) {
    const int32_t types = shownType();
    switch (types) {
    case 1: return IntervalTrendText(BrowsedInterval(), separator);
    case 2: return AlarmTrendText(BrowsedAlarm(), separator);
    case 3: return HistoryText(BrowsedHistory(), separator);
    case 5:
    case 6:
    case 7: return EventLogText(types, SelectedSeqNo, separator);
    default: return {};
    }
}

QString LogBrowseView::ExportFileProposal(const QString &lastExportFile, const QString &extension) {
    if (lastExportFile.isEmpty())
        return ProgramFile(QStringLiteral("Sample.") + extension);
    const qsizetype nameStart = lastExportFile.lastIndexOf(u'/') + 1;
    const qsizetype dot = lastExportFile.lastIndexOf(u'.');
    if (dot <= nameStart)
        return lastExportFile + u'.' + extension;
    if (lastExportFile.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        return lastExportFile;
    return lastExportFile.left(dot + 1) + extension;
}

void LogBrowseView::printShownLog() {
    PrintRequest request;
    request.PrintType = optBrowse_[0]->isChecked() ? 0 : -1;
    request.DataType = shownType();
    // The trend-search window's alarm trend prints from its record alone.
    if (!host_.searchWindow)
        request.SeqNo = SelectedSeqNo;
    if (request.DataType == 1) {
        request.IntervalData = &BrowsedInterval();
        // The table pages print the table as it stands now.
        if (request.PrintType == 0)
            request.grid = TakeGridSnapshot(*vfgBrowse_);
    } else if (request.DataType == 2) {
        request.AlarmData = &BrowsedAlarm();
    }
    if (host_.print)
        host_.print(request);
}

void LogBrowseView::copyShownLog() {
    // Built first: a text that cannot be built leaves the clipboard as it was.
    if (optBrowse_[0]->isChecked()) {
        const QString text = MakeBrowseText(QStringLiteral("\t"));
        QGuiApplication::clipboard()->setText(text);
    } else {
        // The kept picture: no cursor line or read-out, which lie over it.
        QGuiApplication::clipboard()->setImage(zelGraph_->Picture()->image());
    }
}

void LogBrowseView::exportShownLog() {
    const bool table = optBrowse_[0]->isChecked();
    const QString lastExportFile = host_.lastExportFile ? *host_.lastExportFile : QString();
    FileRequest request;
    request.fileName = ExportFileProposal(lastExportFile, table ? QStringLiteral("csv") : QStringLiteral("bmp"));
    request.filter = LoadMessage(table ? 5701 : 5712);
    request.filterIndex = 1;
    const FileAnswer file = Dialogs().saveFile(request);
    if (!file.accepted || !ReplaceConfirmed(file.fileName))
        return;

    // "Tab csv" is the second filter; the file keeps the name it was given, whatever the filter.
    const QByteArray bytes = table ? (MakeBrowseText(file.filterIndex == 2 ? QStringLiteral("\t") : QStringLiteral(",")) +
                                      QLatin1String("\r\n"))
                                         .toUtf8()
                                   : BmpBytes(zelGraph_->Picture()->image());
    FileReplacement replacement(file.fileName);
    replacement.write(bytes);
    replacement.commit();
    if (host_.lastExportFile)
        *host_.lastExportFile = file.fileName;
}
