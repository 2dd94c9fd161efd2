/*
 * Runs a step and rethrows any Failure with the folder's name appended, keeping an EInOutError's
 * code and kind.
 */
#include "ui/browser/FolderFailure.h"

#include "core/Errors.h"

namespace qmel {

void namingFolder(const std::string& folder, const std::function<void()>& step)
{
    try {
        step();
    } catch (const EInOutError& failure) {
        throw EInOutError(failure.errorCode(), folder);
    } catch (const Failure& failure) {
        throw Failure(failure.message() + ": " + folder);
    }
}

}  // namespace qmel
