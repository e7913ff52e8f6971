/*
 * Splits a line into tokens by marks the caller sets: up to ten each of delimiters, string-range
 * marks and comment marks. setSource walks the line once, classifying each character, gathering
 * plain and quoted runs into token slots and counting them in tokenCount_; a comment mark ends the
 * walk. The mark lists must be filled before setSource, as each character is classified against
 * them.
 */
#include "core/clsToken.h"

#include "core/VbError.h"

void clsToken::MarkList::add(const QString &mark) {
    // Marks past the tenth are dropped without notice.
    if (count < 10)
        marks[count++] = mark;
}

void clsToken::MarkList::clear() {
    marks.fill(QString());
    count = 0;
}

QString clsToken::MarkList::get(int index) const {
    return index >= 0 && index < count ? marks[index] : QString();
}

void clsToken::MarkList::set(int index, const QString &mark) {
    // A slot written here does not raise count, so a mark set past count is neither returned by
    // get nor used in matching.
    if (index >= 0 && index <= 9)
        marks[index] = mark;
}

bool clsToken::MarkList::matches(QChar c) const {
    // Only one-character marks take part; a longer mark never matches.
    for (int i = 0; i < count; ++i)
        if (marks[i].size() == 1 && marks[i][0] == c)
            return true;
    return false;
}

void clsToken::AddDelimiters(const QString &DelimChara) { delimiters_.add(DelimChara); }
void clsToken::AddStrings(const QString &mark) { stringRanges_.add(mark); }
void clsToken::AddComments(const QString &mark) { comments_.add(mark); }
void clsToken::ClearDelimiters() { delimiters_.clear(); }
void clsToken::ClearStrings() { stringRanges_.clear(); }
void clsToken::ClearComments() { comments_.clear(); }

QString clsToken::Delimiters(int index) const { return delimiters_.get(index); }
void clsToken::setDelimiters(int index, const QString &mark) { delimiters_.set(index, mark); }
QString clsToken::StringRanges(int index) const { return stringRanges_.get(index); }
void clsToken::setStringRanges(int index, const QString &mark) { stringRanges_.set(index, mark); }
QString clsToken::Comments(int index) const { return comments_.get(index); }
void clsToken::setComments(int index, const QString &mark) { comments_.set(index, mark); }

QString clsToken::Tokens(int IndexNo) const {
    return IndexNo >= 0 && IndexNo <= 49 ? tokens_[IndexNo] : QString();
}

void clsToken::setTokens(int IndexNo, const QString &text) {
    if (IndexNo < 0 || IndexNo > 50)
        throw VbError(VbError::SubscriptOutOfRange);
    tokens_[IndexNo] = text;
}

// A character in several lists takes the later kind: comment over string range over delimiter.
clsToken::Kind clsToken::classify(QChar c) const {
    if (comments_.matches(c))
        return Comment;
    if (stringRanges_.matches(c))
        return StringRange;
    if (delimiters_.matches(c))
        return Delimiter;
    return Plain;
}

void clsToken::setSource(const QString &line) {
    source_ = line;
    tokenCount_ = 0;
    QString gathered;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const Kind kind = classify(c);
        // Inside quotes a doubled mark stands for one: with the mark '"', the text "a""b" yields
        // the token a"b.
        if (quoted && kind == StringRange && i + 1 < line.size() && line[i + 1] == c) {
            gathered += c;  // a doubled mark stands for the mark itself
            ++i;
        } else if (quoted && kind == StringRange) {
            // A closing mark stores the gathered text even when empty, so "" yields an empty
            // token.
            setTokens(tokenCount_, gathered);
            ++tokenCount_;
            gathered.clear();
            quoted = false;
        } else if (quoted || kind == Plain) {
            gathered += c;
        } else if (kind == Delimiter) {
            // Adjacent delimiters store nothing, so no empty token comes of them.
            if (!gathered.isEmpty()) {
                setTokens(tokenCount_, gathered);
                ++tokenCount_;
            }
            gathered.clear();
        } else if (kind == StringRange) {
            // An opening mark discards plain text gathered just before it, so a"b" gives only the
            // token b.
            gathered.clear();
            quoted = true;
        } else {  // comment: the rest of the line goes into the next slot, uncounted
            setTokens(tokenCount_, line.mid(i + 1));
            return;
        }
    }
    // An unclosed quote still stores what it gathered once the line ends.
    if (!gathered.isEmpty()) {
        setTokens(tokenCount_, gathered);
        ++tokenCount_;
    }
}
