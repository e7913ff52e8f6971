#pragma once
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// A gas of the conversion table: the factor that turns the first gas into its second unit.
struct ConversionEntry {
    QString GasName;
    float Factor = 0;
};

// One alternative gas of a channel, offered by the gas selection.
struct GasChangeEntry {
    bool Enabled = false;
    QString Name;
    bool Locked = false;
    QString Unit;
    float FullScale = 0;
    float Desit = 0;  // resolution step
    int16_t Points = 0;  // decimals
    float Warning = 0;
    float Alarm = 0;
    float AutoCal = 0;  // span gas value
};

// What the settings file reads and writes of an instrument record: the gas table of
// DefaultInstrument. The instrument room implements it over its record, whose own index rules
// hold (channels 0 to 6; Warning and Alarm also reach the spare record 7).
class SettingsInstrument {
public:
    virtual ~SettingsInstrument() = default;
    virtual int16_t Intervals() const = 0;
    virtual void setIntervals(int16_t value) = 0;
    virtual int16_t LogOverWrite() const = 0;
    virtual void setLogOverWrite(int16_t value) = 0;
    virtual QString GasName(int16_t index) const = 0;
    virtual void setGasName(int16_t index, const QString &value) = 0;
    virtual bool GasEnabled(int16_t index) const = 0;
    virtual void setGasEnabled(int16_t index, bool value) = 0;
    virtual int16_t GasPoint(int16_t index) const = 0;
    virtual void setGasPoint(int16_t index, int16_t value) = 0;
    virtual QString GasUnit(int16_t index) const = 0;
    virtual void setGasUnit(int16_t index, const QString &value) = 0;
    virtual float Warning(int16_t index) const = 0;
    virtual void setWarning(int16_t index, float value) = 0;
    virtual float Alarm(int16_t index) const = 0;
    virtual void setAlarm(int16_t index, float value) = 0;
    virtual float GasDesit(int16_t index) const = 0;
    virtual void setGasDesit(int16_t index, float value) = 0;
    virtual float GasFullScale(int16_t index) const = 0;
    virtual void setGasFullScale(int16_t index, float value) = 0;
    virtual float AutoCalib(int16_t index) const = 0;
    virtual void setAutoCalib(int16_t index, float value) = 0;
};

// The password that guards deleting stored logs and calibration history. Only a salted
// PBKDF2-SHA256 hash of its upper-cased text is kept, so it compares without regard to case
// and the settings file never holds it in a readable form.
class StoredPassword {
public:
    bool isEmpty() const { return hash_.isEmpty() && pendingDefault_.isEmpty(); }
    // A new salt and hash; the empty text empties the password.
    void set(const QString &password);
    // The built-in start password: its salt and hash are derived when it is first checked or
    // written, as the key derivation is costly and the settings file usually replaces it.
    void setDefault(const QString &password);
    // False for an empty entry and while the password is empty.
    bool matches(const QString &entry) const;

    // The settings file's form: "$PBKDF2-SHA256$iterations$salt$hash" (Base64), or the empty
    // text while the password is empty.
    QString storedForm() const;
    // Takes the settings file's form, or the older encoded form (hashed at once). Raises
    // VbError 5 for a hashed form that does not parse, leaving the password unchanged.
    void setStoredForm(const QString &text);
    // What setStoredForm would raise for the text, without the cost of hashing an older form.
    static void checkStoredForm(const QString &text);

private:
    static StoredPassword parseHashedForm(const QString &text);
    // Derives the salt and hash of a pending built-in password.
    void deriveDefault() const;

    mutable QByteArray salt_;
    mutable QByteArray hash_;
    mutable int iterations_ = 0;
    mutable QString pendingDefault_;
};

// The older stored form of the password: the text encoded twice, two printable characters per
// character each time. Decodes it back (characters 0 to 255).
QString DecodeSettingsPassword(const QString &stored);

// Whether this run may replace the settings file. A run replaces it only once it has read it
// whole or found none, so that values the run never saw are not written over with its own: the
// start holds the file until it has read it, and a read that could not take the file whole
// (it would not open, or reading it failed part way) keeps it as it is.
struct SettingsFileAccess {
    enum State { Replaceable, NotReadYet, Unreadable } state = Replaceable;
    QString reason;  // Unreadable: the system's reason
};

