#pragma once
// The popup menu of the first gas's unit: one entry captioned with the first gas's name, which
// opens its two units with the one in force checked. A right button press on the Data page's
// summary (tag "0") or on the Log Browse page's summary or table (tag "1") opens it while an
// interval or alarm trend is selected and the first gas has a second unit. A choice sets
// ShowConverted and asks the page it was opened from to fill its views again, even when the
// unit did not change.
#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QWidget;

class UnitMenu : public QObject {
    Q_OBJECT
public:
    explicit UnitMenu(QWidget *parent);
    ~UnitMenu() override;

    QMenu *mnuUnits() const { return mnuUnits_; }
    QMenu *mnuUnit() const { return mnuUnit_; }
    QAction *unitname(int index) const { return unitname_[index]; }
    // The page the popup was last opened from: "0" the Data page, "1" the Log Browse page.
    QString Tag() const { return tag_; }

    // A mouse press on one of the grids (button 2 the right button): shows the popup at the
    // mouse pointer when it applies.
    void GridMouseDown(const QString &tag, int button);
    // A unit chosen: 0 the first unit, 1 the second.
    void unitname_Click(int index);

signals:
    // The Data page's summary is to be filled again for the log selected in its list.
    void RefillLogSummary();
    // The Log Browse page is to open its log again.
    void RefillLogBrowse();

private:
    QMenu *mnuUnits_;
    QMenu *mnuUnit_;
    std::array<QAction *, 2> unitname_{};
    QString tag_;
};
