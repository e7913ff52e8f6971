/*
 * Wraps one SQLite file in its own named Qt SQL connection. open and create check the file before
 * connecting, and a failed connect throws DatabaseError. exec and query prepare, bind and run
 * through QSqlQuery, and query copies every row into DatabaseRow. Statement works on the raw
 * sqlite3 handle of the same connection, for a statement prepared once and run many times.
 * Transaction begins in its constructor and rolls back in its destructor unless commit succeeded.
 */
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace {
// Numbers the connection names so that each Database gets a name of its own; the atomic increment
// keeps two constructions from taking the same number.
std::atomic<int> connectionCounter{0};

// The engine's own words for a failure, without the driver's general ones where it has them.
QString Cause(const QSqlError &error) {
    const QString engine = error.databaseText().trimmed();
    // For example, an engine text of "no such table: Log" is returned alone, without the driver's
    // wording around it.
    return engine.isEmpty() ? error.text().trimmed() : engine;
}

QString errorText(const QString &what, const QSqlError &error) { return QStringLiteral("%1: %2").arg(what, Cause(error)); }

// A statement the database refused: the cause and the file for the user, the statement kept
// apart for a log.
DatabaseError StatementError(const QString &path, const QString &cause, const QString &sql) {
    // The statement goes into the second field, so the user's message carries only the file and
    // the cause.
    return DatabaseError(QStringLiteral("The database %1 refused a statement: %2").arg(path, cause), sql);
}

// A text value is text even when it is empty: Qt's driver would store a null QString as NULL.
QVariant BoundValue(const QVariant &value) {
    // Only a null QString is changed; a null of any other type passes through and is stored as
    // NULL.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}
}  // namespace

DatabaseRow::DatabaseRow(QStringList names, QVariantList values)
    : names_(std::move(names)), values_(std::move(values)) {}

// Column names match without regard to case, and the first match wins when a name repeats; a
// missing column throws instead of returning an empty value.
QVariant DatabaseRow::value(const QString &column) const {
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (names_[i].compare(column, Qt::CaseInsensitive) == 0)
            return values_[i];
    throw DatabaseError(QStringLiteral("No column %1 in the row").arg(column));
}

bool Database::isSqliteFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Compares the first 16 bytes with the SQLite header text including its terminating zero byte;
    // an unreadable or shorter file gives false.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

Database Database::open(const QString &path) {
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("The database %1 does not exist").arg(path));
    if (!isSqliteFile(path))
        throw DatabaseError(QStringLiteral("The file %1 is not a database this program can read").arg(path));
    return Database(path, false);
}

Database Database::create(const QString &path) {
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("The file %1 already exists").arg(path));
    return Database(path, true);
}

// Every Database registers its own connection under connectionName_, so several may be open on
// different files at once.
Database::Database(const QString &path, bool mayCreate)
    : path_(path), connectionName_(QStringLiteral("tq35x-db-%1").arg(connectionCounter++)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // A URI with mode=rw keeps SQLite from creating a file that vanished since the check.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(mayCreate ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(uri.toString());
    // QSQLITE_OPEN_URI makes the driver honour the mode query above, and the busy timeout makes a
    // locked file wait up to 5000 ms before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        QString message = errorText(QStringLiteral("Cannot open the database %1").arg(path), db.lastError());
        // The local handle is dropped before removeDatabase so that no copy of the connection is
        // still alive. Clearing the name makes the destructor skip this connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        connectionName_.clear();
        throw DatabaseError(message);
    }
}

// The moved-from object keeps an empty name, so only one of the two destructors closes and removes
// the connection.
Database::Database(Database &&other) noexcept
    : path_(std::move(other.path_)), connectionName_(std::move(other.connectionName_)) {
    other.connectionName_.clear();
}

Database::~Database() {
    if (connectionName_.isEmpty())
        return;
    {
        // The inner scope ends this copy of the handle before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(connectionName_, false); }

namespace {
// Forward-only, because every caller reads the rows once in order. Values bind to the placeholders
// by position, and a failure to prepare or to run throws with the statement attached.
QSqlQuery prepared(const QSqlDatabase &db, const QString &path, const QString &sql, const QVariantList &values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StatementError(path, Cause(query.lastError()), sql);
    for (const QVariant &value : values)
        query.addBindValue(BoundValue(value));
    if (!query.exec())
        throw StatementError(path, Cause(query.lastError()), sql);
    return query;
}
}  // namespace

void Database::exec(const QString &sql, const QVariantList &values) { prepared(connection(), path_, sql, values); }

Database::Statement Database::prepare(const QString &sql) {
    // The sqlite3 pointer is taken from the Qt driver's handle, so the Statement runs on the same
    // connection that the destructor closes.
    QVariant handle = connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("The database connection is not SQLite"));
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes: "SELECT 1" has 8 characters and passes 16.
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(char16_t)), &statement, nullptr) != SQLITE_OK)
        throw StatementError(path_, QString::fromUtf8(sqlite3_errmsg(db)), sql);
    return Statement(db, statement);
}

