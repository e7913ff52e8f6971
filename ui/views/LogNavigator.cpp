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
#include "ui/views/LogKindIcons.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kKeyRole = Qt::UserRole;

// A stored column value as the tree groups it: the text, or nothing for Null.
using StoredValue = std::optional<QString>;

struct GroupLevel {
    QChar letter;
    const char *column;
};
constexpr std::array<GroupLevel, 3> kIdentityLevels{{{u'S', "SerialNo"}, {u'T', "StationID"}, {u'U', "UserID"}}};
constexpr GroupLevel kMonthLevel{u'M', "FolderID"};

// The tree's levels for the ticked grouping boxes, then the month folders.
std::vector<GroupLevel> TreeLevels() {
    std::vector<GroupLevel> levels;
    for (size_t i = 0; i < kIdentityLevels.size(); ++i)
        if (Settings().DataSelect[i])
            levels.push_back(kIdentityLevels[i]);
    levels.push_back(kMonthLevel);
    return levels;
}

QString columnOf(QChar letter) {
    for (const GroupLevel &level : kIdentityLevels)
        if (level.letter == letter)
            return QLatin1String(level.column);
    return QLatin1String(kMonthLevel.column);
}

}  // namespace

// A node of the tree or an entry of the list. Its key and icon are plain members, handed out as
// the item's key data (role UserRole) and decoration when a view asks; a folder node also keeps
// the stored values it groups and a type folder its kind.
class LogNavigator::Item : public QTreeWidgetItem {
public:
    Item(const QString &text, QString key, QIcon icon)
        : QTreeWidgetItem(QStringList{text}, QTreeWidgetItem::UserType), key_(std::move(key)), icon_(std::move(icon)) {}
    QVariant data(int column, int role) const override {
        if (column == 0 && role == kKeyRole)
            return key_;
        if (column == 0 && role == Qt::DecorationRole)
            return icon_;
        return QTreeWidgetItem::data(column, role);
    }
    const QString &key() const { return key_; }
    std::vector<StoredValue> grouped;  // a folder: every stored value it groups
    int32_t types = 0;                 // a type folder: Log_Head.Types of its kind

private:
    QString key_;
    QIcon icon_;
};

