/*
 * Runs the close and quit steps through callbacks. OnClose gets an action preset to caHide, and
 * the quit request follows only when the handler succeeded and did not set caNone.
 */
#include "ui/CloseSequence.h"

#include "ui/FailureReport.h"

namespace qmel {

bool closeSequence(const std::function<void(TCloseAction&)>& onClose, const std::function<void()>& quitRequest)
{
    TCloseAction action = TCloseAction::caHide;
    const bool saved = reportFailures([&] { onClose(action); });
    if (!saved || action == TCloseAction::caNone)
        return false;
    if (quitRequest)
        quitRequest();
    return true;
}

void quitSequence(const std::function<void()>& save, const std::function<void()>& halt)
{
    save();
    if (halt)
        halt();
}

}  // namespace qmel
