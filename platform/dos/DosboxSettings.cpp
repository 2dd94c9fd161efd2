/*
 * Reads the user's DOSBox settings the way DOSBox would, keeping only the [cpu] values. It then
 * writes a [cpu] section with core=dynamic and cycles=max, leaving out either one the user set to
 * something other than auto. The text always holds the comment lines and the [cpu] header, even
 * when both values are left out.
 */
#include "platform/dos/DosboxSettings.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace qmel {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    // An all-blank line becomes empty and is skipped as a blank line.
    if (first == std::string_view::npos)
        return {};
    // "  core = auto \r" gives "core = auto"; the \r of a CRLF file goes here.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// DOSBox 0.74's sections: a header naming another is ignored, and the lines
// after it still belong to the section before.
constexpr std::array<std::string_view, 14> dosboxSections = {
    "sdl", "dosbox", "render", "cpu", "mixer", "midi", "sblaster",
    "gus", "speaker", "joystick", "serial", "dos", "ipx", "autoexec"};

// The [cpu] values the user's file sets, as DOSBox reads it: lines trimmed,
// "#" and "%" start comments, names and sections ignore letter case, and
// the last value given wins.
std::map<std::string, std::string> cpuValues(const std::string& settings)
{
    std::map<std::string, std::string> values;
    std::string section;
    std::size_t start = 0;
    while (start < settings.size()) {
        std::size_t end = settings.find('\n', start);
        // A last line without a newline runs to the end of the text.
        if (end == std::string::npos)
            end = settings.size();
        const std::string_view line = trimmed(std::string_view(settings).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == '%')
            continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // A header without ']' gives no name, so the section stays as it was. The name is not
            // trimmed, so "[CPU]" matches but "[ cpu ]" does not.
            const std::string name = close == std::string_view::npos ? "" : lowerCase(line.substr(1, close - 1));
            if (std::find(dosboxSections.begin(), dosboxSections.end(), name) != dosboxSections.end())
                section = name;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (section == "cpu" && equals != std::string_view::npos)
            values[lowerCase(trimmed(line.substr(0, equals)))] = lowerCase(trimmed(line.substr(equals + 1)));
    }
    return values;
}

}  // namespace

std::string dosboxSettings(const std::string& userSettings)
{
    const std::map<std::string, std::string> chosen = cpuValues(userSettings);
    auto usersOwn = [&](const char* name) {
        const auto found = chosen.find(name);
        // Values were lower-cased, so "Auto" also counts as not set.
        return found != chosen.end() && found->second != "auto";
    };
    std::string text = "# Written by QMel for each DOSBox it starts; your own DOSBox settings\n"
                       "# choose core and cycles when they set them to anything but auto.\n"
                       "[cpu]\n";
    // Example: a user's "cycles=fixed 3000" leaves only core=dynamic written.
    if (!usersOwn("core"))
        text += "core=dynamic\n";
    if (!usersOwn("cycles"))
        text += "cycles=max\n";
    return text;
}

}  // namespace qmel
