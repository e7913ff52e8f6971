#pragma once
#include <QFont>
#include <QString>
#include <cstdint>

// The stored form of an identity text: blanks (character 32 only) around it removed, "*" when
// nothing is left.
QString BlankToStar(const QString &text);

// True for the keys an identity text box takes: backspace, blank, "*", "-", digits and ASCII letters.
bool IsIdKeyAllowed(int16_t KeyAscii);

// True for a text that can stand inside the name of a file in the program folder: no path
// separator ("/" or a backslash), no ".." and no NUL character.
bool IsFileNamePart(const QString &text);

// Navigator node keys are a value, a blank and a level letter ("125 G", "0 #").
// The number before the first blank (0 for an empty key); throws VbError 13 for a key without
// a blank or whose leading part is not a number.
int32_t KeyLeadingNumber(const QString &key);
// The key without its last two characters; empty for a key shorter than three characters.
QString KeyWithoutSuffix(const QString &key);
// The last blank-separated word of the key; a key without a blank comes back unchanged.
QString KeyLastWord(const QString &key);

// Locale items the trend search asks for.
inline constexpr int32_t LOCALE_SSHORTDATE = 0x1F;
inline constexpr int32_t LOCALE_ICALENDARTYPE = 0x1009;

// The text of a locale item of the user's locale: the calendar type ("1", Gregorian) or the
// short date pattern. Throws VbError 5 for any other item.
QString GetUserLocaleText(int32_t LCType);

// Language identifier: sub-language × 1024 + primary language; VbError 6 when it does not fit
// 16 bits. Locale identifier of a language with the default sort order.
int16_t MakeLangId(uint8_t primaryLanguage, uint8_t subLanguage);
int32_t MakeLcid(int16_t langId);

// Copies bold, italic, family, size, strikeout, underline and weight from source to target;
// the weight goes last, so it wins over what bold implied.
void CopyFont(QFont &target, const QFont &source);
