/*
 * Enter opens the selected row, if any, and counts as used even with none selected; other keys
 * pass.
 */
#include "ui/browser/ListKeys.h"

#include "ui/browser/DirectoryList.h"

namespace qmel {

bool directoryListKeyPress(DirectoryList& list, char key)
{
    if (key != EnterKey)
        return false;
    if (const auto selected = list.selectedRow())
        list.openRow(*selected);
    return true;
}

}  // namespace qmel
