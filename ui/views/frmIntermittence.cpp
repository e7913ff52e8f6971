/*
 * Hosts a second LogBrowseView inside a dialog to show the alarm trend found by the trend search.
 * The constructor wires the view to the dialog through a Host of callbacks for layout, log kind,
 * print, return and icon switching. LoadWindow then copies the main window's font, size, position,
 * chosen view and check boxes, and loads the log named by TrendSearchSeqNo. LayOut passes the
 * current sizes to ComputeIntermittenceLayout and applies the places, visibility and column widths
 * it returns. The resize, state-change and show events run it again.
 */
#include "ui/views/frmIntermittence.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/SerialLogSink.h"
#include "core/VbError.h"
#include "instrument/DefaultInstrument.h"
#include "logs/clsAlarm.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "ui/common/WindowLoading.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/BrowseTables.h"
#include "ui/views/IntermittenceLayout.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/TrendSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

namespace {

QSizeF Twips(const QSize &pixels) { return QSizeF(PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height())); }

void SizeInTwips(QWidget *widget, double width, double height) {
    widget->resize(TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

frmIntermittence::frmIntermittence(LogBrowseView &mainPage, QWidget &mainWindow, QString &lastExportFile,
                                   std::function<void(const PrintRequest &request)> print)
    : QDialog(&mainWindow), mainPage_(mainPage), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmIntermittence"));
    // The dialog is built on the caller's stack and shown modally, so Qt must not delete it when
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    fraMenu_ = new QGroupBox(this);
    fraMenu_->setObjectName(QStringLiteral("fraMenu"));

    LogBrowseView::Host host;
    host.page = fraMenu_;
    host.layOut = [this] { LayOut(); };
    // The view asks the dialog for the log kind, which LoadSearchedLog sets from
    // TrendSearchLogType.
    host.logType = [this] { return logKind_; };
    host.searchWindow = true;
    host.print = std::move(print);
    // Return closes the window, as its close box does.
    host.returnFromPage = [this] { close(); };
    host.lastExportFile = &lastExportFile;
    // Switching between graph and table also swaps the window icon, so it matches the pointer
    // picture that view uses for a search.
    host.viewSwitched = [this](bool graph) { setWindowIcon(QIcon(graph ? Alarm0Picture() : AlarmGPicture())); };
    view_ = new LogBrowseView(std::move(host), this);

    // The design sizes of the controls the layout moves without sizing.
    SizeInTwips(view_->optBrowse(0), 1092, 252);
    SizeInTwips(view_->optBrowse(1), 972, 252);
    SizeInTwips(view_->chkEvent(), 1575, 252);
    view_->chkEvent()->hide();  // an alarm trend has no event lines
    for (int box = 0; box < 7; ++box)
        SizeInTwips(view_->chkBrowse(box), box == 3 ? 975 : 1092, 252);
    // Box 4 keeps this fixed caption, because setTexts fills boxes 0 to 3 with gas names and boxes
    // 5 and 6 from messages, but never box 4.
    view_->chkBrowse(4)->setText(QStringLiteral("Temp"));
    SizeInTwips(view_->cmbBrowse(), 1452, 300);
    // Enter presses no command of its own accord; Esc closes the window as the close box does.
    for (int i = 0; i < 5; ++i)
        view_->cmdBrowse(i)->setAutoDefault(false);
}

frmIntermittence::~frmIntermittence() = default;

void frmIntermittence::setTexts() {
    fraMenu_->setTitle(LoadMessage(5151));
    view_->optBrowse(0)->setText(LoadMessage(5152));
    view_->optBrowse(1)->setText(LoadMessage(5153));
    view_->chkEvent()->setText(LoadMessage(5160));
    const auto &gases = DefaultInstrument();
    // The first four boxes take the default instrument's gas names, index for index.
    for (int16_t box = 0; box < 4; ++box)
        view_->chkBrowse(box)->setText(gases->GasName(box));
    view_->chkBrowse(5)->setText(LoadMessage(5154));
    view_->chkBrowse(6)->setText(LoadMessage(5155));
    view_->lblZoom()->setText(LoadMessage(5156));
    view_->lblZoom()->adjustSize();
    // Message numbers for the five commands, in cmdBrowse index order.
    const int commands[5] = {5161, 5157, 5158, 5159, 9001};
    for (int i = 0; i < 5; ++i)
        view_->cmdBrowse(i)->setText(LoadMessage(commands[i]));
}

bool frmIntermittence::LoadWindow() {
    LoadStep("font", [this] {
        ApplyUiFont(*this);
        QFont bold = fraMenu_->font();
        bold.setBold(true);
        fraMenu_->setFont(bold);
    });
    LoadStep("title", [this] { setWindowTitle(ProgramTitle(ServiceMode)); });
    LoadStep("size", [this] {
        winId();  // the frame's extent is known once the window exists natively
        // The client size is adjusted by the difference between the two frames, so both outer
        // sizes match. Example: a main window of 800x600 with a 16x39 frame and a dialog frame of
        // 20x40 give a dialog client of 796x599.
        resize(mainWindow_.size() + FrameExtent(mainWindow_) - FrameExtent(*this));
        // The summary is shown only if the main page shows its own.
        view_->vfgSummary()->setVisible(!mainPage_.vfgSummary()->isHidden());
    });
    LoadStep("centre", [this] {
        // Falls back to the primary screen when the main window reports none.
        const QScreen *screen = mainWindow_.screen() ? mainWindow_.screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        const QSize outer = size() + FrameExtent(*this);
        // Centres the outer frame on the screen: a 1920-pixel-wide screen and an outer width of
        // 816 put the left edge at 552.
        move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
    });
    LoadStep("texts", [this] { setTexts(); });
    LoadStep("views", [this] {
        // Follows the main page's choice of view; the zoom label and the zoom box belong to the
        // graph view only.
        const bool graph = mainPage_.optBrowse(1)->isChecked();
        view_->vfgBrowse()->setVisible(!graph);
        view_->zelGraph()->setVisible(graph);
        view_->lblZoom()->setVisible(graph);
        view_->cmbBrowse()->setVisible(graph);
    });
    LoadStep("choices", [this] {
        for (int box = 0; box < 7; ++box)
            view_->chkBrowse(box)->setChecked(mainPage_.chkBrowse(box)->isChecked());
        view_->optBrowse(mainPage_.optBrowse(1)->isChecked() ? 1 : 0)->setChecked(true);
    });

    // The found log is the window's reason to be: without it the window does not open.
    try {
        if (!LoadSearchedLog()) {
            MsgBox(LoadMessage(5353), MsgButtons::OK, MsgIcon::Information, LoadMessage(5163));
            return false;
        }
    } catch (const std::exception &error) {
        const QString text = ErrorText(error);
        WriteSerialLogNote(QStringLiteral("Trend search window: ") + text);
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5163));
        return false;
    }
    // The switch shows the chosen view, loads the graph when it is shown and sets the icon.
    view_->optBrowse_Click();
    return true;
}

