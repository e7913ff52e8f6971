#include "ui/views/LogNavigator.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/SerialLogSink.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <array>

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kValuesRole = Qt::UserRole + 1;  // the stored column values a folder node groups

struct GroupLevel {
    QChar letter;
    const char *column;
};
constexpr std::array<GroupLevel, 3> kIdentityLevels{{{u'S', "SerialNo"}, {u'T', "StationID"}, {u'U', "UserID"}}};
constexpr GroupLevel kMonthLevel{u'M', "FolderID"};

QString columnOf(QChar letter) {
    for (const GroupLevel &level : kIdentityLevels)
        if (level.letter == letter)
            return QLatin1String(level.column);
    return QLatin1String(kMonthLevel.column);
}

QString keyOf(const QTreeWidgetItem *item) { return item->data(0, kKeyRole).toString(); }

// The columns compare without regard to the case of ASCII letters, so folders group that way too.
QString groupingKey(const QString &text) {
    QString folded = text;
    for (QChar &c : folded)
        if (c.unicode() < 128)
            c = c.toLower();
    return folded;
}

QString shownText(const QVariant &stored) { return BlankToStar(stored.isNull() ? QString() : stored.toString()); }

// The clause that selects a folder's rows by the values it was grouped from. An empty text and
// Null are written out: a bound empty text could arrive as Null.
QString columnClause(const QString &column, const QVariantList &grouped, QVariantList &values) {
    QStringList alternatives;
    QStringList marks;
    for (const QVariant &value : grouped) {
        if (value.isNull()) {
            alternatives << column + QStringLiteral(" IS NULL");
        } else if (value.toString().isEmpty()) {
            alternatives << column + QStringLiteral("=''");
        } else {
            marks << QStringLiteral("?");
            values << value.toString();
        }
    }
    if (marks.size() == 1)
        alternatives.prepend(column + QStringLiteral("=?"));
    else if (marks.size() > 1)
        alternatives.prepend(column + QStringLiteral(" IN (") + marks.join(u',') + u')');
    return alternatives.size() == 1 ? alternatives.front()
                                    : u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
}

// The title of the list's first column for children of this letter, and the text of such a child.
QString folderColumnTitle(const QString &letter) {
    if (letter == QLatin1String("S"))
        return LoadMessage(5608);
    if (letter == QLatin1String("T"))
        return LoadMessage(5609);
    if (letter == QLatin1String("U"))
        return LoadMessage(5610);
    if (letter == QLatin1String("M"))
        return QStringLiteral("(MM/YY)");
    if (IsTypeLetter(letter))
        return LoadMessage(5667);
    return {};
}

}  // namespace

