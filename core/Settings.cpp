#include "core/Settings.h"

#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/clsToken.h"
#include "core/ProgramFolder.h"
#include "core/SerialLogSink.h"
#include "core/DateText.h"
#include "core/TextForms.h"
#include "core/VbError.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <nettle/pbkdf2.h>

// ---------------------------------------------------------------------------------------------
// The delete password

namespace {

constexpr QLatin1String kHashMarker("$PBKDF2-SHA256$");
constexpr int kHashIterations = 100000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
constexpr char16_t kCodecBase = u'A';  // base character of the older encoded form

// Nettle's PBKDF2 keeps the HMAC's padded key states between its rounds and allocates nothing:
// the same bytes as Qt's derivation in a tenth of the time (a thirtieth under the sanitizers).
QByteArray PasswordHash(const QString &password, const QByteArray &salt, int iterations) {
    const QByteArray key = password.toUpper().toUtf8();
    QByteArray hash(kHashBytes, '\0');
    pbkdf2_hmac_sha256(size_t(key.size()), reinterpret_cast<const uint8_t *>(key.constData()), unsigned(iterations),
                       size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()), size_t(hash.size()),
                       reinterpret_cast<uint8_t *>(hash.data()));
    return hash;
}

// Compares without stopping at the first difference, so the time does not tell how much matched.
bool SameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray StrictBase64(const QString &text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

}  // namespace

void StoredPassword::set(const QString &password) {
    *this = StoredPassword();
    if (password.isEmpty())
        return;
    salt_.resize(kSaltBytes);
    QRandomGenerator::system()->generate(salt_.begin(), salt_.end());
    iterations_ = kHashIterations;
    hash_ = PasswordHash(password, salt_, iterations_);
}

void StoredPassword::setDefault(const QString &password) {
    *this = StoredPassword();
    pendingDefault_ = password;
}

void StoredPassword::deriveDefault() const {
    if (pendingDefault_.isEmpty())
        return;
    StoredPassword derived;
    derived.set(pendingDefault_);
    salt_ = derived.salt_;
    hash_ = derived.hash_;
    iterations_ = derived.iterations_;
    pendingDefault_.clear();
}

bool StoredPassword::matches(const QString &entry) const {
    if (isEmpty() || entry.isEmpty())
        return false;
    deriveDefault();
    return SameBytes(PasswordHash(entry, salt_, iterations_), hash_);
}

QString StoredPassword::storedForm() const {
    if (isEmpty())
        return QString();
    deriveDefault();
    return kHashMarker + QString::number(iterations_) + u'$' + QString::fromLatin1(salt_.toBase64()) + u'$' +
           QString::fromLatin1(hash_.toBase64());
}

StoredPassword StoredPassword::parseHashedForm(const QString &text) {
    const QStringList parts = text.mid(kHashMarker.size()).split(u'$');
    bool numeric = false;
    StoredPassword parsed;
    parsed.iterations_ = parts.size() == 3 ? parts[0].toInt(&numeric) : 0;
    parsed.salt_ = parts.size() == 3 ? StrictBase64(parts[1]) : QByteArray();
    parsed.hash_ = parts.size() == 3 ? StrictBase64(parts[2]) : QByteArray();
    if (!numeric || parsed.iterations_ <= 0 || parsed.salt_.isEmpty() || parsed.hash_.size() != kHashBytes)
        throw VbError(VbError::InvalidCall, QStringLiteral("The stored password is damaged"));
    return parsed;
}

void StoredPassword::checkStoredForm(const QString &text) {
    if (text.startsWith(kHashMarker))
        parseHashedForm(text);
}

void StoredPassword::setStoredForm(const QString &text) {
    if (text.startsWith(kHashMarker))
        *this = parseHashedForm(text);
    else
        set(DecodeSettingsPassword(DecodeSettingsPassword(text)));
}

QString DecodeSettingsPassword(const QString &stored) {
    QString text;
    for (qsizetype k = 0; 2 * k + 1 < stored.size(); ++k) {
        const int low = (stored[2 * k].unicode() - kCodecBase) & 15;
        const int high = stored[2 * k + 1].unicode() - kCodecBase;
        text += QChar(char16_t(16 * high + low - k));
    }
    return text;
}

bool CheckDeletePassword(const QString &entry) { return Settings().DeletePassword.matches(entry); }

void SetDeletePassword(const QString &password) { Settings().DeletePassword.set(password); }

// ---------------------------------------------------------------------------------------------
// The values

ProgramSettings &Settings() {
    static ProgramSettings settings;
    return settings;
}

