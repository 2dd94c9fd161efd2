// The suite's entry point: the DOSBox start runs this very program again as
// its waiter, as it runs QMel itself.

#include "platform/win32/DosboxWaiter.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (const int waited = qmel::runAsDosboxWaiter(); waited >= 0)
        return waited;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