class LogNavigator::BusyScope {
public:
    explicit BusyScope(bool &busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &busy_;
};

LogNavigator::LogNavigator(QObject *parent)
    : QObject(parent), tvwLog_(new QTreeWidget), lvwLog_(new QTreeWidget), mnuDeletes_(new QMenu) {
    QStyle *style = QApplication::style();
    folderIcon_ = style->standardIcon(QStyle::SP_DirClosedIcon);
    folderIcon_.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    rootIcon_ = style->standardIcon(QStyle::SP_ComputerIcon);
    logIcon_ = style->standardIcon(QStyle::SP_FileIcon);

    tvwLog_->setObjectName(QStringLiteral("tvwLog"));
    tvwLog_->setHeaderHidden(true);
    tvwLog_->setColumnCount(1);
    tvwLog_->setIndentation(TwipsToPixels(100));
    tvwLog_->setSelectionMode(QAbstractItemView::SingleSelection);

    lvwLog_->setObjectName(QStringLiteral("lvwLog"));
    lvwLog_->setHeaderLabels({QString()});  // not the view's own "1" before the first listing
    lvwLog_->setRootIsDecorated(false);
    lvwLog_->setUniformRowHeights(true);
    lvwLog_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwLog_->setSortingEnabled(false);  // sorted by the first column only, by the column click
    lvwLog_->header()->setSectionsClickable(true);
    lvwLog_->header()->setSortIndicatorShown(false);

    mnuDeletes_->setObjectName(QStringLiteral("mnuDeletes"));
    QAction *mnuDelete = mnuDeletes_->addAction(QStringLiteral("Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    connect(mnuDelete, &QAction::triggered, this, [this] { emit DeleteRequested(mnuDeleteTag_); });

    treeViewport_ = tvwLog_->viewport();
    listViewport_ = lvwLog_->viewport();
    treeViewport_->installEventFilter(this);
    listViewport_->installEventFilter(this);
    tvwLog_->installEventFilter(this);
    connect(tvwLog_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwLogNodeClick(node); });
    connect(lvwLog_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvwLogItemClick(item); });
    connect(lvwLog_->header(), &QHeaderView::sectionClicked, this, [this] { lvwLogColumnClick(); });
}

LogNavigator::~LogNavigator() {
    for (QWidget *watched : {treeViewport_.data(), listViewport_.data(), static_cast<QWidget *>(tvwLog_.data())})
        if (watched)
            watched->removeEventFilter(this);
    // Widgets the main window has not taken over are still ours.
    for (QWidget *widget : {static_cast<QWidget *>(tvwLog_), static_cast<QWidget *>(lvwLog_),
                            static_cast<QWidget *>(mnuDeletes_)})
        if (widget && !widget->parent())
            delete widget;
}

bool LogNavigator::chkLog(int index) const {
    if (index < 0 || index > 2)
        throw VbError(VbError::SubscriptOutOfRange);
    return Settings().DataSelect[size_t(index)];
}

QTreeWidgetItem *LogNavigator::nodeOf(const QString &key) const { return nodes_.value(key); }

LogFilter LogNavigator::KeyToWhereClause(const QString &key) const {
    LogFilter filter;
    QStringList clauses;
    for (const QTreeWidgetItem *node = nodeOf(key); node; node = node->parent()) {
        const QString letter = KeyLastWord(keyOf(node));
        if (letter == QLatin1String("#"))
            break;
        if (const LogKind *kind = KindOfTypeLetter(letter)) {
            clauses << QStringLiteral("Types=?");
            filter.values << kind->types;
        } else {
            clauses << columnClause(columnOf(letter.front()), node->data(0, kValuesRole).toList(), filter.values);
        }
    }
    filter.condition = clauses.join(QStringLiteral(" And "));
    return filter;
}

QTreeWidgetItem *LogNavigator::addNode(QTreeWidgetItem *parent, int position, const QString &valuePart, QChar letter,
                                       const QString &text) {
    // Texts that concatenate alike under different parents would form one key: the later node
    // gets a numbered value part, and its descendants inherit it.
    QString key = valuePart + u' ' + letter;
    for (int n = 2; nodes_.contains(key); ++n)
        key = valuePart + u'~' + QString::number(n) + u' ' + letter;
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    if (parent) {
        node->setIcon(0, folderIcon_);
        parent->insertChild(position < 0 ? parent->childCount() : position, node);
    } else {
        node->setIcon(0, rootIcon_);
        tvwLog_->addTopLevelItem(node);
    }
    nodes_.insert(key, node);
    return node;
}

void LogNavigator::BuildLogTree() {
    if (busy_)
        return;
    BusyScope scope(busy_);
    buildTree();
}

void LogNavigator::buildTree() {
    if (TreeDirty) {
        std::vector<GroupLevel> levels;
        for (size_t i = 0; i < kIdentityLevels.size(); ++i)
            if (Settings().DataSelect[i])
                levels.push_back(kIdentityLevels[i]);
        levels.push_back(kMonthLevel);
        QStringList columns;
        for (const GroupLevel &level : levels)
            columns << QLatin1String(level.column);
        columns << QStringLiteral("Types");
        const QString list = columns.join(u',');

        // One grouped query in the order of the levels; the tree is only touched once it is read.
        std::vector<DatabaseRow> rows;
        {
            Database db = OpenLogDatabase(false);
            rows = db.query(QStringLiteral("SELECT %1 FROM Log_Head GROUP BY %1 ORDER BY %1").arg(list));
        }

        tvwLog_->clear();
        nodes_.clear();
        QTreeWidgetItem *root = addNode(nullptr, -1, QStringLiteral("0"), u'#', LoadMessage(5107));
        QHash<QPair<QTreeWidgetItem *, QString>, QTreeWidgetItem *> children;
        for (const DatabaseRow &row : rows) {
            QTreeWidgetItem *node = root;
            for (size_t i = 0; i < levels.size(); ++i) {
                const QVariant &value = row.values()[qsizetype(i)];
                const QVariant stored = value.isNull() ? QVariant() : QVariant(value.toString());
                const QString text = shownText(stored);
                QTreeWidgetItem *&child = children[{node, groupingKey(text)}];
                if (!child) {
                    const QString valuePart = node == root ? text : KeyWithoutSuffix(keyOf(node)) + text;
                    child = addNode(node, -1, valuePart, levels[i].letter, text);
                }
                QVariantList grouped = child->data(0, kValuesRole).toList();
                if (!grouped.contains(stored)) {
                    grouped << stored;
                    child->setData(0, kValuesRole, grouped);
                }
                node = child;
            }
            const QVariant types = row.values().back();
            const LogKind *kind = types.isNull() ? nullptr : KindOfTypes(types.toInt());
            if (!kind || (kind->types == 7 && !ServiceMode))
                continue;
            QTreeWidgetItem *&typeNode = children[{node, QString(kind->typeLetter)}];
            if (typeNode)
                continue;
            // The kinds of one folder stay in their fixed order whatever order their rows came in.
            int position = 0;
            while (position < node->childCount() &&
                   KindOfTypeLetter(KeyLastWord(keyOf(node->child(position))))->types < kind->types)
                ++position;
            typeNode = addNode(node, position, KeyWithoutSuffix(keyOf(node)), kind->typeLetter,
                               LoadMessage(kind->textMessage));
        }
        root->setExpanded(true);
        TreeDirty = false;
    }
    tvwLog_->viewport()->update();
}

void LogNavigator::RefreshLogPage() {
    tvwLog_->viewport()->update();
    lvwLog_->viewport()->update();
}

void LogNavigator::FillLogList(const QString &key) {
    if (busy_)
        return;
    BusyScope scope(busy_);
    fillLogList(key);
}

void LogNavigator::fillLogList(const QString &key) {
    const QString letter = KeyLastWord(key);
    if (IsFolderLetter(letter))
        listFolder(key);
    else if (const LogKind *kind = KindOfTypeLetter(letter))
        listLogs(key, *kind);
    lvwLog_->viewport()->update();
}

void LogNavigator::listFolder(const QString &key) {
    lvwLog_->clear();
    lvwLog_->setColumnCount(3);
    lvwLog_->setHeaderLabels({QStringLiteral("DataName"), QStringLiteral("Type"), QStringLiteral("Date/Time")});
    const int width = lvwLog_->viewport()->width();
    const double fractions[] = {0.30, 0.25, 0.44};
    for (int c = 0; c < 3; ++c)
        lvwLog_->setColumnWidth(c, int(fractions[c] * width));

    const QTreeWidgetItem *node = nodeOf(key);
    if (!node)
        throw VbError(35601, QStringLiteral("Element not found"));
    if (node->childCount() == 0)
        return;
    listSorted_ = false;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        const QString childLetter = KeyLastWord(keyOf(child));
        const QString title = folderColumnTitle(childLetter);
        if (!title.isEmpty())
            lvwLog_->headerItem()->setText(0, title);
        auto *item = new QTreeWidgetItem(QStringList{child->text(0), QString()});
        item->setData(0, kKeyRole, keyOf(child));
        item->setIcon(0, folderIcon_);
        lvwLog_->addTopLevelItem(item);
    }
    lvwLog_->setCurrentItem(lvwLog_->topLevelItem(0));
    SelectedLogType = 0;
    SelectedSeqNo = 0;
}

