#pragma once
// The box that closes a command sending settings to the instrument.
#include "core/Messages.h"
#include "platform/Dialogs.h"

// Tells the user whether the instrument took what was sent ("complete" or "failed").
inline void ShowUploadResult(bool done) {
    constexpr int kUploadComplete = 5311, kUploadTitle = 5312, kUploadFail = 5313;
    MsgBox(LoadMessage(done ? kUploadComplete : kUploadFail), MsgButtons::OK, MsgIcon::Information,
           LoadMessage(kUploadTitle));
}
