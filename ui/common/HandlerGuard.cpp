/*
 * Only std::exception failures are caught: the text is shown under message 5001's title first,
 * then added to the link's log.
 */
#include "ui/common/HandlerGuard.h"

#include "core/Messages.h"
#include "core/VbError.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"

void RunGuarded(uclHvif &link, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &error) {
        MsgBox(ErrorText(error), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5001));
        link.AddLog(ErrorText(error));
    }
}
