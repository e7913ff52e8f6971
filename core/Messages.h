#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The numbered message texts in the running language (Japanese when the system language is
// Japanese, English otherwise), with their placeholders filled: "~c" line break, "~t" tab,
// "~n" the n-th argument.
QString LoadMessage(int number, const QStringList &arguments = {});

// Fills the placeholders of a message text in one pass: "~c"/"~C" CR LF, "~t"/"~T" TAB, a tilde
// and a digit n the n-th argument (empty when missing, "~0" always empty), a tilde before any
// other character vanishes with it. Inserted arguments are never scanned again.
QString ReplacePlaceholders(const QString &text, const QStringList &arguments);

// Text 101: "EN" or "JP".
QString LanguageCode();

// The software part number of the running build: the Japanese build has its own, and another
// for the service build ("-R").
QString PartNumber(const QString &languageCode, bool serviceMode);
// The title of the program's windows: text 5001, " [P.No.", the part number and "]".
QString ProgramTitle(bool serviceMode);

enum class MessageLanguage { English, Japanese };

// Makes every later LoadMessage use the given table instead of the one the system language
// chooses (tests run both languages on any system); std::nullopt returns to the system's choice.
void SelectMessageLanguage(std::optional<MessageLanguage> language);

// Whether the table of the given language holds the number.
bool HasMessage(int number, MessageLanguage language);
