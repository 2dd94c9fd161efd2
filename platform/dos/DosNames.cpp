#include "platform/dos/DosNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace qmel {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII letters ignoring case, without a copy: folders hold tens of
// thousands of names.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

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

// DOS's own devices and DOSBox's (its EMS driver and its CD-ROM driver): a
// name that is one opens the device, whatever its extension.
bool isDevice(std::string_view upperBase)
{
    static constexpr std::array<std::string_view, 14> devices = {
        "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",     "COM2",
        "COM3", "COM4", "LPT1", "LPT2", "LPT3",   "EMMXXXX0", "MSCD001"};
    return std::find(devices.begin(), devices.end(), upperBase) != devices.end();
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

// The names DOSBox 0.74 gives a directory's entries, one after the other in
// raw listing order. An entry gets an alias "PREFIX~N.EXT" when its name is
// no 8.3 name or repeats a name given out before; N is one more than the
// highest number of the aliases given before that DOSBox counts as sharing
// its prefix. Each entry costs a few hash look-ups, so a folder of any size
// is numbered in one pass.
class AliasNumbering {
public:
    explicit AliasNumbering(std::size_t entries) { ownNames_.reserve(std::min<std::size_t>(entries, 1024)); }

    std::string give(std::string_view name)
    {
        // One buffer for every entry: no allocation per name.
        std::string& tmpName = tmpName_;
        tmpName.resize(name.size());
        std::size_t kept = 0;
        for (char c : name) {
            if (c != ' ')
                tmpName[kept++] = upper(c);
        }
        bool forced = kept != name.size();
        tmpName.resize(kept);
        std::size_t dot = tmpName.find('.');
        std::size_t baseLength = tmpName.size();
        if (dot != std::string::npos) {
            if (tmpName.size() - dot > 4) {
                tmpName.erase(0, std::min(tmpName.find_first_not_of('.'), tmpName.size()));
                forced = true;
            }
            dot = tmpName.find('.');
            baseLength = dot == std::string::npos ? tmpName.size() : dot;
        }
        // Names given out are at most 12 characters long.
        forced = forced || baseLength > 8 || (tmpName.size() <= 12 && isGiven(tmpName));
        if (!forced) {
            ownNames_.insert(tmpName);
            return tmpName;
        }

        const int number = highestSharing(tmpName, baseLength) + 1;
        const std::string digits = std::to_string(number);
        const std::size_t keep = baseLength + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : baseLength;
        std::string alias(tmpName, 0, keep);
        alias += '~';
        alias += digits;
        if (dot != std::string::npos) {
            const std::size_t extension = tmpName.rfind('.') + 1;
            if (extension < tmpName.size()) {
                alias += '.';
                alias.append(tmpName, extension, 3);
            }
        }
        if (aliasesLooked_)
            aliases_.insert(alias);
        else
            unlookedAliases_.push_back(alias);
        remember(alias, number);
        return alias;
    }

private:
    // DOSBox compares a new name with an alias over the alias's first
    // max(tilde, min(base length, 8) - number size) characters, as strncmp
    // does; the number size counts the tilde and runs to the next dot. So
    // aliases are kept by (tilde, number size), and within that by each
    // prefix a later name can be compared over.
    struct Shape {
        std::size_t tilde;
        std::size_t numberSize;
        bool operator==(const Shape&) const = default;
    };
    struct Highest {
        Shape shape;
        // By compare length - tilde, then prefix: the highest number.
        std::vector<std::unordered_map<std::uint64_t, int>> byLength;
    };

    // A name given out before: an entry's own name, or an alias. Only a name
    // of the alias form ("NAME~12") can be an alias, and few folders hold one,
    // so the aliases are put in a set only once such a name turns up.
    bool isGiven(const std::string& tmpName)
    {
        if (ownNames_.contains(tmpName))
            return true;
        if (!looksLikeAlias(std::string_view(tmpName).substr(0, tmpName.find('.'))))
            return false;
        if (!aliasesLooked_) {
            aliasesLooked_ = true;
            aliases_.reserve(2 * unlookedAliases_.size());
            aliases_.insert(unlookedAliases_.begin(), unlookedAliases_.end());
            unlookedAliases_.clear();
        }
        return aliases_.contains(tmpName);
    }

    static std::size_t compareLength(const Shape& shape, std::size_t baseLength)
    {
        const std::size_t base = std::min<std::size_t>(baseLength, 8);
        return std::max(shape.tilde, base > shape.numberSize ? base - shape.numberSize : 0);
    }

    // strncmp's view of a text over count (at most 8) characters, packed in
    // a number: a shorter text ends in a zero byte, as a C string does, and
    // no name holds one.
    static std::uint64_t compared(const std::string& text, std::size_t count)
    {
        std::uint64_t key = 0;
        const std::size_t used = std::min(text.size(), count);
        for (std::size_t i = 0; i < used; ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        return key;
    }

    int highestSharing(const std::string& tmpName, std::size_t baseLength) const
    {
        int highest = 0;
        for (const Highest& kept : shapes_) {
            const std::size_t length = compareLength(kept.shape, baseLength);
            const std::size_t slot = length - kept.shape.tilde;
            if (slot >= kept.byLength.size())
                continue;
            const auto found = kept.byLength[slot].find(compared(tmpName, length));
            if (found != kept.byLength[slot].end())
                highest = std::max(highest, found->second);
        }
        return highest;
    }

    void remember(const std::string& alias, int number)
    {
        const std::size_t tilde = alias.find('~');
        const std::size_t dot = alias.find('.', tilde);
        const Shape shape{tilde, (dot == std::string::npos ? alias.size() : dot) - tilde};
        auto kept = std::find_if(shapes_.begin(), shapes_.end(), [&](const Highest& h) { return h.shape == shape; });
        if (kept == shapes_.end()) {
            shapes_.push_back({shape, {}});
            kept = shapes_.end() - 1;
        }
        // The lengths a later name can be compared over: base lengths 0 to 8.
        const std::size_t longest = compareLength(shape, 8);
        kept->byLength.resize(longest - shape.tilde + 1);
        for (std::size_t length = shape.tilde; length <= longest; ++length) {
            int& highest = kept->byLength[length - shape.tilde][compared(alias, length)];
            highest = std::max(highest, number);
        }
    }

    std::unordered_set<std::string> ownNames_;
    std::unordered_set<std::string> aliases_;
    std::vector<std::string> unlookedAliases_;
    bool aliasesLooked_ = false;
    std::vector<Highest> shapes_;
    std::string tmpName_;
};

}  // namespace

std::string dosUpperCase(std::string_view name)
{
    std::string upperCase(name);
    for (char& c : upperCase)
        c = upper(c);
    return upperCase;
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
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != index && equalIgnoringCase(names[i], name))
            return false;
    }
    return true;
}

