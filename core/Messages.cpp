#include "core/Messages.h"

// Placeholder until the message tables exist: every number yields the empty text.
QString LoadMessage(int, const QStringList &) { return QString(); }

QString LanguageCode() { return LoadMessage(101); }
