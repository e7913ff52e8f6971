/*
 * Small text helpers for identity fields, navigator node keys, locale items and fonts. Identity
 * texts are trimmed of blanks only. Node keys made of a number, a blank and a level letter are
 * taken apart by KeyLeadingNumber, KeyWithoutSuffix and KeyLastWord. Language and locale
 * identifiers are packed from their parts as numbers.
 */
#include "core/TextHelpers.h"

#include "core/Numbers.h"
#include "core/VbError.h"

#include <QLocale>

namespace {
// Removes blanks (character 32 only) at both ends; tabs and other white space stay.
QString TrimBlanks(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}
}  // namespace

QString BlankToStar(const QString &text) {
    const QString trimmed = TrimBlanks(text);
    return trimmed.isEmpty() ? QStringLiteral("*") : trimmed;
}

bool IsIdKeyAllowed(int16_t KeyAscii) {
    return KeyAscii == 8 || KeyAscii == 32 || KeyAscii == 42 || KeyAscii == 45 || (KeyAscii >= 48 && KeyAscii <= 57) ||
           (KeyAscii >= 65 && KeyAscii <= 90) || (KeyAscii >= 97 && KeyAscii <= 122);
}

bool IsFileNamePart(const QString &text) {
    return !text.contains(u'/') && !text.contains(u'\\') && !text.contains(QStringLiteral("..")) &&
           !text.contains(QChar(0));
}

int32_t KeyLeadingNumber(const QString &key) {
    if (key.isEmpty())
        return 0;
    const qsizetype blank = key.indexOf(u' ');
    double number = 0;
    // For "125 G" the part before the blank is "125", giving 125; "125" alone has no blank and
    // raises a type mismatch.
    if (blank < 0 || !ParseInstrumentNumber(TrimBlanks(key.left(blank)), number))
        throw VbError(VbError::TypeMismatch);
    return ToLong(number);
}

// Drops the blank and the level letter: "125 G" gives "125".
QString KeyWithoutSuffix(const QString &key) { return key.size() < 3 ? QString() : key.left(key.size() - 2); }

QString KeyLastWord(const QString &key) {
    QString rest = key;
    // Each pass cuts at the first blank and trims what follows, so "1 2 G" ends as "G"; the
    // trimming makes a run of blanks count as one separator.
    for (qsizetype blank = rest.indexOf(u' '); blank >= 0; blank = rest.indexOf(u' '))
        rest = TrimBlanks(rest.mid(blank + 1));
    return rest;
}

QString GetUserLocaleText(int32_t LCType) {
    switch (LCType) {
    case LOCALE_ICALENDARTYPE: return QStringLiteral("1");
    case LOCALE_SSHORTDATE: return QLocale::system().dateFormat(QLocale::ShortFormat);
    default: throw VbError(VbError::InvalidCall);
    }
}

int16_t MakeLangId(uint8_t primaryLanguage, uint8_t subLanguage) {
    // A sub-language of 32 already gives 32768, one past what 16 bits hold, so it raises an
    // overflow whatever the primary language.
    const int32_t id = subLanguage * 1024 + primaryLanguage;
    if (id > INT16_MAX)
        throw VbError(VbError::Overflow);
    return static_cast<int16_t>(id);
}

int32_t MakeLcid(int16_t langId) {
    const int32_t sortOrder = 0;
    return sortOrder * 65536 + langId;
}

void CopyFont(QFont &target, const QFont &source) {
    target.setBold(source.bold());
    target.setItalic(source.italic());
    target.setFamily(source.family());
    // A font sized in pixels reports a point size of -1, so its pixel size is copied instead.
    if (source.pointSizeF() > 0)
        target.setPointSizeF(source.pointSizeF());
    else
        target.setPixelSize(source.pixelSize());
    target.setStrikeOut(source.strikeOut());
    target.setUnderline(source.underline());
    target.setWeight(source.weight());
}
