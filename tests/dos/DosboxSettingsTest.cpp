/*
 * Tests dosboxSettings, which builds QMel's DOSBox settings text to be read after the user's own
 * file. In its [cpu] section, core=dynamic and cycles=max appear only where the user's file leaves
 * that value unset or at auto. The helper cuts the text after the "[cpu]\n" header, so each
 * expected value lists only the lines QMel adds there.
 */
#include "platform/dos/DosboxSettings.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

// The [cpu] lines of QMel's settings for a user's DOSBox settings file.
std::string cpuLines(const std::string& userSettings)
{
    const std::string text = dosboxSettings(userSettings);
    const std::size_t cpu = text.find("[cpu]\n");
    // 6 is the length of "[cpu]\n". A text without the header gives a marker that matches no
    // expected value.
    return cpu == std::string::npos ? "(no [cpu])" : text.substr(cpu + 6);
}

TEST(DosboxSettings, FullSpeedUnlessTheUserChoseCoreOrCycles)
{
    struct Case {
        const char* what;
        std::string user;
        std::string cpu;  // QMel's [cpu] lines
    };
    // What QMel adds when the user chose neither value.
    const std::string both = "core=dynamic\ncycles=max\n";
    // Section and key names ignore case and surrounding blanks, and CR LF endings are accepted.
    // Only [cpu] counts, and within it the last value wins. An unknown section does not end [cpu],
    // but [autoexec] does. Lines starting with # or % are comments. Any value other than plain
    // auto, even auto with limits, is the user's choice.
    const Case cases[] = {
        {"no settings of the user's", "", both},
        {"DOSBox's generated defaults", "[sdl]\nfullscreen=false\n[cpu]\ncore=auto\ncputype=auto\ncycles=auto\n", both},
        {"defaults spelt otherwise", "[CPU]\n  Core = AUTO \r\ncycles\t=\tAuto\r\n", both},
        {"fixed cycles", "[cpu]\ncycles=fixed 1000\n", "core=dynamic\n"},
        {"a bare number of cycles", "[cpu]\r\ncycles=20000\r\n", "core=dynamic\n"},
        {"auto with limits is a choice", "[cpu]\ncycles=auto 3000 80% limit 20000\n", "core=dynamic\n"},
        {"a core", "[cpu]\ncore=normal\ncycles=auto\n", "cycles=max\n"},
        {"both", "[cpu]\ncore=simple\ncycles=max\n", ""},
        {"the last value given wins", "[cpu]\ncycles=fixed 1000\ncycles=auto\n", both},
        {"names ignore case", "[cpu]\nCYCLES=fixed 1000\n", "core=dynamic\n"},
        {"in another section", "[dosbox]\ncycles=fixed 1000\n[cpu]\ncore=auto\n", both},
        {"in [autoexec], a DOS line", "[cpu]\ncore=auto\n[autoexec]\ncycles=fixed 1000\n", both},
        {"an unknown section keeps [cpu]", "[cpu]\n[nosuch]\ncycles=fixed 1000\n", "core=dynamic\n"},
        {"commented out", "[cpu]\n#cycles=fixed 1000\n%core=normal\n", both},
        {"before any section", "cycles=fixed 1000\n", both},
        {"no line break at the end", "[cpu]\ncycles=fixed 1000", "core=dynamic\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cpuLines(c.user), c.cpu);
    }
}

}  // namespace
}  // namespace qmel