Database::Statement::Statement(Statement &&other) noexcept : db_(other.db_), statement_(other.statement_) {
    // A null statement_ makes the destructor's sqlite3_finalize do nothing.
    other.statement_ = nullptr;
}

Database::Statement::~Statement() { sqlite3_finalize(statement_); }

void Database::Statement::exec(const QVariantList &values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        const int index = int(i + 1);
        // Placeholders count from 1. For example, {QVariant(), 5, "x"} binds NULL to 1, the int64
        // 5 to 2 and text to 3. Any other type is bound as its toString text.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType: check(sqlite3_bind_null(statement_, index)); break;
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::LongLong: check(sqlite3_bind_int64(statement_, index, value.toLongLong())); break;
        case QMetaType::Float:
        case QMetaType::Double: bind(index, value.toDouble()); break;
        default: bind(index, value.toString());
        }
    }
    // step accepts only SQLITE_DONE, so exec suits statements that return no rows; a SELECT that
    // finds a row throws.
    step();
}

void Database::Statement::bind(int index, int value) { check(sqlite3_bind_int(statement_, index, value)); }

void Database::Statement::bind(int index, double value) { check(sqlite3_bind_double(statement_, index, value)); }

// A null text pointer would store NULL: an empty text is bound from an empty literal instead.
void Database::Statement::bind(int index, const QString &value) {
    const void *text = value.isEmpty() ? static_cast<const void *>(u"") : value.utf16();
    check(sqlite3_bind_text16(statement_, index, text, int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
}

void Database::Statement::bind(int index, QUtf8StringView value) {
    const char *text = value.isEmpty() ? "" : value.data();
    check(sqlite3_bind_text(statement_, index, text, int(value.size()), SQLITE_TRANSIENT));
}

void Database::Statement::step() {
    const int result = sqlite3_step(statement_);
    // The reset comes before the check so the statement can run again even after a failure. The
    // bindings stay, and the next exec rebinds every value it is given.
    sqlite3_reset(statement_);
    if (result != SQLITE_DONE)
        throw StatementError(fileName(), QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromUtf8(sqlite3_sql(statement_)));
}

bool Database::Statement::next() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    // Reached at the end of the rows or on an error; the reset lets the statement be stepped again
    // from the start.
    sqlite3_reset(statement_);
    if (result != SQLITE_DONE)
        throw StatementError(fileName(), QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromUtf8(sqlite3_sql(statement_)));
    return false;
}

bool Database::Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

QUtf8StringView Database::Statement::utf8(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    // The view points into SQLite's buffer and lasts only until the next step or reset; a NULL
    // column gives an empty view.
    return text ? QUtf8StringView(text, sqlite3_column_bytes(statement_, column)) : QUtf8StringView();
}

int64_t Database::Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

void Database::Statement::check(int result) {
    if (result != SQLITE_OK)
        throw StatementError(fileName(), QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromUtf8(sqlite3_sql(statement_)));
}

QString Database::Statement::fileName() const { return QString::fromUtf8(sqlite3_db_filename(db_, "main")); }

std::vector<DatabaseRow> Database::query(const QString &sql, const QVariantList &values) {
    QSqlQuery query = prepared(connection(), path_, sql, values);
    QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // Every row is read into memory before returning, and each row gets its own copy of the column
    // names.
    std::vector<DatabaseRow> rows;
    while (query.next()) {
        QVariantList values;
        values.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            values << query.value(i);
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

int32_t Database::nextSeqNo(const QString &table) {
    // Table names cannot be bound; only the program's own fixed names come here.
    auto rows = query(QStringLiteral("SELECT MAX(SeqNo) AS MaxSeq FROM %1").arg(table));
    QVariant max = rows.empty() ? QVariant() : rows.front().value(QStringLiteral("MaxSeq"));
    // MAX over an empty table is NULL, giving 1; a largest SeqNo of 41 gives 42.
    return max.isNull() ? 1 : max.toInt() + 1;
}

Database::Transaction::Transaction(Database &db) : db_(db) {
    if (!db_.connection().transaction())
        throw DatabaseError(errorText(QStringLiteral("Cannot begin a transaction in the database %1").arg(db_.path()),
                                      db_.connection().lastError()));
}

Database::Transaction::~Transaction() {
    // A commit that failed leaves done_ false, so the destructor still rolls back.
    if (!done_)
        db_.connection().rollback();
}

void Database::Transaction::commit() {
    if (!db_.connection().commit())
        throw DatabaseError(errorText(QStringLiteral("Cannot store into the database %1").arg(db_.path()),
                                      db_.connection().lastError()));
    done_ = true;
}