// The program-wide settings: what the settings file fills, read by every window. Values that
// belong to windows (the Data page's boxes, the main window's state and size, the graph
// control's colours) are held here and applied by their owners.
struct ProgramSettings {
    int32_t ExecuteCount = 0;
    bool SerialLogEnabled = false;
    QString RecordSuffix;
    int16_t IrCommNumber = 0;
    QString CommSettings;
    int16_t LinkTimeout = 0;  // seconds
    int16_t LinkRetry = 0;
    float LinkDelay = 0;  // seconds
    bool AutoCalibrationEnabled = false;
    bool AutoLoadEnabled = false;
    bool AutoRemoveEnabled = false;
    // The windows were drawn for Arial's metrics; fontconfig gives Liberation Sans (same widths)
    // for that name when it is installed, else the nearest sans font.
    QFont UiFont{QStringLiteral("Arial"), 9};
    int16_t LimitDays = 0;
    std::array<float, 8> CalibrationRange{};
    std::array<bool, 8> GasLocked{};  // by channel
    std::array<float, 8> FactoryAutoCal{};  // by channel; -101 none
    std::array<int32_t, 8> GasGraphColor{};  // by channel; red + 256 green + 65536 blue
    QList<ConversionEntry> ConversionTable;
    bool ShowConverted = false;  // show the first gas in its second unit
    std::array<QString, 2> ConvertedUnits;  // the first gas's own unit, its second unit
    std::array<std::array<GasChangeEntry, 9>, 8> GasChangeTable{};  // channel, alternative
    int16_t CalUnitOnWait = 0;
    int16_t CalSpanOnWait = 0;
    int16_t CalSpanOffWait = 0;
    std::array<float, 2> PrintLineWidths{};  // data lines, scale lines
    bool CompletelyView = false;
    int16_t TrendSearchBefore = 0;  // seconds relative to the event
    int16_t TrendSearchAfter = 0;
    StoredPassword DeletePassword;
    SettingsFileAccess FileAccess;

    // The Data page's boxes chkLog 0 (serial number), 1 (station), 2 (user): true when ticked.
    std::array<bool, 3> DataSelect{};
    // The main window: state (0 normal, 1 minimized, 2 maximized), outer width and height (twips).
    int16_t MainWindowState = 0;
    float MainWindowWidth = 0;
    float MainWindowHeight = 0;
    // The main window's graph control zelGraph: scale, back and cursor colours.
    int32_t GraphScaleColor = 0;
    int32_t GraphBackColor = 0;
    int32_t GraphCursorColor = 0;

    // The gas table of DefaultInstrument. While it is not set, the first use makes that record
    // through the maker the instrument room installs (SetDefaultGasTableMaker), so no start-up
    // order loses it; tests may set a table of their own. Without either, whatever needs it
    // raises VbError 5.
    SettingsInstrument *DefaultGasTable = nullptr;
    SettingsInstrument &defaultGasTable() const;
    // The same, or nullptr when there is none and none can be made.
    SettingsInstrument *gasTableIfAny() const;
};

// How the gas table of DefaultInstrument is made on first use.
void SetDefaultGasTableMaker(SettingsInstrument &(*maker)());

// The one instance, made on first use.
ProgramSettings &Settings();

// "TQ-35X.ini" in the program folder.
QString SettingsFilePath();

// Values the settings file may hold only within what the program can use; outside it the
// reader takes the default and says so.
// The least time between a reception and the next send, in seconds: the link waits no longer
// than kLongestLinkDelay.
inline constexpr float kDefaultLinkDelay = 0.05f;
inline constexpr float kLongestLinkDelay = 5;
bool IsUsableLinkDelay(double seconds);
// The delay itself when it is usable, otherwise the default.
float UsableLinkDelay(float seconds);
// The size of the user-interface font, in points.
inline constexpr double kDefaultFontSize = 9;
inline constexpr double kSmallestFontSize = 6;
inline constexpr double kLargestFontSize = 72;  // the largest the font dialog offers
// The main window's stored outer width and height, in twips: above zero and at most 32767
// pixels, the largest window the window system makes.
inline constexpr double kDefaultWindowWidth = 7680;
inline constexpr double kDefaultWindowHeight = 5760;
inline constexpr double kLargestWindowExtent = 32767 * 15;
// A gas's graph colour: red + 256 green + 65536 blue, as its colour button shows it.
inline constexpr int32_t kLargestRgbValue = 0xFFFFFF;

// What a read of the settings file could not take as the file has it: a serial-log text for
// each value that took its default instead, and whether the stored delete password could not
// be read, so that the built-in one applies until a new one is set.
struct SettingsReadNotes {
    QStringList Defaulted;
    bool PasswordUnreadable = false;
    // For a file that exists but could not be read whole, what the user is told: the system's
    // reason, and that the file is kept and the run's settings changes will not be saved. Empty
    // when the file was read to its end or is missing.
    QString NotRead;
};

// A number of the settings file: written with ".", read with "." or the user's decimal separator.
bool ParseSettingsNumber(const QString &text, double &value, const QLocale &user = QLocale::system());

// Applies the settings file; does nothing when it is missing. A line that fails is skipped with
// a warning and the reading goes on. A file that cannot be read whole applies nothing and is
// kept as it is from then on (SettingsFileAccess).
SettingsReadNotes ReadSettingsFile();

// Keeps the settings file as it is until ReadSettingsFile has read it: the start calls it before
// anything of the file is read.
void HoldSettingsFileUntilRead();

// Replaces the settings file with the current values at once: a write that fails raises
// VbError and leaves the old file as it was. A file this run may not replace (SettingsFileAccess)
// is left alone; for one it could not read, the serial log says so.
void WriteSettingsFile();

// The start values of the settings: some always, some only while unset (zero or empty).
void ResetSettingsDefaults();

// The delete password: true when the entry is the password, whatever the case of its letters.
bool CheckDeletePassword(const QString &entry);
// The password changed in the prompt; kept from the next write of the settings file on.
void SetDeletePassword(const QString &password);
