#pragma once
#include <QString>
#include <QStringList>

// The numbered message texts in the running language (Japanese when the system language is
// Japanese, English otherwise), with their placeholders filled: "~c" line break, "~t" tab,
// "~n" the n-th argument.
QString LoadMessage(int number, const QStringList &arguments = {});

// Text 101: "EN" or "JP".
QString LanguageCode();
