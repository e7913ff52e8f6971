/*
 * Checks the layering of the source tree. Each folder, called a room, may include project headers
 * only from itself and the rooms listed for it. The core, instrument and logs folders may include
 * no header found in the Qt Widgets include folder. Includes are found by regular expressions over
 * the .h and .cpp files directly inside each room's folder; subfolders are not read. A project
 * include is placed in a room by the longest folder prefix followed by a slash.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// The rooms, lowest first, with the rooms each may include besides itself. A room never
// includes a higher one, and the two page rooms never include each other.
namespace {

struct Room {
    QString folder;
    QStringList mayInclude;
};

const QList<Room> &Rooms() {
    // Built once, on the first call.
    static const QList<Room> rooms = {
        {"platform", {}},
        {"core", {"platform"}},
        {"instrument", {"platform", "core"}},
        {"logs", {"platform", "core", "instrument"}},
        {"link", {"platform", "core", "instrument", "logs"}},
        {"ui/common", {"platform", "core", "instrument", "logs", "link"}},
        {"ui/graph", {"platform", "core", "instrument", "logs", "link", "ui/common"}},
        {"ui/print", {"platform", "core", "instrument", "logs", "link", "ui/common", "ui/graph"}},
        {"ui/views", {"platform", "core", "instrument", "logs", "link", "ui/common", "ui/graph", "ui/print"}},
        {"ui/instrument", {"platform", "core", "instrument", "logs", "link", "ui/common", "ui/graph", "ui/print"}},
        {"ui/main",
         {"platform", "core", "instrument", "logs", "link", "ui/common", "ui/graph", "ui/print", "ui/views",
          "ui/instrument"}},
    };
    return rooms;
}

// The room of a project include such as "ui/views/LogNavigator.h"; empty for any other include.
QString RoomOf(const QString &includePath) {
    QString best;
    for (const Room &room : Rooms())
        if (includePath.startsWith(room.folder + '/') && room.folder.size() > best.size()) best = room.folder;
    return best;
}

QStringList SourcesOf(const QString &folder) {
    QStringList files;
    // Without QDirIterator::Subdirectories, only files directly in the folder are listed.
    QDirIterator it(QStringLiteral(TQ_SOURCE_DIR) + '/' + folder, {"*.h", "*.cpp"}, QDir::Files);
    while (it.hasNext()) files << it.next();
    return files;
}

QStringList IncludesOf(const QString &file, const QRegularExpression &form) {
    QFile f(file);
    // A file that cannot be opened contributes no includes and so passes.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList includes;
    auto matches = form.globalMatch(QString::fromUtf8(f.readAll()));
    while (matches.hasNext()) includes << matches.next().captured(1);
    return includes;
}

}  // namespace

TEST(RoomIncludes, NoRoomIncludesAHigherOneOrItsSibling) {
    // MultilineOption makes ^ match at the start of every line, so each quoted include at the
    // start of a line is captured.
    const QRegularExpression projectInclude(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    for (const Room &room : Rooms())
        for (const QString &file : SourcesOf(room.folder))
            for (const QString &include : IncludesOf(file, projectInclude)) {
                const QString target = RoomOf(include);
                // Includes outside any room, and includes from the file's own room, are always
                // allowed.
                if (target.isEmpty() || target == room.folder) continue;
                EXPECT_TRUE(room.mayInclude.contains(target)) << file.toStdString() << " includes " << include.toStdString();
            }
}

TEST(RoomIncludes, TheCoreKnowsNoWidgets) {
    const QDir widgetHeaders(QStringLiteral(TQ_QTWIDGETS_INCLUDE));
    // If the widgets include path were wrong, no header would be found and the test would pass
    // vacuously; this assertion rules that out.
    ASSERT_TRUE(widgetHeaders.exists("QWidget")) << widgetHeaders.path().toStdString();
    // Captures the Q-name with or without a QtWidgets/ prefix, so <QtWidgets/QLabel> is checked as
    // QLabel. Headers such as QString are absent from the widgets folder and are allowed.
    const QRegularExpression qtInclude(QStringLiteral("^\\s*#\\s*include\\s+<(?:QtWidgets/)?(Q\\w+)>"),
                                       QRegularExpression::MultilineOption);
    for (const QString &folder : {QStringLiteral("core"), QStringLiteral("instrument"), QStringLiteral("logs")})
        for (const QString &file : SourcesOf(folder))
            for (const QString &include : IncludesOf(file, qtInclude))
                EXPECT_FALSE(widgetHeaders.exists(include)) << file.toStdString() << " includes <" << include.toStdString() << ">";
}