void LogNavigator::listLogs(const QString &key, const LogKind &kind) {
    lvwLog_->clear();
    lvwLog_->setColumnCount(5);
    lvwLog_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("SerialNo"), QStringLiteral("StationID"),
                              QStringLiteral("UserID"), QStringLiteral("Date/Time")});
    const int width = lvwLog_->viewport()->width();
    const double fractions[] = {0.25, 0.16, 0.16, 0.15, 0.27};
    for (int c = 0; c < 5; ++c)
        lvwLog_->setColumnWidth(c, int(fractions[c] * width));

    // A missing database reaches the caller; a query that cannot run lists nothing, as a folder
    // without logs does.
    Database db = OpenLogDatabase(false);
    std::vector<DatabaseRow> rows;
    const LogFilter filter = KeyToWhereClause(key);
    if (!filter.condition.isEmpty()) {
        try {
            rows = db.query(QStringLiteral("SELECT SeqNo, Names, SerialNo, StationID, UserID, Dates FROM Log_Head "
                                           "WHERE %1 ORDER BY SeqNo")
                                .arg(filter.condition),
                            filter.values);
        } catch (const std::exception &) {
            rows.clear();
        }
    }
    if (rows.empty()) {
        emit NoLogListed();
        return;
    }

    const auto field = [](const auto &read) {
        try {
            return read();
        } catch (const std::exception &) {
            return QString();  // a field that cannot be read stays empty
        }
    };
    for (const DatabaseRow &row : rows) {
        bool numbered = false;
        const qlonglong seqNo = row.value(QStringLiteral("SeqNo")).toLongLong(&numbered);
        if (!numbered)
            continue;  // a row without its number cannot be opened
        auto *item = new QTreeWidgetItem;
        item->setData(0, kKeyRole, QString::number(seqNo) + u' ' + kind.logLetter);
        item->setIcon(0, logIcon_);
        item->setText(0, field([&] { return TextColumn(row, QStringLiteral("Names"), QString()).trimmed(); }));
        int column = 1;
        for (const char *name : {"SerialNo", "StationID", "UserID"})
            item->setText(column++, field([&] { return TextColumn(row, QLatin1String(name), QString()); }));
        item->setText(4, field([&] {
            return row.isNull(QStringLiteral("Dates")) ? QString()
                                                        : GeneralDateText(DateColumn(row, QStringLiteral("Dates"), 0));
        }));
        lvwLog_->addTopLevelItem(item);
    }
    listSorted_ = true;
    listOrder_ = Qt::AscendingOrder;
    lvwLog_->sortItems(0, listOrder_);
    if (lvwLog_->topLevelItemCount() > 0) {
        lvwLog_->setCurrentItem(lvwLog_->topLevelItem(0));
    } else {
        emit NoLogListed();
        SelectedLogType = 0;
        SelectedSeqNo = 0;
    }
}

