/*
 * Supplies the list of print queues and the modal dialog that picks one of them.
 * AvailablePrintQueues asks QPrinterInfo unless another source was installed through
 * SetPrintQueueSource. Both functions share that source through a function-local static. The
 * dialog fills its combo box from the given names, preselects the current one and keeps the pick
 * in selNo_.
 */
#include "ui/print/frmSetPrinter.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

std::function<PrintQueues()> &QueueSource() {
    // The source starts out empty, which means the system's queues are used.
    static std::function<PrintQueues()> source;
    return source;
}

}  // namespace

PrintQueues AvailablePrintQueues() {
    // An empty std::function tests false, so installing an empty source falls back to
    // QPrinterInfo.
    if (QueueSource())
        return QueueSource()();
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

void SetPrintQueueSource(std::function<PrintQueues()> source) { QueueSource() = std::move(source); }

frmSetPrinter::frmSetPrinter(const QStringList &printers, const QString &current, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblPrinter_(new QLabel(QStringLiteral("Printer"), this)), cmbList_(new QComboBox(this)),
      cmdOk_(new QPushButton(QStringLiteral("OK"), this)), cmdCan_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmSetPrinter"));
    setWindowTitle(QStringLiteral("Printer List"));
    lblPrinter_->setObjectName(QStringLiteral("Label1"));
    cmbList_->setObjectName(QStringLiteral("cmbList"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdCan_->setObjectName(QStringLiteral("cmdCan"));
    QFont uiFont = font();
    CopyFont(uiFont, Settings().UiFont);
    setFont(uiFont);

    // Every size and position is given in twips and converted to pixels.
    setFixedSize(TwipsToPixels(4200), TwipsToPixels(870));
    PlaceInTwips(*lblPrinter_, 0, 120, 972, 252);
    PlaceInTwips(*cmbList_, 1080, 120, 3012, 276);
    PlaceInTwips(*cmdOk_, 360, 480, 1452, 372);
    PlaceInTwips(*cmdCan_, 1920, 480, 1452, 372);
    cmbList_->setEditable(false);
    cmdOk_->setDefault(true);
    cmdOk_->setAutoDefault(true);
    cmdCan_->setAutoDefault(false);

    cmbList_->addItems(printers);
    // When current is not in the list, lastIndexOf gives -1 and no entry is current. OK then
    // stores -1, which the caller treats as a cancel.
    cmbList_->setCurrentIndex(int(printers.lastIndexOf(current)));
    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        selNo_ = int16_t(cmbList_->currentIndex());
        accept();
    });
    // Cancel, Esc and the close box all reject.
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
    // Every rejection resets the choice, so reusing a dialog that was accepted and then cancelled
    // still yields -1.
    connect(this, &QDialog::rejected, this, [this] { selNo_ = -1; });
}

#include "moc_frmSetPrinter.cpp"
