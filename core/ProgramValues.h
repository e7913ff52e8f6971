#pragma once
#include <QString>
#include <chrono>
#include <cstdint>

// Program-wide values shared by the link, the main window and the log records.

// 0 idle, 1 a single per-kind log download or a memory dump, 3 zero calibration,
// 4 span calibration, 5 all download, 6 automatic mode. Only the main window writes it.
inline int32_t OperationState = 0;

// The command-line switches "-R", "-U" and "-DEBUG", set once at start-up.
inline bool ServiceMode = false;
inline bool SettingsMode = false;
inline bool DebugMode = false;

// True once the password prompt has taken the right delete password; each delete command clears
// it before showing the prompt and deletes only when it is true afterwards.
inline bool PasswordAccepted = false;

// The trimmed name of gas 1 of the log being shown; the log views and the navigator's summary set
// it, the reading formats test it for "CH4", "HC" and "PO".
inline QString FirstGasName;

// True when the instrument has sent something since the last frame went out: set by the link on
// every reception, cleared on every send and when a reply time-out has used up the retries.
inline bool ReplySeen = false;

// The link's traffic counters: frames sent without a NAK, frames sent holding a NAK, received
// frames with a bad checksum. The download sequences set them to 0 before each download.
inline int32_t FramesSent = 0;
inline int32_t NaksSent = 0;
inline int32_t ChecksumErrors = 0;

// When the link last received anything (monotonic clock); its send pause counts from here.
inline std::chrono::steady_clock::time_point LastReceiveTime{};

// The stored-log navigator: while TreeDirty is true the tree is rebuilt from the database the
// next time it is shown (downloads, the grouping boxes and deletions set it; only the build
// clears it). SelectedLogType and SelectedSeqNo name the stored log selected on the Data page
// by its Types code and its Log_Head SeqNo, 0 and 0 for none.
inline bool TreeDirty = true;
inline int32_t SelectedLogType = 0;
inline int32_t SelectedSeqNo = 0;

// The log the last successful trend search found, by its Log_Head SeqNo and Types (always 2, an
// alarm trend); the trend-search window reads them while it loads.
inline int32_t TrendSearchSeqNo = 0;
inline int32_t TrendSearchLogType = 0;
