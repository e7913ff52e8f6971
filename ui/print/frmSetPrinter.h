#pragma once
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The system's print queues in its order, and its default queue.
struct PrintQueues {
    QStringList names;
    QString defaultName;
};
// The queues printing offers: the system's, or those of the source installed (tests install
// their own; an empty source restores the system's).
PrintQueues AvailablePrintQueues();
void SetPrintQueueSource(std::function<PrintQueues()> source);

// The entry offered when no print queue exists: the report goes to a PDF file.
inline constexpr const char *kPdfFileEntry = "PDF file";

// The printer list: a drop-down list of the printers, the current one preselected (the last of
// equal names; none when none matches). OK gives the chosen entry's index in SelNo, Cancel, Esc
// and the close box give -1. Shown modally through the dialog seam.
class frmSetPrinter : public QDialog {
    Q_OBJECT
public:
    frmSetPrinter(const QStringList &printers, const QString &current, QWidget *parent = nullptr);

    int16_t SelNo() const { return selNo_; }

private:
    QLabel *lblPrinter_;
    QComboBox *cmbList_;
    QPushButton *cmdOk_;
    QPushButton *cmdCan_;
    int16_t selNo_ = -1;
};
