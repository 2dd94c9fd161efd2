#include "platform/dos/DosNames.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qmel {

namespace {

bool isCleanCharacter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool allClean(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isCleanCharacter(static_cast<unsigned char>(c)); });
}

bool isDevice(std::string_view upperBase)
{
    static constexpr std::array<std::string_view, 11> devices = {
        "CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
    return upperBase == "LPT3" ||
           std::find(devices.begin(), devices.end(), upperBase) != devices.end();
}

// "NAME~12" and the like: the form DOSBox gives its aliases.
bool looksLikeAlias(std::string_view base)
{
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 == base.size())
        return false;
    return std::all_of(base.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, base.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A DOS name given out so far, with its alias number (0 when the entry kept
// its own name, even one that looks like an alias).
struct Given {
    std::string name;
    int number = 0;
};

// Whether an alias already given out counts for the numbering of a new one
// made from tmpName: they share the prefix DOSBox compares.
bool sharesPrefix(std::string_view tmpName, std::string_view alias)
{
    const std::size_t tilde = alias.find('~');
    if (tilde == std::string_view::npos)
        return false;
    const std::size_t dot = alias.find('.', tilde);
    const std::size_t numberSize = (dot == std::string_view::npos ? alias.size() : dot) - tilde;
    const std::size_t nameDot = tmpName.find('.');
    std::size_t baseLength = std::min<std::size_t>(nameDot == std::string_view::npos ? tmpName.size() : nameDot, 8);
    const std::size_t compareCount =
        std::max<std::size_t>(tilde, baseLength > numberSize ? baseLength - numberSize : 0);
    // strncmp: a shorter side ends the comparison.
    for (std::size_t i = 0; i < compareCount; ++i) {
        const char a = i < tmpName.size() ? tmpName[i] : '\0';
        const char b = i < alias.size() ? alias[i] : '\0';
        if (a != b)
            return false;
        if (a == '\0')
            return true;
    }
    return true;
}

Given aliasGiven(const std::vector<Given>& earlier, const std::string& name)
{
    std::string tmpName;
    bool forced = false;
    for (char c : dosUpperCase(name)) {
        if (c == ' ')
            forced = true;
        else
            tmpName.push_back(c);
    }
    std::size_t dot = tmpName.find('.');
    std::size_t baseLength = tmpName.size();
    if (dot != std::string::npos) {
        if (tmpName.size() - dot > 4) {
            tmpName.erase(0, tmpName.find_first_not_of('.') == std::string::npos
                                 ? tmpName.size()
                                 : tmpName.find_first_not_of('.'));
            forced = true;
        }
        dot = tmpName.find('.');
        baseLength = dot == std::string::npos ? tmpName.size() : dot;
    }
    forced = forced || baseLength > 8;
    if (!forced) {
        forced = std::any_of(earlier.begin(), earlier.end(),
                             [&](const Given& given) { return given.name == tmpName; });
    }
    if (!forced)
        return {tmpName, 0};

    int number = 0;
    for (const Given& given : earlier) {
        if (sharesPrefix(tmpName, given.name))
            number = std::max(number, given.number);
    }
    const std::string digits = std::to_string(number + 1);
    const std::size_t keep = baseLength + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : baseLength;
    std::string alias = tmpName.substr(0, keep) + "~" + digits;
    if (dot != std::string::npos) {
        const std::string extension = tmpName.substr(tmpName.rfind('.') + 1, 3);
        if (!extension.empty())
            alias += "." + extension;
    }
    return {alias, number + 1};
}

}  // namespace

std::string dosUpperCase(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool isCleanShortName(std::string_view name)
{
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || !allClean(base))
        return false;
    if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3 || !allClean(extension)))
        return false;
    return !isDevice(dosUpperCase(base));
}

bool keepsOwnName(const std::vector<std::string>& names, std::size_t index)
{
    const std::string& name = names.at(index);
    if (!isCleanShortName(name) || looksLikeAlias(name.substr(0, name.find('.'))))
        return false;
    const std::string upper = dosUpperCase(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != index && dosUpperCase(names[i]) == upper)
            return false;
    }
    return true;
}

std::string hashedShortName(std::string_view longName)
{
    // FNV-1a, 64 bits: fixed for all time, so a ROM keeps its DOS name.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : longName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    static constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    // A letter first and no digits-only tail: DOSBox never gives this out.
    std::string name = "~";
    name.push_back(static_cast<char>('A' + hash % 22));
    hash /= 22;
    for (int i = 0; i < 6; ++i) {
        name.push_back(digits[hash % 32]);
        hash /= 32;
    }
    const std::size_t dot = longName.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string extension = dosUpperCase(longName.substr(dot + 1, 3));
        if (!extension.empty() && allClean(extension))
            name += "." + extension;
    }
    return name;
}

std::string dosboxAlias(const std::vector<std::string>& names, std::size_t index)
{
    std::vector<Given> given;
    given.reserve(index);
    for (std::size_t i = 0; i < index; ++i)
        given.push_back(aliasGiven(given, names[i]));
    return aliasGiven(given, names.at(index)).name;
}

bool dosCanOpen(std::string_view dosName)
{
    if (dosName.empty() || std::count(dosName.begin(), dosName.end(), '.') > 1)
        return false;
    for (char c : dosName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte >= 0x7F)
            return false;
        if (std::string_view("\"*+,/:;<=>?[\\]|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

}  // namespace qmel
