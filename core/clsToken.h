#pragma once
#include <QString>
#include <array>
#include <cstdint>

// Splits one line into tokens at delimiter marks, with quoted ranges and a comment mark.
// Setting Source splits at once; the tokens are then read by index. A split sets TokenCount
// anew but never clears the marks: marks above the count keep what earlier lines left there.
// Inside a quoted range a string-range mark written twice stands for the mark itself, so a
// quoted text can hold it; any other string-range mark closes the range.
class clsToken {
public:
    void AddDelimiters(const QString &DelimChara);
    void AddStrings(const QString &mark);
    void AddComments(const QString &mark);
    void ClearDelimiters();
    void ClearStrings();
    void ClearComments();

    QString Delimiters(int index) const;
    void setDelimiters(int index, const QString &mark);
    QString StringRanges(int index) const;
    void setStringRanges(int index, const QString &mark);
    QString Comments(int index) const;
    void setComments(int index, const QString &mark);

    int16_t TokenCount() const { return tokenCount_; }
    void setTokenCount(int16_t count) { tokenCount_ = count; }

    // Slots 0 to 49 can be read (empty text otherwise); marks 0 to 50 can be written, any other
    // index throws VbError 9.
    QString Tokens(int IndexNo) const;
    void setTokens(int IndexNo, const QString &text);

    QString Source() const { return source_; }
    // Stores the line and splits it. A line of more than 51 tokens throws VbError 9 when the
    // 52nd is to be stored; the first 51 stay stored and TokenCount is 51.
    void setSource(const QString &line);

private:
    // Up to ten one-character marks; slot 10 exists but is never filled by an add.
    struct MarkList {
        std::array<QString, 11> marks;
        int16_t count = 0;

        void add(const QString &mark);
        void clear();
        QString get(int index) const;
        void set(int index, const QString &mark);
        bool matches(QChar c) const;
    };

    enum Kind { Plain = 0, Delimiter = 1, StringRange = 2, Comment = 3 };
    Kind classify(QChar c) const;

    MarkList delimiters_;
    MarkList stringRanges_;
    MarkList comments_;
    std::array<QString, 51> tokens_;
    int16_t tokenCount_ = 0;
    QString source_;
};