namespace {

QString keyOf(const QTreeWidgetItem *item) {
    return item->type() == QTreeWidgetItem::UserType ? static_cast<const LogNavigator::Item *>(item)->key()
                                                     : item->data(0, kKeyRole).toString();
}

// The columns compare without regard to the case of ASCII letters, so folders group that way too.
QString groupingKey(const QString &text) {
    QString folded = text;
    for (QChar &c : folded)
        if (c.unicode() < 128)
            c = c.toLower();
    return folded;
}

QString shownText(const StoredValue &stored) { return BlankToStar(stored.value_or(QString())); }

// The clause that selects a folder's rows by the values it was grouped from. An empty text and
// Null are written out: a bound empty text could arrive as Null.
QString columnClause(const QString &column, const std::vector<StoredValue> &grouped, QVariantList &values) {
    QStringList alternatives;
    QStringList marks;
    for (const StoredValue &value : grouped) {
        if (!value) {
            alternatives << column + QStringLiteral(" IS NULL");
        } else if (value->isEmpty()) {
            alternatives << column + QStringLiteral("=''");
        } else {
            marks << QStringLiteral("?");
            values << *value;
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

QString LogTreeQuery() {
    QStringList columns;
    for (const GroupLevel &level : TreeLevels())
        columns << QLatin1String(level.column);
    columns << QStringLiteral("Types");
    const QString list = columns.join(u',');
    return QStringLiteral("SELECT %1 FROM Log_Head GROUP BY %1 ORDER BY %1").arg(list);
}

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

// The style's icons are looked up in the icon theme, which takes a while: the first tree or
// list asks for them, not the start.
const LogNavigator::Icons &LogNavigator::icons() {
    if (!icons_) {
        QStyle *style = QApplication::style();
        Icons &icons = icons_.emplace();
        icons.folder = style->standardIcon(QStyle::SP_DirClosedIcon);
        icons.folder.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        icons.root = style->standardIcon(QStyle::SP_ComputerIcon);
    }
    return *icons_;
}

const QIcon &LogNavigator::logIcon(const LogKind &kind) {
    auto found = logIcons_.find(kind.logLetter);
    if (found == logIcons_.end())
        found = logIcons_.insert(kind.logLetter, LogKindIcon(kind));
    return *found;
}

bool LogNavigator::chkLog(int index) const {
    if (index < 0 || index > 2)
        throw VbError(VbError::SubscriptOutOfRange);
    return Settings().DataSelect[size_t(index)];
}

QTreeWidgetItem *LogNavigator::nodeOf(const QString &key) const { return nodes_.value(key); }

int LogNavigator::NodePosition(const QTreeWidgetItem *node) const {
    int position = 0;
    for (QTreeWidgetItemIterator it(tvwLog_); *it; ++it) {
        ++position;
        if (*it == node)
            return position;
    }
    return 0;
}

QTreeWidgetItem *LogNavigator::listItemOf(const QString &key) const {
    for (int i = 0; i < lvwLog_->topLevelItemCount(); ++i)
        if (keyOf(lvwLog_->topLevelItem(i)) == key)
            return lvwLog_->topLevelItem(i);
    return nullptr;
}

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
            clauses << columnClause(columnOf(letter.front()), static_cast<const Item *>(node)->grouped, filter.values);
        }
    }
    filter.condition = clauses.join(QStringLiteral(" And "));
    return filter;
}

LogNavigator::Item *LogNavigator::addNode(QHash<QString, QTreeWidgetItem *> &nodes, Item *parent, int position,
                                          const QString &valuePart, QChar letter, const QString &text) {
    // Texts that concatenate alike under different parents would form one key: the later node
    // gets a numbered value part, and its descendants inherit it.
    QString key = valuePart + u' ' + letter;
    for (int n = 2; nodes.contains(key); ++n)
        key = valuePart + u'~' + QString::number(n) + u' ' + letter;
    auto *node = new Item(text, key, parent ? icons().folder : icons().root);
    if (parent)
        parent->insertChild(position < 0 ? parent->childCount() : position, node);
    nodes.insert(key, node);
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
        const std::vector<GroupLevel> levels = TreeLevels();
        const int depth = int(levels.size());
        // The tree is built apart from the view, from one grouped query in the order of the
        // levels read row by row, and handed to the view whole: a database that cannot be read
        // leaves the tree as it was.
        QHash<QString, QTreeWidgetItem *> nodes;
        std::unique_ptr<Item> root(addNode(nodes, nullptr, -1, QStringLiteral("0"), u'#', LoadMessage(5107)));
        QHash<QPair<Item *, QString>, Item *> children;
        // The folder each level reached on the last row, by its stored bytes: rows come sorted,
        // so the next row mostly reaches the same ones without a text being made.
        struct Reached {
            Item *parent = nullptr;
            bool null = false;
            QByteArray bytes;
            Item *folder = nullptr;
        };
        std::vector<Reached> reached(static_cast<size_t>(depth));
        std::array<QString, kLogKinds.size()> kindTexts;
        {
            Database db = OpenLogDatabase(false);
            Database::Statement rows = db.prepare(LogTreeQuery());
            while (rows.next()) {
                Item *node = root.get();
                for (int i = 0; i < depth; ++i) {
                    const bool null = rows.isNull(i);
                    const QUtf8StringView bytes = rows.utf8(i);
                    Reached &last = reached[size_t(i)];
                    if (last.parent != node || last.null != null || QUtf8StringView(last.bytes) != bytes) {
                        const StoredValue stored = null ? StoredValue() : StoredValue(bytes.toString());
                        const QString text = shownText(stored);
                        Item *&child = children[{node, groupingKey(text)}];
                        if (!child) {
                            const QString valuePart = node == root.get() ? text : KeyWithoutSuffix(node->key()) + text;
                            child = addNode(nodes, node, -1, valuePart, levels[size_t(i)].letter, text);
                        }
                        if (std::find(child->grouped.begin(), child->grouped.end(), stored) == child->grouped.end())
                            child->grouped.push_back(stored);
                        last = {node, null, QByteArray(bytes.data(), bytes.size()), child};
                    }
                    node = last.folder;
                }
                const LogKind *kind = rows.isNull(depth) ? nullptr : KindOfTypes(int32_t(rows.integer(depth)));
                if (!kind || (kind->types == 7 && !ServiceMode))
                    continue;
                // The kinds of one folder stay in their fixed order whatever order their rows came in.
                int position = 0;
                bool present = false;
                for (; position < node->childCount(); ++position) {
                    const int32_t types = static_cast<const Item *>(node->child(position))->types;
                    present = types == kind->types;
                    if (types >= kind->types)
                        break;
                }
                if (present)
                    continue;
                QString &kindText = kindTexts[size_t(kind - kLogKinds.data())];
                if (kindText.isNull())
                    kindText = LoadMessage(kind->textMessage);
                Item *typeNode = addNode(nodes, node, position, KeyWithoutSuffix(node->key()), kind->typeLetter, kindText);
                typeNode->types = kind->types;
            }
        }
        tvwLog_->clear();
        nodes_ = std::move(nodes);
        Item *top = root.release();
        tvwLog_->addTopLevelItem(top);
        top->setExpanded(true);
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

bool LogNavigator::SelectNodeAt(int position) {
    if (busy_ || position < 1)
        return false;
    BusyScope scope(busy_);
    QTreeWidgetItemIterator it(tvwLog_);
    for (int n = 1; *it && n < position; ++n)
        ++it;
    if (!*it)
        return false;
    tvwLog_->setCurrentItem(*it);
    fillLogList(keyOf(*it));
    return true;
}

void LogNavigator::RemoveListItem(const QString &key) {
    delete listItemOf(key);
    lvwLog_->viewport()->update();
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
        lvwLog_->addTopLevelItem(new Item(child->text(0), keyOf(child), icons().folder));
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
        auto *item = new Item(field([&] { return TextColumn(row, QStringLiteral("Names"), QString()).trimmed(); }),
                              QString::number(seqNo) + u' ' + kind.logLetter, logIcon(kind));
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
    if (!failure.isEmpty())
        ShowDataPageFailure(failure);
}

void ShowDataPageFailure(const QString &failure) {
    WriteSerialLogNote(QStringLiteral("Stored-log navigator: ") + failure);
    MsgBox(failure, MsgButtons::OK, MsgIcon::Critical);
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
        releaseIgnoredOn_ = nullptr;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (tree)
            tvwLogMouseDown(mouse->button(), position);
        else
            lvwLogMouseDown(mouse->button(), position);
        // A press on empty space, and the release that ends it, keep the selection the list and
        // the summary follow.
        if (!(tree ? tvwLog_ : lvwLog_)->itemAt(position)) {
            releaseIgnoredOn_ = watched;
            return true;
        }
    } else if (list && event->type() == QEvent::MouseButtonDblClick) {
        lvwLogDblClick();
        // The double click is the navigator's alone: the list may have been refilled under the
        // pointer, and neither it nor the release that ends it may press or click the new item
        // that lies there.
        releaseIgnoredOn_ = watched;
        return true;
    } else if ((tree || list) && event->type() == QEvent::MouseButtonRelease && releaseIgnoredOn_ == watched) {
        releaseIgnoredOn_ = nullptr;
        return true;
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

#include "moc_LogNavigator.cpp"