template <typename Handler>
void LogNavigator::guarded(Handler handler) {
    if (busy_)
        return;
    QString failure;
    {
        BusyScope scope(busy_);
        try {
            handler();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure.isEmpty()) {
        WriteSerialLogNote(QStringLiteral("Stored-log navigator: ") + failure);
        MsgBox(failure, MsgButtons::OK, MsgIcon::Critical);
    }
}

void LogNavigator::showPopup(QWidget *view, const QPoint &position) {
    mnuDeletes_->popup(view->mapToGlobal(position));
}

void LogNavigator::tvwLogMouseDown(Qt::MouseButton button, const QPoint &position) {
    guarded([&] {
        QTreeWidgetItem *node = tvwLog_->itemAt(position);
        if (!node)
            return;
        if (button != Qt::RightButton) {
            currentKey_ = keyOf(node);
            return;
        }
        tvwLog_->setCurrentItem(node);
        fillLogList(keyOf(node));
        mnuDeleteTag_ = keyOf(node);
        showPopup(tvwLog_->viewport(), position);
    });
}

void LogNavigator::tvwLogNodeClick(QTreeWidgetItem *node) {
    guarded([&] { nodeClick(node); });
}

void LogNavigator::nodeClick(QTreeWidgetItem *node) {
    if (!node)
        return;
    Settings().ShowConverted = false;
    fillLogList(keyOf(node));
    if (lvwLog_->topLevelItemCount() == 0)
        return;
    const QString first = keyOf(lvwLog_->topLevelItem(0));
    emit ShowLogSummary(first);
    if (const LogKind *kind = KindOfLogLetter(KeyLastWord(first))) {
        SelectedLogType = kind->types;
        SelectedSeqNo = KeyLeadingNumber(first);
    }
}

void LogNavigator::lvwLogMouseDown(Qt::MouseButton button, const QPoint &position) {
    guarded([&] {
        QTreeWidgetItem *item = lvwLog_->itemAt(position);
        if (!item)
            return;
        if (button != Qt::RightButton) {
            currentKey_ = keyOf(item);
            return;
        }
        emit ShowLogSummary(keyOf(item));
        lvwLog_->setCurrentItem(item);
        mnuDeleteTag_ = keyOf(item);
        showPopup(lvwLog_->viewport(), position);
    });
}

void LogNavigator::lvwLogItemClick(QTreeWidgetItem *item) {
    guarded([&] {
        if (!item)
            return;
        const QString key = keyOf(item);
        Settings().ShowConverted = false;
        emit ShowLogSummary(key);
        if (const LogKind *kind = KindOfLogLetter(KeyLastWord(key))) {
            SelectedLogType = kind->types;
            SelectedSeqNo = KeyLeadingNumber(key);
        }
    });
}

void LogNavigator::lvwLogDblClick() {
    if (busy_)
        return;
    BusyScope scope(busy_);
    try {
        if (currentKey_.isEmpty())
            return;
        const QString letter = KeyLastWord(currentKey_);
        if (IsFolderLetter(letter) || IsTypeLetter(letter)) {
            QTreeWidgetItem *node = nodeOf(currentKey_);
            if (!node || !node->parent())
                return;
            node->parent()->setExpanded(true);
            fillLogList(currentKey_);
            if (lvwLog_->topLevelItemCount() > 0)
                emit ShowLogSummary(keyOf(lvwLog_->topLevelItem(0)));
        } else if (SelectedLogType != 0 && SelectedSeqNo != 0) {
            emit DetailRequested();
        }
    } catch (const std::exception &) {
        // A double click that cannot be followed does nothing.
    }
}

void LogNavigator::lvwLogColumnClick() {
    guarded([&] {
        listOrder_ = listSorted_ && listOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        listSorted_ = true;
        lvwLog_->sortItems(0, listOrder_);
    });
}

void LogNavigator::chkLogClick(int index, bool ticked) {
    // The grouping follows the box at once; a click that comes while the navigator is busy
    // leaves the rebuild to the next BuildLogTree.
    if (index < 0 || index > 2)
        return;
    Settings().DataSelect[size_t(index)] = ticked;
    TreeDirty = true;
    guarded([&] {
        buildTree();
        if (!tvwLog_->currentItem())
            tvwLog_->setCurrentItem(tvwLog_->topLevelItem(0));
        nodeClick(tvwLog_->currentItem());
    });
}

bool LogNavigator::eventFilter(QObject *watched, QEvent *event) {
    // Compared by address only: a view being destroyed still sends its viewport's last events.
    const bool tree = watched == treeViewport_;
    const bool list = watched == listViewport_;
    if ((tree || list) && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (tree)
            tvwLogMouseDown(mouse->button(), position);
        else
            lvwLogMouseDown(mouse->button(), position);
        // A press on empty space keeps the selection the list and the summary follow.
        if (!(tree ? tvwLog_ : lvwLog_)->itemAt(position))
            return true;
    } else if (list && event->type() == QEvent::MouseButtonDblClick) {
        lvwLogDblClick();
    } else if (watched == tvwLog_ && event->type() == QEvent::KeyPress) {
        nodeBeforeKey_ = tvwLog_->currentItem();
    } else if (watched == tvwLog_ && event->type() == QEvent::KeyRelease) {
        // A node reached with the keyboard is clicked as a node reached with the mouse.
        if (QTreeWidgetItem *node = tvwLog_->currentItem(); node && node != nodeBeforeKey_) {
            nodeBeforeKey_ = node;
            tvwLogNodeClick(node);
        }
    }
    return QObject::eventFilter(watched, event);
}
