#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QUtf8StringView>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <stdexcept>
#include <vector>

// A failure of the database: missing or unreadable file, refused statement, value too long.
// The message names the cause and the file, short enough for a message box; the statement that
// failed, when there is one, is kept apart for a log.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), statement_(statement) {}
    QString message() const { return QString::fromStdString(what()); }
    QString statement() const { return statement_; }

private:
    QString statement_;
};

// One row of a query: columns by name (case-insensitive), Null as a null QVariant.
class DatabaseRow {
public:
    DatabaseRow(QStringList names, QVariantList values);
    QVariant value(const QString &column) const;  // throws DatabaseError for an unknown column
    bool isNull(const QString &column) const { return value(column).isNull(); }
    const QVariantList &values() const { return values_; }

private:
    QStringList names_;
    QVariantList values_;
};

// The log database file, open for one operation. Opening never creates a file: use create()
// for that. Every value goes in as a bound parameter ("?" in the SQL text); a text value is
// always stored as text, an empty one as '' (only a null QVariant stores NULL).
class Database {
public:
    // Opens an existing SQLite file; throws DatabaseError when it is missing or not SQLite.
    static Database open(const QString &path);
    // Creates a new, empty SQLite file and opens it; throws when the file already exists.
    static Database create(const QString &path);
    // True when the file exists and starts with the SQLite header.
    static bool isSqliteFile(const QString &path);

    Database(Database &&other) noexcept;
    Database &operator=(Database &&) = delete;
    Database(const Database &) = delete;
    ~Database();

    void exec(const QString &sql, const QVariantList &values = {});
    std::vector<DatabaseRow> query(const QString &sql, const QVariantList &values = {});

    // A statement prepared once and run many times with different bound values (bulk inserts).
    // It runs on the SQLite connection itself, without the per-value cost of the Qt layer, and
    // must end before its Database does.
    class Statement {
    public:
        Statement(Statement &&other) noexcept;
        Statement &operator=(Statement &&) = delete;
        Statement(const Statement &) = delete;
        ~Statement();
        void exec(const QVariantList &values);

        // The same one value at a time, for rows written in bulk: bind every "?" (counted from
        // 1), then step() runs the statement once.
        void bind(int index, int value);
        void bind(int index, double value);
        void bind(int index, const QString &value);
        void bind(int index, QUtf8StringView value);
        void step();

        // A query read row by row straight from the engine, without a value object per cell:
        // next() moves to the next row (false after the last, the statement then ready to run
        // again); the columns of that row count from 0.
        bool next();
        bool isNull(int column) const;
        // The column's text as stored (UTF-8), valid until the next row; empty for Null.
        QUtf8StringView utf8(int column) const;
        int64_t integer(int column) const;

    private:
        friend class Database;
        Statement(struct sqlite3 *db, struct sqlite3_stmt *statement) : db_(db), statement_(statement) {}
        void check(int result);
        QString fileName() const;
        struct sqlite3 *db_;
        struct sqlite3_stmt *statement_;
    };
    Statement prepare(const QString &sql);
    // The table's largest SeqNo plus 1, or 1 for an empty table.
    int32_t nextSeqNo(const QString &table);

    QString path() const { return path_; }

    // All or nothing: rolls back unless commit() was called.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &db_;
        bool done_ = false;
    };

private:
    Database(const QString &path, bool mayCreate);
    QSqlDatabase connection() const;

    QString path_;
    QString connectionName_;
};