bool frmIntermittence::LoadSearchedLog() {
    // The frame is hidden while the log loads and shown again only after a successful load, so
    // after a failure it stays hidden.
    fraMenu_->hide();
    // Boxes 0 to 4 are copied again from the main page right before the log is filled.
    for (int box = 0; box < 5; ++box)
        view_->chkBrowse(box)->setChecked(mainPage_.chkBrowse(box)->isChecked());
    logKind_ = TrendSearchLogType;
    clsAlarm &log = view_->BrowsedAlarm();
    // The previous data is cleared before the new SeqNo is set and ReLoad reads the log.
    log.ClearDatas();
    // Commands 0 to 3 are enabled here; command 4 is left as it is.
    for (int command = 0; command <= 3; ++command)
        view_->cmdBrowse(command)->setEnabled(true);
    view_->chkEvent()->setEnabled(false);
    log.setSeqNo(TrendSearchSeqNo);
    if (!log.ReLoad())
        return false;
    // The frame title is followed, in parentheses, by message 5625, which is the folder text of
    // the alarm-trend kind (Types 2) in kLogKinds.
    fraMenu_->setTitle(LoadMessage(5151) + u'(' + LoadMessage(5625) + u')');
    view_->FillLoadedLog();
    fraMenu_->show();
    return true;
}

void frmIntermittence::LayOut() {
    // The resize inside LayOut raises resizeEvent, which calls LayOut again; this flag makes that
    // nested call return at once instead of laying out twice.
    if (layingOut_)
        return;
    layingOut_ = true;
    IntermittenceLayoutInput input;
    input.minimised = isMinimized();
    input.client = Twips(size());
    input.outer = Twips(size() + FrameExtent(*this));
    input.graphView = view_->optBrowse(1)->isChecked();
    input.summaryVisible = !view_->vfgSummary()->isHidden();
    // Only the frame's direct children are measured, keyed by object name, the same key the layout
    // uses for its places.
    for (QWidget *control : fraMenu_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        input.sizes[control->objectName()] = Twips(control->size());
    input.tableColumns = view_->vfgBrowse()->Cols();
    input.summaryColumns = view_->vfgSummary()->Cols();

    const IntermittenceLayout layout = ComputeIntermittenceLayout(input);
    if (layout.laidOut) {
        // outerSize is given in twips including the frame, so the frame extent is subtracted after
        // converting to pixels to get the client size for resize.
        if (layout.outerSize)
            resize(TwipsToPixels(layout.outerSize->width()) - FrameExtent(*this).width(),
                   TwipsToPixels(layout.outerSize->height()) - FrameExtent(*this).height());
        for (const auto &[name, rect] : layout.places) {
            // "fraMenu" names the frame itself, which is not its own child, so it is matched by
            // name. A name not found among the frame's descendants is skipped.
            QWidget *control = name == QLatin1String("fraMenu") ? fraMenu_ : fraMenu_->findChild<QWidget *>(name);
            if (control)
                PlaceInTwips(*control, rect.left(), rect.top(), rect.width(), rect.height());
        }
        for (const auto &[name, visible] : layout.visibility)
            if (QWidget *control = fraMenu_->findChild<QWidget *>(name))
                control->setVisible(visible);
        for (const auto &[column, width] : layout.tableWidths)
            view_->vfgBrowse()->setColWidth(column, width);
        for (const auto &[column, width] : layout.summaryWidths)
            view_->vfgSummary()->setColWidth(column, width);
    }
    layingOut_ = false;
}

void frmIntermittence::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void frmIntermittence::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    // Minimising or restoring changes isMinimized, which is an input to the layout, so the layout
    // is computed again on a state change too.
    if (event->type() == QEvent::WindowStateChange)
        LayOut();
}

void frmIntermittence::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The table was filled and centred while the window was not yet laid out; shown, the window
    // has its size, and the alarm row is centred in the table as it now stands.
    if (!event->spontaneous() && !view_->vfgBrowse()->isHidden())
        CentreAlarmRow(*view_->vfgBrowse());
}

#include "moc_frmIntermittence.cpp"
