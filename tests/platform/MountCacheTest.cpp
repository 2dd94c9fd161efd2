// The mount table is read once and kept: a mount or an unmount made after
// that must still show at the next look.

#include "platform/Platform.h"
#include "support/ChildProcess.h"
#include "support/MountNamespace.h"
#include "support/TempDir.h"
#include "support/posix/PrivateFstab.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace qmel {
namespace {

bool showsVolume(const std::string& root)
{
    for (const auto& volume : systemPlatform().volumes()) {
        if (volume.root == root)
            return true;
    }
    return false;
}

TEST(MountCache, FollowsMountsAndUnmountsMadeAfterTheFirstRead)
{
    test::TempDir dir;
    const std::string point = dir / "ram";
    dir.makeDirectory("ram");
    const auto result = test::runInChild([&]() -> std::vector<std::string> {
        if (const std::string missing = test::enterPrivateMountNamespace(); !missing.empty())
            return {test::SkipMarker, missing};
        // A RAM disk is the system's own unless fstab asks to show it.
        if (!test::usePrivateFstab(dir, "qmel-test " + point + " tmpfs size=64k,x-gvfs-show 0 0\n"))
            return {test::SkipMarker, "cannot put an fstab of the test's own in place"};
        std::vector<std::string> seen;
        seen.push_back(showsVolume(point) ? "shown" : "absent");
        if (const std::string missing = test::mountHere("qmel-test", point, "tmpfs", 0, "size=64k"); !missing.empty())
            return {test::SkipMarker, missing};
        seen.push_back(showsVolume(point) ? "shown" : "absent");
        seen.push_back(systemPlatform().volumeRootOf(point + "/x") == point ? "holds" : "elsewhere");
        if (umount(point.c_str()) != 0)
            return {"cannot unmount"};
        seen.push_back(showsVolume(point) ? "shown" : "absent");
        return seen;
    });
    if (!result.fields.empty() && result.fields[0] == test::SkipMarker)
        GTEST_SKIP() << result.fields[1];
    ASSERT_TRUE(result.exitedCleanly);
    EXPECT_EQ(result.fields, (std::vector<std::string>{"absent", "shown", "holds", "absent"}));
}

}  // namespace
}  // namespace qmel
