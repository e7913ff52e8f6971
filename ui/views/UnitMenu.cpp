/*
 * Builds a two-level popup whose submenu holds two checkable unit actions. On a qualifying right
 * press it fills the actions' texts and checks from the settings and shows the popup at the
 * cursor; a choice then stores the unit in the settings and signals the page named by the stored
 * tag to refill.
 */
#include "ui/views/UnitMenu.h"

#include "core/ProgramValues.h"
#include "core/Settings.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

UnitMenu::UnitMenu(QWidget *parent) : QObject(parent), mnuUnits_(new QMenu(parent)), mnuUnit_(new QMenu(mnuUnits_)) {
    mnuUnits_->setObjectName(QStringLiteral("mnuUnits"));
    mnuUnit_->setObjectName(QStringLiteral("mnuUnit"));
    mnuUnits_->addMenu(mnuUnit_);
    for (int i = 0; i < 2; ++i) {
        unitname_[i] = mnuUnit_->addAction(QString());
        unitname_[i]->setObjectName(QStringLiteral("unitname(%1)").arg(i));
        unitname_[i]->setCheckable(true);
        connect(unitname_[i], &QAction::triggered, this, [this, i] { unitname_Click(i); });
    }
}

UnitMenu::~UnitMenu() = default;

void UnitMenu::GridMouseDown(const QString &tag, int button) {
    // The popup opens only for the right button (2), a first gas other than "PO", and a selected
    // interval or alarm trend (types 1 or 2).
    if (button != 2 || FirstGasName == QLatin1String("PO") || (SelectedLogType != 1 && SelectedLogType != 2))
        return;
    const ProgramSettings &settings = Settings();
    mnuUnit_->setTitle(FirstGasName);
    for (int i = 0; i < 2; ++i) {
        unitname_[i]->setText(settings.ConvertedUnits[i]);
        unitname_[i]->setChecked(settings.ShowConverted == (i == 1));
    }
    // The tag is kept for the later click: a tag whose number is not 0 means the Log Browse page,
    // while "0" or any non-numeric tag means the Data page.
    tag_ = tag;
    mnuUnits_->popup(QCursor::pos());
}

void UnitMenu::unitname_Click(int index) {
    for (int i = 0; i < 2; ++i)
        unitname_[i]->setChecked(i == index);
    Settings().ShowConverted = index == 1;
    if (tag_.toInt() != 0)
        emit RefillLogBrowse();
    else
        emit RefillLogSummary();
}

#include "moc_UnitMenu.cpp"
