// A listing kept as one block of name bytes: every name and flag comes back
// as it went in, whatever its bytes or neighbours.

#include "platform/DirectoryEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qmel {
namespace {

using Row = std::tuple<std::string, bool, bool, bool, bool>;  // name, directory, hidden, system, DOS start link

// Turns each entry back into a row, copying its name into an owned string so the rows compare with
// sample element by element, order included.
std::vector<Row> rowsOf(const DirectoryEntries& entries)
{
    std::vector<Row> rows;
    for (const DirectoryEntry e : entries)
        rows.emplace_back(std::string(e.name), e.directory, e.hidden, e.system, e.dosStartLink);
    return rows;
}

// Adds the rows in order; a push_back that returns false fails the test and names the refused row.
DirectoryEntries entriesOf(const std::vector<Row>& rows)
{
    DirectoryEntries entries;
    for (const auto& [name, directory, hidden, system, link] : rows)
        EXPECT_TRUE(entries.push_back({name, directory, hidden, system, link})) << name;
    return entries;
}

// Names that share no bytes with their neighbours' ends, each flag alone and
// together, an empty name and one as long as any file system allows.
const std::vector<Row> sample = {
    {"a.gb", false, false, false, false},
    {"sub", true, false, false, false},
    {".hidden", false, true, false, false},
    {"pipe", false, false, true, false},
    {"dboy-start.gb", false, false, false, true},
    {".all", true, true, true, true},
    {std::string("nul\0byte.gb", 11), false, false, false, false},
    {"caf\xE9\n.gb", false, false, false, false},
    {"", false, false, false, false},
    {std::string(255, 'x'), false, false, false, false},
    {"b", false, false, false, false},
};

TEST(DirectoryEntries, GivesBackEveryNameAndFlagInOrder)
{
    const DirectoryEntries entries = entriesOf(sample);
    ASSERT_EQ(entries.size(), sample.size());
    EXPECT_EQ(rowsOf(entries), sample);
    // The name with an embedded NUL is built with an explicit length of 11, so this check shows
    // the stored name kept the bytes after the NUL instead of stopping there.
    EXPECT_EQ(std::get<0>(sample[6]), entries[6].name);
    EXPECT_EQ(entries[9].name.size(), 255u);
}

TEST(DirectoryEntries, RemovingKeepsTheOthersInOrder)
{
    DirectoryEntries entries = entriesOf(sample);
    // Drops sub, .all and the empty name; the expected rows are sample filtered the same way, so
    // the survivors must also keep their relative order.
    entries.removeIf([](const DirectoryEntry& e) { return e.directory || e.name.empty(); });
    std::vector<Row> expected;
    for (const Row& row : sample) {
        if (!std::get<1>(row) && !std::get<0>(row).empty())
            expected.push_back(row);
    }
    EXPECT_EQ(rowsOf(entries), expected);
    // Added after a removal, a name still reads whole.
    ASSERT_TRUE(entries.push_back({"late.gb", false, true}));
    expected.emplace_back("late.gb", false, true, false, false);
    EXPECT_EQ(rowsOf(entries), expected);
}

TEST(DirectoryEntries, AddsOnlyWhatItsTestKeepsAlsoAfterAClear)
{
    DirectoryEntries entries;
    // The filter is set on an empty container before any push_back and is applied as entries
    // arrive; push_back still returns true for an entry it drops, as the check below requires.
    entries.keepOnly([](const DirectoryEntry& e) { return !e.directory && !e.name.empty(); });
    std::vector<Row> expected;
    for (const Row& row : sample) {
        if (!std::get<1>(row) && !std::get<0>(row).empty())
            expected.push_back(row);
    }
    // Two passes show that clear empties the entries but keeps the filter in force for the adds
    // that follow.
    for (int pass = 0; pass < 2; ++pass) {
        entries.clear();
        for (const auto& [name, directory, hidden, system, link] : sample)
            EXPECT_TRUE(entries.push_back({name, directory, hidden, system, link})) << name;
        EXPECT_EQ(rowsOf(entries), expected) << "pass " << pass;
    }
}

TEST(DirectoryEntries, SurvivesAMoveAndEmptiesOnClear)
{
    DirectoryEntries entries = entriesOf(sample);
    DirectoryEntries moved = std::move(entries);
    EXPECT_EQ(rowsOf(moved), sample);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

TEST(DirectoryEntries, RefusesANameLongerThanAnyFileSystemGives)
{
    DirectoryEntries entries;
    ASSERT_TRUE(entries.push_back({"first"}));
    // The limit lies between these two lengths: 65535 bytes is taken, 65536 is refused, and the
    // refusal leaves the entries on both sides of it intact.
    const std::string longest(65535, 'y');
    const std::string tooLong(65536, 'z');
    EXPECT_FALSE(entries.push_back({tooLong}));
    ASSERT_TRUE(entries.push_back({longest}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "first");
    EXPECT_EQ(entries[1].name, longest);
}

}  // namespace
}  // namespace qmel