namespace {
SettingsInstrument &(*&GasTableMaker())() {
    static SettingsInstrument &(*maker)() = nullptr;
    return maker;
}
}  // namespace

void SetDefaultGasTableMaker(SettingsInstrument &(*maker)()) { GasTableMaker() = maker; }

SettingsInstrument *ProgramSettings::gasTableIfAny() const {
    if (DefaultGasTable)
        return DefaultGasTable;
    return GasTableMaker() ? &GasTableMaker()() : nullptr;
}

SettingsInstrument &ProgramSettings::defaultGasTable() const {
    SettingsInstrument *table = gasTableIfAny();
    if (!table)
        throw VbError(VbError::InvalidCall, QStringLiteral("DefaultInstrument is not made yet"));
    return *table;
}

QString SettingsFilePath() { return ProgramFile(QStringLiteral("TQ-35X.ini")); }

bool ParseSettingsNumber(const QString &text, double &value, const QLocale &user) {
    return ParseInstrumentNumber(text, value) || ParseUserNumber(text, value, user);
}

bool IsUsableLinkDelay(double seconds) { return seconds >= 0 && seconds <= kLongestLinkDelay; }

float UsableLinkDelay(float seconds) { return IsUsableLinkDelay(seconds) ? seconds : kDefaultLinkDelay; }

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// The font size as the file holds it: at most four decimals.
QString FontSize(double size) {
    QString text = QString::number(size, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// A calibration range is a whole number kept as a Single, which the file holds to seven
// significant digits; this is the largest such number that still reads as a 32-bit one.
constexpr double kLargestSevenDigitLong = 2147483000;

// The tokens of one line: the key, then its values. A value the line lacks reads as the empty
// text, never as a token left over from an earlier line. A value replaced by its default is noted.
// A number is kept only as far as the writer's text of it holds it, so what is read is written
// back and read again unchanged.
class LineValues {
public:
    LineValues(const clsToken &tokens, QStringList &defaulted) : tokens_(tokens), defaulted_(defaulted) {}

    qsizetype count() const { return tokens_.TokenCount(); }
    QString text(qsizetype i) const { return i < count() ? tokens_.Tokens(int(i)) : QString(); }
    bool flag(qsizetype i) const { return text(i).toUpper() == QLatin1String("TRUE"); }
    bool isNumber(qsizetype i) const {
        double value = 0;
        return ParseSettingsNumber(text(i), value);
    }
    double number(qsizetype i, double fallback) const {
        double value = 0;
        return ParseSettingsNumber(text(i), value) ? value : fallback;
    }
    int16_t integer(qsizetype i, int16_t fallback) const { return held(i, fallback, ToInteger); }
    int32_t whole(qsizetype i, int32_t fallback) const { return held(i, fallback, ToLong); }
    float single(qsizetype i, float fallback) const { return held(i, fallback, ToSingle); }
    // A Single then taken as a 16-bit whole number, as the window state is read.
    int16_t integerOfSingle(qsizetype i, int16_t fallback) const {
        return held(i, fallback, +[](double value) { return ToInteger(ToSingle(value)); });
    }
    // A number that has no fallback: VbError 13 when the value is not a number.
    float requiredSingle(qsizetype i) const {
        double value = 0;
        if (!ParseSettingsNumber(text(i), value))
            throw VbError(VbError::TypeMismatch);
        return ToSingle(value);
    }
    // Value i when it lies in [lowest, highest], otherwise the default, noted with the key.
    double ranged(qsizetype i, double fallback, double lowest, double highest, double defaultValue) const {
        return within<double>(i, number(i, fallback), lowest, highest, defaultValue);
    }
    // The same for a Single.
    float rangedSingle(qsizetype i, double fallback, double lowest, double highest, double defaultValue) const {
        return ToSingle(ranged(i, fallback, lowest, highest, defaultValue));
    }
    // The same for a whole number, the nearest to value i (halves to even).
    int32_t rangedWhole(qsizetype i, int32_t fallback, int32_t lowest, int32_t highest, int32_t defaultValue) const {
        return within<int32_t>(i, RoundHalfEven(number(i, fallback)), lowest, highest, defaultValue);
    }

private:
    template <typename T>
    T within(qsizetype i, double value, T lowest, T highest, T defaultValue) const {
        if (value >= lowest && value <= highest)
            return T(value);
        defaulted_ << QStringLiteral("Settings file: %1 %2 is outside %3 to %4; %5 applies.")
                          .arg(text(0), text(i), QString::number(lowest), QString::number(highest),
                               QString::number(defaultValue));
        return defaultValue;
    }

    // Value i in its field's type. A number beyond the type is the one bad value of its line: on a
    // line of several values it takes its fallback, noted, and the others keep what the file says;
    // a line of one value is skipped, so the value read before stays.
    template <typename T>
    T held(qsizetype i, T fallback, T (*convert)(double)) const {
        const double value = number(i, fallback);
        try {
            return convert(value);
        } catch (const VbError &) {
            if (count() <= 2)
                throw;
            defaulted_ << QStringLiteral("Settings file: %1 %2 is too large a number; %3 applies.")
                              .arg(text(0), text(i), QString::number(double(fallback)));
            return fallback;
        }
    }

    // A Single as the writer gives it back: seven significant digits.
    static float ToSingle(double value) {
        if (std::fabs(value) > std::numeric_limits<float>::max())
            throw VbError(VbError::Overflow);
        return float(SingleToDouble(float(value)));
    }

    const clsToken &tokens_;
    QStringList &defaulted_;
};

// A channel or alternative number of a table line: its index from 0, VbError 9 outside the table.
int TableIndex(int16_t number, int size) {
    if (number < 1 || number > size)
        throw VbError(VbError::SubscriptOutOfRange);
    return number - 1;
}

using LineReader = std::function<void(ProgramSettings &, const LineValues &)>;

// Each reader takes every value of its line before it changes anything, so a line that fails
// leaves the settings as they were.
const QList<std::pair<QString, LineReader>> &LineReaders() {
    static const QList<std::pair<QString, LineReader>> readers = {
        {"Execute Count", [](ProgramSettings &s, const LineValues &v) { s.ExecuteCount = v.whole(1, 0); }},
        {"Serial Log File",
         [](ProgramSettings &s, const LineValues &v) { s.SerialLogEnabled = v.text(1).toUpper() == QLatin1String("ON"); }},
        {"Factory Record Suffix", [](ProgramSettings &s, const LineValues &v) { s.RecordSuffix = v.text(1); }},
        {"IrCOMM Num", [](ProgramSettings &s, const LineValues &v) { s.IrCommNumber = v.integer(1, 1); }},
        {"COMM Settings",
         [](ProgramSettings &s, const LineValues &v) {
             // An empty value says nothing, as the writer's own empty line: the start value stays.
             if (!v.text(1).isEmpty())
                 s.CommSettings = v.text(1);
         }},
        {"Timeout",
         [](ProgramSettings &s, const LineValues &v) {
             // The link counts the time-out in tenths of seconds in 16 bits; no time-out at all
             // takes the fallback, as the writer's own rule has it.
             const double seconds = RoundHalfEven(v.number(1, 3));
             s.LinkTimeout = int16_t(seconds <= 0 ? 3 : std::min(seconds, 3276.0));
         }},
        {"Retry",
         [](ProgramSettings &s, const LineValues &v) {
             // No retries takes the fallback, as the writer's own rule has it.
             const int16_t retry = v.integer(1, 3);
             s.LinkRetry = retry == 0 ? 3 : retry;
         }},
        {"Delay",
         [](ProgramSettings &s, const LineValues &v) {
             s.LinkDelay = v.rangedSingle(1, 0, 0, kLongestLinkDelay, kDefaultLinkDelay);
         }},
        {"Auto Load Mode",
         [](ProgramSettings &s, const LineValues &v) {
             s.AutoCalibrationEnabled = v.flag(1);
             s.AutoLoadEnabled = v.flag(2);
             s.AutoRemoveEnabled = v.flag(3);
         }},
        {"Font",
         [](ProgramSettings &s, const LineValues &v) {
             double size = v.ranged(2, kDefaultFontSize, kSmallestFontSize, kLargestFontSize, kDefaultFontSize);
             ParseInstrumentNumber(FontSize(size), size);
             s.UiFont.setFamily(v.text(1));
             s.UiFont.setPointSizeF(size);
             s.UiFont.setBold(v.flag(3));
             s.UiFont.setItalic(v.flag(4));
             s.UiFont.setUnderline(v.flag(5));
         }},
        {"Graph Color",
         [](ProgramSettings &s, const LineValues &v) {
             const int32_t scale = v.whole(1, 1), back = v.whole(2, 15790320), cursor = v.whole(3, 16728128);
             s.GraphScaleColor = scale;
             s.GraphBackColor = back;
             s.GraphCursorColor = cursor;
         }},
        {"Calib. Range",
         [](ProgramSettings &s, const LineValues &v) {
             // A range of more than seven digits, or beyond a whole number of 32 bits, takes the
             // nearest that the file holds.
             std::array<float, 4> range{};
             for (int i = 0; i < 4; ++i) {
                 const double nearest = std::clamp(RoundHalfEven(v.number(i + 1, 0)), -kLargestSevenDigitLong,
                                                   kLargestSevenDigitLong);
                 range[i] = float(SingleToDouble(float(nearest)));
             }
             std::copy(range.begin(), range.end(), s.CalibrationRange.begin());
         }},
        {"DefaultValue1",
         [](ProgramSettings &s, const LineValues &v) { s.defaultGasTable().setIntervals(v.integer(1, 5)); }},
        {"DefaultValue2",
         [](ProgramSettings &s, const LineValues &v) { s.defaultGasTable().setLogOverWrite(v.integer(1, 1)); }},
        {"Gas Inst",
         [](ProgramSettings &s, const LineValues &v) {
             if (!v.isNumber(1))
                 return;
             const int16_t index = TableIndex(v.integer(1, 0), 8);
             const QString name = v.text(2), unit = v.text(6);
             const bool enabled = v.flag(3), locked = v.flag(4);
             const int16_t points = v.integer(5, 0);
             const float warning = v.single(7, 0), alarm = v.single(8, 0), desit = v.single(9, 0),
                         fullScale = v.single(10, 0), autoCal = v.single(11, 0), factoryAutoCal = v.single(12, 0);
             const int32_t color = v.rangedWhole(13, 0, 0, kLargestRgbValue, 0);
             SettingsInstrument &table = s.defaultGasTable();
             table.setGasName(index, name);
             table.setGasEnabled(index, enabled);
             s.GasLocked[index] = locked;
             table.setGasPoint(index, points);
             table.setGasUnit(index, unit);
             table.setWarning(index, warning);
             table.setAlarm(index, alarm);
             table.setGasDesit(index, desit);
             table.setGasFullScale(index, fullScale);
             table.setAutoCalib(index, autoCal);
             s.FactoryAutoCal[index] = factoryAutoCal;
             s.GasGraphColor[index] = color;
         }},
        {"Conv Param",
         [](ProgramSettings &s, const LineValues &v) {
             const qsizetype values = v.count() - 1;
             if (values % 2 != 0)
                 throw VbError(VbError::TypeMismatch, QStringLiteral("A gas name without a factor"));
             QList<ConversionEntry> table;
             for (qsizetype i = 1; i < values; i += 2)
                 table.append({v.text(i), v.requiredSingle(i + 1)});
             s.ConversionTable = table;
             s.ShowConverted = false;
             s.ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
         }},
        {"ChgGas",
         [](ProgramSettings &s, const LineValues &v) {
             if (!v.isNumber(1) || !v.isNumber(2))
                 return;
             GasChangeEntry entry;
             const int gas = TableIndex(v.integer(1, 0), 8), no = TableIndex(v.integer(2, 0), 9);
             entry.Name = v.text(3);
             entry.Enabled = v.flag(4);
             entry.Locked = v.flag(5);
             entry.Points = v.integer(6, 0);
             entry.Unit = v.text(7);
             entry.Warning = v.single(8, 0);
             entry.Alarm = v.single(9, 0);
             entry.Desit = v.single(10, 0);
             entry.FullScale = v.single(11, 0);
             entry.AutoCal = v.single(12, 0);
             s.GasChangeTable[gas][no] = entry;
         }},
        {"CalUnitOnWait", [](ProgramSettings &s, const LineValues &v) { s.CalUnitOnWait = v.integer(1, 120); }},
        {"CalSpanOnWait", [](ProgramSettings &s, const LineValues &v) { s.CalSpanOnWait = v.integer(1, 120); }},
        {"CalSpanOffWait", [](ProgramSettings &s, const LineValues &v) { s.CalSpanOffWait = v.integer(1, 30); }},
        {"Data Select",
         [](ProgramSettings &s, const LineValues &v) { s.DataSelect = {v.flag(1), v.flag(2), v.flag(3)}; }},
        {"Size Values",
         [](ProgramSettings &s, const LineValues &v) {
             const int16_t state = v.integerOfSingle(1, 1);
             const float width = v.rangedSingle(2, kDefaultWindowWidth, 1, kLargestWindowExtent, kDefaultWindowWidth);
             const float height =
                 v.rangedSingle(3, kDefaultWindowHeight, 1, kLargestWindowExtent, kDefaultWindowHeight);
             s.MainWindowState = state;
             s.MainWindowWidth = width;
             s.MainWindowHeight = height;
         }},
        {"Prt Width",
         [](ProgramSettings &s, const LineValues &v) { s.PrintLineWidths = {v.single(1, 1), v.single(2, 1)}; }},
        {"Completely View", [](ProgramSettings &s, const LineValues &v) { s.CompletelyView = v.flag(1); }},
        {"Trend Search",
         [](ProgramSettings &s, const LineValues &v) {
             const int16_t before = v.integer(1, 0), after = v.integer(2, 0);
             s.TrendSearchBefore = before;
             s.TrendSearchAfter = after;
         }},
        {"LIMITDAYS", [](ProgramSettings &s, const LineValues &v) { s.LimitDays = v.integer(1, 0); }},
    };
    return readers;
}

// The file is UTF-8. One that is not was written by the old system in the code page of its
// language (code page 932, Shift-JIS, for Japanese; Windows-1252 otherwise) and is read in it;
// the next write stores it as UTF-8. Each line is decoded on its own: a line in the code page
// (a comment added in another editor, say) leaves the UTF-8 lines beside it as they are. Neither
// code page has a line feed inside a character, so the lines part the same in both.
QString DecodeSettingsBytes(const QByteArray &bytes) {
    QStringDecoder legacy(LanguageCode() == QLatin1String("JP") ? "CP932" : "windows-1252");
    QString text;
    text.reserve(bytes.size());
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        // A byte-order mark is taken only at the start of the file.
        QStringDecoder utf8(QStringConverter::Utf8,
                            start == 0 ? QStringConverter::Flag::Default : QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = utf8(line);
        if (!utf8.hasError()) {
            text += decoded;
        } else if (legacy.isValid()) {
            legacy.resetState();  // a broken character at a line's end stays in its line
            text += legacy.decode(line);
        } else {
            text += QString::fromLatin1(line);
        }
        start = end;
    }
    return text;
}

// The password line is only checked where it stands: the last good one is applied after the
// last line, as an older form costs a key derivation and a file may hold the key many times.
const QString kPasswordKey = QStringLiteral("TQ-35X");

const LineReader *FindLineReader(const QString &key) {
    const QString upper = key.toUpper();
    for (const auto &[name, reader] : LineReaders())
        if (name.toUpper() == upper)
            return &reader;
    return nullptr;
}

}  // namespace

SettingsReadNotes ReadSettingsFile() {
    SettingsReadNotes notes;
    ProgramSettings &settings = Settings();
    const QString path = SettingsFilePath();
    if (!QFile::exists(path)) {
        settings.FileAccess = {};
        return notes;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Nothing of a file read in part is applied: its last line may be cut short.
        const QString reason = file.errorString();
        qWarning("Settings file %s not read: %s", qUtf8Printable(path), qUtf8Printable(reason));
        settings.FileAccess = {SettingsFileAccess::Unreadable, reason};
        notes.NotRead = QStringLiteral("Settings file %1 could not be read: %2. It is kept as it is: this run's "
                                       "settings changes will not be saved.")
                            .arg(path, reason);
        return notes;
    }
    settings.FileAccess = {};
    QString text = DecodeSettingsBytes(bytes);
    QTextStream in(&text, QIODevice::ReadOnly);
    clsToken tokens;
    tokens.AddComments(QStringLiteral(";"));
    tokens.AddDelimiters(QStringLiteral("\t"));
    tokens.AddStrings(QStringLiteral("'"));
    const LineValues values(tokens, notes.Defaulted);
    std::optional<QString> password;
    bool damagedPassword = false;
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine();
        QString key;
        try {
            tokens.setSource(line);
            if (values.count() < 2)
                continue;
            key = values.text(0);
            if (key.compare(kPasswordKey, Qt::CaseInsensitive) == 0) {
                // An empty value holds no password, as the writer's own empty line: the one held stays.
                if (values.text(1).isEmpty())
                    continue;
                damagedPassword = true;  // until the line proves readable
                StoredPassword::checkStoredForm(values.text(1));
                damagedPassword = false;
                password = values.text(1);
            } else if (const LineReader *reader = FindLineReader(key)) {
                (*reader)(settings, values);
            }
        } catch (const VbError &error) {
            // The values are not shown: the line may hold the password.
            qWarning("Settings file line %d (%s) skipped: %s", lineNumber, qUtf8Printable(key),
                     qUtf8Printable(error.text()));
        }
    }
    if (password)
        settings.DeletePassword.setStoredForm(*password);
    else
        notes.PasswordUnreadable = damagedPassword;
    return notes;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Numbers are written with "." whatever the user's settings, so the file reads anywhere.
QString Single(float value) { return SingleText(value, QLocale::c()); }
QString Whole(int32_t value) { return QString::number(value); }
QString Flag(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString EnabledFlag(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// A text between quote marks, a quote mark inside it doubled, as the reader takes it back.
QString Quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }
// A text without quote marks where it reads back so: one holding a tab or ';', which would end it,
// or a quote mark, which would start a quoted text, is quoted.
QString BareText(const QString &text) {
    return text.contains(u'\t') || text.contains(u';') || text.contains(u'\'') ? Quoted(text) : text;
}
// A text among further values: an empty one is quoted too, as an empty bare value is dropped.
QString ListedText(const QString &text) { return text.isEmpty() ? Quoted(text) : BareText(text); }

class SettingsText {
public:
    void line(const QString &text = QString()) { text_ += text + QStringLiteral("\r\n"); }
    void comments(std::initializer_list<const char *> lines) {
        for (const char *text : lines)
            line(QString::fromLatin1(text));
    }
    void values(const QString &key, const QStringList &values) { line(key + u'\t' + values.join(u'\t')); }
    const QString &text() const { return text_; }

private:
    QString text_;
};

QString SettingsFileText(const ProgramSettings &s) {
    const SettingsInstrument &gas = s.defaultGasTable();
    SettingsText out;
    out.comments({";", ";                Trevantis "});
    out.line(QStringLiteral(";      Last update = ") + DateTimeStampText(OleNow()));
    out.comments({";         Delimiter is tab,comma(,) character", ";           This file is changed set menu", ";",
                  ";", ""});
    // The count stops at its largest value rather than keep every later write from succeeding.
    const int32_t executeCount = s.ExecuteCount == std::numeric_limits<int32_t>::max() ? s.ExecuteCount
                                                                                     : s.ExecuteCount + 1;
    out.values("Execute Count", {Whole(executeCount)});
    out.values("Serial Log File", {s.SerialLogEnabled ? QStringLiteral("ON") : QStringLiteral("OFF")});
    out.values("Factory Record Suffix", {BareText(s.RecordSuffix)});
    out.values("IrCOMM Num", {Whole(s.IrCommNumber)});
    out.values("COMM Settings", {BareText(s.CommSettings)});
    out.values("Timeout", {Whole(s.LinkTimeout == 0 ? 3 : s.LinkTimeout)});
    out.values("Retry", {Whole(s.LinkRetry == 0 ? 3 : s.LinkRetry)});
    out.values("Delay", {Single(s.LinkDelay)});
    out.comments({"", ";", "; Formats = Auto calibration, Autoload enable, Auto remove data enable", ";"});
    out.values("Auto Load Mode", {Flag(s.AutoCalibrationEnabled), Flag(s.AutoLoadEnabled), Flag(s.AutoRemoveEnabled)});
    out.comments({"", ";", "; Formats = Name , Size , Bold , Italic , Underline (Font setting)", ";"});
    out.values("Font", {Quoted(s.UiFont.family()), FontSize(s.UiFont.pointSizeF()), Flag(s.UiFont.bold()),
                        Flag(s.UiFont.italic()), Flag(s.UiFont.underline())});
    out.comments({"", ";", "; Formats = Scale , Back , Cursor (RGB) (Color datas)", ";"});
    out.values("Graph Color", {Whole(s.GraphScaleColor), Whole(s.GraphBackColor), Whole(s.GraphCursorColor)});
    out.comments({"", ";", "; Formats = Gas1...Gas4 (Calibration Range ... Serial Value Format)", ";"});
    out.values("Calib. Range", {Single(s.CalibrationRange[0]), Single(s.CalibrationRange[1]),
                                Single(s.CalibrationRange[2]), Single(s.CalibrationRange[3])});
    out.comments({"", ";", "; Gas Instrument Information.", ";", "; IntervalCycle"});
    out.values("DefaultValue1", {Whole(gas.Intervals())});
    out.comments({"; Overwrite"});
    out.values("DefaultValue2", {Whole(gas.LogOverWrite())});
    out.comments({";", "; Gas Instrument Information.",
                  "; Format = No , Name , Enabled , Locked , Points , Unit , Warning , Alarm , Desit , FullSacle , "
                  "AutoCal , Fact AutoCal. , GraphColor",
                  ";"});
    for (int16_t i = 0; i < 7; ++i)
        out.values("Gas Inst", {Whole(i + 1), Quoted(gas.GasName(i)), EnabledFlag(gas.GasEnabled(i)),
                                Flag(s.GasLocked[i]), Whole(gas.GasPoint(i)), Quoted(gas.GasUnit(i)),
                                Single(gas.Warning(i)), Single(gas.Alarm(i)), Single(gas.GasDesit(i)),
                                Single(gas.GasFullScale(i)), Single(gas.AutoCalib(i)), Single(s.FactoryAutoCal[i]),
                                Whole(s.GasGraphColor[i])});
    out.line();
    QString conversion = QStringLiteral("Conv Param");
    for (const ConversionEntry &entry : s.ConversionTable)
        conversion += u'\t' + ListedText(entry.GasName) + u'\t' + Single(entry.Factor);
    out.line(conversion);
    out.comments({"", ";", ";Changed Gas Lists",
                  "; Format = GasNo , No , Name , Enabled , Locked , Points , Unit , Warning , Alarm , Desit , "
                  "FullSacle , AutoCal",
                  ";"});
    for (int gasNo = 1; gasNo <= 7; ++gasNo) {
        out.line(QStringLiteral("; GasNo ") + Whole(gasNo));
        for (int no = 1; no <= 8; ++no) {
            const GasChangeEntry &e = s.GasChangeTable[gasNo - 1][no - 1];
            out.values("ChgGas", {Whole(gasNo), Whole(no), Quoted(e.Name), EnabledFlag(e.Enabled), Flag(e.Locked),
                                  Whole(e.Points), Quoted(e.Unit), Single(e.Warning), Single(e.Alarm),
                                  Single(e.Desit), Single(e.FullScale), Single(e.AutoCal)});
        }
    }
    out.comments({";", "; Calibration Timer 1 : Cal.Unit On After Zero Calib, Bitween wait time."});
    out.values("CalUnitOnWait", {Whole(s.CalUnitOnWait)});
    out.comments({"; Calibration Timer 2 : Span Gas valve On To Span Calib, Bitween wait time."});
    out.values("CalSpanOnWait", {Whole(s.CalSpanOnWait)});
    out.comments({"; Calibration Timer 3 : Span valve Off After Cal.Unit Off, Bitween wait time."});
    out.values("CalSpanOffWait", {Whole(s.CalSpanOffWait)});
    out.comments({"", "; ", "; Format = SerialNo,StationID,UserID"});
    out.values("Data Select", {Flag(s.DataSelect[0]), Flag(s.DataSelect[1]), Flag(s.DataSelect[2])});
    out.comments({"", ";", "; Formats = Form status , Form width , Form height (Twips value)", ";"});
    out.values("Size Values", {Whole(s.MainWindowState), Single(s.MainWindowWidth), Single(s.MainWindowHeight)});
    out.comments({"", ";", "; Formats = Printing Data Line Width, Printing Scale Line Width", ";"});
    out.values("Prt Width", {Single(s.PrintLineWidths[0]), Single(s.PrintLineWidths[1])});
    out.comments({"", ";", "; Format = True or False", ";"});
    out.values("Completely View", {Flag(s.CompletelyView)});
    out.comments({"", ";", "; ; Format = Before Event , After Event", ";"});
    out.values("Trend Search", {Whole(s.TrendSearchBefore), Whole(s.TrendSearchAfter)});
    out.comments({"", ";"});
    out.values("TQ-35X", {s.DeletePassword.storedForm()});
    if (s.LimitDays != 0)
        out.values("LIMITDAYS", {Whole(s.LimitDays)});
    return out.text();
}

// The new file takes the old one's place only once it is whole on the disk, so a failed or
// killed write leaves the old file as it was.
void ReplaceFile(const QString &path, const QByteArray &bytes) {
    try {
        FileReplacement file(path);
        file.write(bytes);
        file.commit();
    } catch (const std::runtime_error &error) {
        throw VbError(75, QStringLiteral("Cannot write %1").arg(QString::fromStdString(error.what())));
    }
}

}  // namespace

void HoldSettingsFileUntilRead() { Settings().FileAccess = {SettingsFileAccess::NotReadYet, {}}; }

void WriteSettingsFile() {
    const SettingsFileAccess &access = Settings().FileAccess;
    switch (access.state) {
    case SettingsFileAccess::Replaceable:
        ReplaceFile(SettingsFilePath(), SettingsFileText(Settings()).toUtf8());
        return;
    case SettingsFileAccess::NotReadYet:
        // The run has no serial log of its own before the start has read the file.
        return;
    case SettingsFileAccess::Unreadable:
        WriteSerialLogNote(QStringLiteral("Settings file %1 not written: it could not be read (%2) and is kept "
                                          "as it is.")
                               .arg(SettingsFilePath(), access.reason));
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Start values

namespace {

constexpr int32_t Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// The number a text starts with, as a serial settings text is tested for one; 0 when none.
double LeadingNumber(const QString &text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? QLocale::c().toDouble(match.captured(0).trimmed()) : 0;
}

struct DefaultGas {
    const char *name;
    bool enabled;
    int16_t points;
    const char *unit;
    float warning, alarm, desit, fullScale, autoCal;
};

const DefaultGas kDefaultGases[7] = {
    {"CH4", true, 1, "%LEL", 10, 50, 0.5f, 100, 50},   {"CH4", true, 1, "VOL%", 10, 50, 0.5f, 100, 50},
    {"O2", true, 1, "VOL%", 19.5f, 23.5f, 0.1f, 25, 12}, {"CO", true, 0, "ppm", 10, 30, 1, 1000, 25},
    {"CO2", true, 1, "VOL%", 5, 10, 0.1f, 20, 5},       {"H2S", false, 0, "ppm", 10, 30, 0.5f, 100, 25},
    {"H2S", false, 0, "ppm", 0, 0, 1, 1000, 250},
};

struct DefaultChange {
    int channel, alternative;
    DefaultGas gas;
};

const DefaultChange kDefaultChanges[9] = {
    {0, 0, {"CH4", true, 1, "%LEL", 10, 50, 0.5f, 100, 50}},  {0, 1, {"HC", true, 1, "%LEL", 10, 50, 0.5f, 100, 50}},
    {1, 0, {"CH4", true, 1, "VOL%", 10, 50, 0.5f, 100, 50}},  {1, 1, {"HC", true, 1, "VOL%", 10, 50, 0.5f, 100, 50}},
    {2, 0, {"O2", true, 1, "VOL%", 19.5f, 23.5f, 0.1f, 25, 12}}, {3, 0, {"CO", true, 0, "ppm", 10, 30, 1, 1000, 25}},
    {4, 0, {"CO2", true, 1, "VOL%", 5, 10, 0.1f, 20, 5}},     {5, 0, {"H2S", true, 1, "ppm", 10, 30, 0.5f, 100, 25}},
    {6, 0, {"H2S", true, 0, "ppm", 0, 0, 1, 1000, 250}},
};

}  // namespace

void ResetSettingsDefaults() {
    ProgramSettings &s = Settings();
    const int32_t colors[5] = {Rgb(255, 255, 0), Rgb(0, 128, 255), Rgb(128, 64, 64), Rgb(255, 0, 0), Rgb(255, 128, 0)};
    std::copy(std::begin(colors), std::end(colors), s.GasGraphColor.begin());
    s.UiFont.setPointSizeF(9);
    if (s.IrCommNumber == 0)
        s.IrCommNumber = 1;
    if (LeadingNumber(s.CommSettings) == 0)
        s.CommSettings = QStringLiteral("57600,E,8,1");
    const float ranges[4] = {50, 71, 151, 100};
    for (int i = 0; i < 4; ++i)
        if (s.CalibrationRange[i] == 0)
            s.CalibrationRange[i] = ranges[i];
    s.ConversionTable = {{QStringLiteral("CH4"), 0.05f}, {QStringLiteral("HC"), 0.02f}};
    s.ShowConverted = false;
    SettingsInstrument *gasTable = s.gasTableIfAny();
    if (gasTable) {
        gasTable->setIntervals(300);
        gasTable->setLogOverWrite(1);
    }
    if (s.DeletePassword.isEmpty())
        s.DeletePassword.setDefault(QStringLiteral("Tasgo"));
    for (float &width : s.PrintLineWidths)
        if (width < 1 || width > 100)
            width = 1;
    if (s.CalSpanOffWait == 0)
        s.CalSpanOffWait = 45;
    if (s.CalSpanOnWait == 0)
        s.CalSpanOnWait = 90;
    if (s.CalUnitOnWait == 0)
        s.CalUnitOnWait = 45;
    for (int16_t i = 0; i < 7; ++i) {
        const DefaultGas &g = kDefaultGases[i];
        if (SettingsInstrument *table = gasTable) {
            table->setGasName(i, QString::fromLatin1(g.name));
            table->setGasEnabled(i, g.enabled);
            table->setGasPoint(i, g.points);
            table->setGasUnit(i, QString::fromLatin1(g.unit));
            table->setWarning(i, g.warning);
            table->setAlarm(i, g.alarm);
            table->setGasDesit(i, g.desit);
            table->setGasFullScale(i, g.fullScale);
            table->setAutoCalib(i, g.autoCal);
        }
        s.GasLocked[i] = false;
        s.FactoryAutoCal[i] = g.autoCal;
    }
    for (const DefaultChange &c : kDefaultChanges) {
        const DefaultGas &g = c.gas;
        s.GasChangeTable[c.channel][c.alternative] = {true,    QString::fromLatin1(g.name), false,     QString::fromLatin1(g.unit),
                                                      g.fullScale, g.desit, g.points, g.warning, g.alarm, g.autoCal};
    }
    s.TrendSearchBefore = -10;
    s.TrendSearchAfter = 10;
}