bool othersShareIgnoringCase(const std::vector<std::string>& names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& other) { return other != name && equalIgnoringCase(other, name); });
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
    AliasNumbering numbering(index + 1);
    for (std::size_t i = 0; i < index; ++i)
        numbering.give(names[i]);
    return numbering.give(names.at(index));
}

std::vector<std::string> dosboxNames(const std::vector<std::string>& names)
{
    AliasNumbering numbering(names.size());
    std::vector<std::string> given;
    given.reserve(names.size());
    for (const std::string& name : names)
        given.push_back(numbering.give(name));
    return given;
}

bool isDosStartLink(std::string_view name, std::string_view target)
{
    return !target.empty() && target.find('/') == std::string_view::npos && target != "." && target != ".." &&
           name == hashedShortName(target);
}

std::string reachableAlias(const std::vector<std::string>& names, std::size_t index)
{
    const std::vector<std::string> given = dosboxNames(names);
    const std::string& alias = given.at(index);
    if (!dosCanOpen(alias))
        return {};
    // DOSBox numbers past names that already look like its aliases: such a
    // name and an alias can coincide, and then either may be opened.
    for (std::size_t other = 0; other < given.size(); ++other) {
        if (other != index && given[other] == alias)
            return {};
    }
    return alias;
}

std::string windowsDosName(const std::vector<std::string>& names, std::size_t index,
                           const std::string& windowsShortName)
{
    if (keepsOwnName(names, index))
        return dosUpperCase(names[index]);
    const std::string shortName = dosUpperCase(windowsShortName);
    if (isCleanShortName(shortName)) {
        // Windows' short name reaches the file through DOSBox's host calls,
        // unless DOSBox gives that name to another entry. Only a name of
        // DOSBox's alias form ("NAME~12") needs the folder numbered.
        const bool aliasForm = looksLikeAlias(std::string_view(shortName).substr(0, shortName.find('.')));
        const std::vector<std::string> given = aliasForm ? dosboxNames(names) : std::vector<std::string>();
        bool shadowed = false;
        for (std::size_t other = 0; other < names.size() && !shadowed; ++other) {
            shadowed = other != index &&
                       ((aliasForm && given[other] == shortName) || equalIgnoringCase(names[other], shortName));
        }
        if (!shadowed)
            return shortName;
    }
    return reachableAlias(names, index);
}

bool dosCanOpen(std::string_view dosName)
{
    if (dosName.empty() || std::count(dosName.begin(), dosName.end(), '.') > 1 ||
        isDevice(dosUpperCase(dosName.substr(0, dosName.find('.')))))
        return false;
    for (char c : dosName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte >= 0x7F)
            return false;
        if (std::string_view("\"*,/:;<=>?[\\]|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

std::string privateDosName(std::string_view name)
{
    return isCleanShortName(name) ? dosUpperCase(name) : hashedShortName(name);
}

bool isCompanionOf(std::string_view entry, std::string_view dosName)
{
    const std::string_view stem = dosName.substr(0, dosName.find('.'));
    return entry != dosName && isCleanShortName(entry) && dosUpperCase(entry) == entry &&
           entry.substr(0, entry.find('.')) == stem;
}

}  // namespace qmel
