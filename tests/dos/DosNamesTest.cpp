/*
 * Tests the rules for naming a ROM to a DOS program under DOSBox: the aliases DOSBox gives long
 * names, which depend on the order of the raw listing; the names DOS cannot open, such as devices
 * and names with reserved characters; when a file may keep its own name; and the stable hashed
 * name used otherwise. Most helpers take a listing plus the index or name asked for, so the tests
 * build listings in order and compare the chosen name. windowsDosName combines these checks with
 * the short name a Windows volume reports.
 */
#include "platform/dos/DosNames.h"

#include <gtest/gtest.h>

#include <set>

namespace qmel {
namespace {

using Names = std::vector<std::string>;

// The alias of the last name, the others listed before it.
std::string aliasOfLast(const Names& names) { return dosboxAlias(names, names.size() - 1); }

TEST(DosboxAlias, AsDosboxGivesThem)
{
    struct Case {
        Names listing;  // raw listing order; the last one is asked for
        std::string alias;
    };
    // Like a real listing, it starts with "." and "..". The eleventh of the names sharing the
    // prefix gets number 11, and a two-digit number leaves room for only five prefix characters:
    // COLLI~11.GB.
    Names collisions = {".", ".."};
    for (int i = 1; i <= 11; ++i)
        collisions.push_back("Collision Test " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".gb");
    // Blanks are dropped (MYGAME~1.GB), and the last dot starts the extension (GAME~1.GB). An
    // extension is cut to three characters, and a leading dot is lost. Names that differ only in
    // case count as taken, so the third of three spellings of TETRIS.GB gets ~2. A literal
    // TETRIS~1.GB listed first does not move the long name's alias off ~1.
    const Case cases[] = {
        // measured with DOSBox 0.74-3
        {{".", "..", "Tetris (World).gb"}, "TETRIS~1.GB"},
        {{".", "..", "Tetris DX (World).gbc", "Tetris (World).gb"}, "TETRIS~2.GB"},
        {{"TETRIS.GB", "tetris.gb"}, "TETRIS~1.GB"},
        {{"game.v1.2.gb"}, "GAME~1.GB"},
        {{"name.longext"}, "NAME~1.LON"},
        {{".hidden.gb"}, "HIDDEN~1.GB"},
        {{"trailingdot."}, "TRAILI~1"},
        {{"Mario+Luigi.gb"}, "MARIO+~1.GB"},
        {collisions, "COLLI~11.GB"},
        {{"a.b.c"}, "A.B.C"},
        {{"Zelda [!].gb"}, "ZELDA[~1.GB"},
        {{"TETRIS~1.GB", "Tetris (World).gb"}, "TETRIS~1.GB"},
        // and the plain rows
        {{"tetris.gb"}, "TETRIS.GB"},
        {{"TETRIS.GB", "Tetris.gb", "tetris.GB"}, "TETRIS~2.GB"},
        {{"abcdefgh.gbc"}, "ABCDEFGH.GBC"},
        {{"abcdefghi.gb"}, "ABCDEF~1.GB"},
        {{"my game.gb"}, "MYGAME~1.GB"},
        {{"Pokemon Yellow.gbc"}, "POKEMO~1.GBC"},
        {{"Pokemon Red.gb", "Pokemon Blue.gb", "Pokemon Yellow.gbc"}, "POKEMO~3.GBC"},
        {{"README"}, "README"},
        {{"caf\xE9.gb"}, "CAF\xE9.GB"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the name that was asked for.
        SCOPED_TRACE(c.listing.back());
        EXPECT_EQ(aliasOfLast(c.listing), c.alias);
    }
}

TEST(DosboxAlias, DriftsWhenFilesComeBefore)
{
    // Why an alias is no name to keep save files under.
    Names listing = {"Pokemon Yellow.gbc"};
    EXPECT_EQ(aliasOfLast(listing), "POKEMO~1.GBC");
    // The two names listed in front share its six-character prefix and take ~1 and ~2, so the same
    // file becomes ~3.
    listing.insert(listing.begin(), {"Pokemon Red.gb", "Pokemon Blue.gb"});
    EXPECT_EQ(aliasOfLast(listing), "POKEMO~3.GBC");
}

TEST(DosCanOpen, RefusesWhatDosCannotOpen)
{
    for (const char* name : {"TETRIS.GB", "TETRIS~1.GB", "A", "~K3V0QJA.GBC", "100%.GB", "(!)#$&'.@^_", "README", "MARIO+~1.GB"})
        EXPECT_TRUE(dosCanOpen(name)) << name;
    // Devices open the device, not a file: DOS's and DOSBox's own.
    for (const char* name : {"CON.GB", "NUL", "COM1.GBC", "EMMXXXX0.GB", "emmxxxx0", "MSCD001.GB", "CLOCK$.GB"})
        EXPECT_FALSE(dosCanOpen(name)) << name;
    // Refused: the empty name, a second dot, bytes above 127, blanks and control characters, and
    // characters DOS reads as separators, redirection, wildcards or path parts.
    for (const char* name : {"ZELDA[~1.GB", "A.B.C", "", "A B.GB", "A\tB.GB", "CAF\xE9.GB", "A\"B.GB", "A,B.GB",
                             "A;B.GB", "A<B.GB", "A=B.GB", "A>B.GB", "A]B.GB", "A\\B.GB", "A:B.GB", "A|B.GB",
                             "A*.GB", "A?.GB", "A/B.GB"})
        EXPECT_FALSE(dosCanOpen(name)) << name;
}

// A name keeps itself only when it is already an 8.3 name DOS can open, is no device under any
// extension, and has no case twin in the listing. TETRIS~1.GB and GAME~12 also fail because DOSBox
// could give the same name to another file as its alias. con1.gb passes because only exact device
// names count. The index picks the entry, so the other entries matter only as twins.
TEST(KeepsOwnName, OnlyACleanUniqueShortName)
{
    struct Case {
        Names listing;
        std::size_t index;
        bool keeps;
    };
    const Case cases[] = {
        {{".", "..", "TETRIS.GB"}, 2, true},
        {{"tetris.gb"}, 0, true},
        {{"zelda.gbc", "mario.zip"}, 1, true},
        {{"100%.gb"}, 0, true},
        {{"TETRIS.GB", "tetris.gb"}, 0, false},  // case twins: neither
        {{"TETRIS.GB", "tetris.gb"}, 1, false},
        {{"TETRIS~1.GB"}, 0, false},  // an alias could take it from us
        {{"GAME~12"}, 0, false},
        {{"Tetris (World).gb"}, 0, false},
        {{"abcdefghi.gb"}, 0, false},
        {{"name.gbcx"}, 0, false},
        {{"a.b.c"}, 0, false},
        {{".gb"}, 0, false},
        {{"trailing."}, 0, false},
        {{"my game.gb"}, 0, false},
        {{"caf\xE9.gb"}, 0, false},
        {{"a+b.gb"}, 0, false},
        {{"nul.gb"}, 0, false},  // a device, whatever the extension
        {{"Con"}, 0, false},
        {{"COM1.GB"}, 0, false},
        {{"emmxxxx0.gb"}, 0, false},  // DOSBox's EMS driver
        {{"MSCD001.GBC"}, 0, false},  // and its CD-ROM driver
        {{"lpt3"}, 0, false},
        {{"con1.gb"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing[c.index]);
        EXPECT_EQ(keepsOwnName(c.listing, c.index), c.keeps);
    }
}

// Each long name becomes "~" plus seven characters, followed by its extension upper-cased and cut
// to three, if it has one. Names that differ only in case, or only in their extension, must still
// get different hashed names.
TEST(HashedShortName, StableCleanAndApart)
{
    const Names longNames = {"Tetris (World).gb", "tetris (world).gb", "Tetris (World).gbc", "Zelda [!].gb",
                             "Spiele f\xC3\xBCr Kinder.zip", "100% Mario.gb", "name.longext", "no extension",
                             "trailing.", "a.b\"c", "x.\xE9\xE9"};
    std::set<std::string> seen;
    for (const std::string& longName : longNames) {
        SCOPED_TRACE(longName);
        const std::string name = hashedShortName(longName);
        // A second call must give the same name, so the result depends on the long name alone.
        EXPECT_EQ(name, hashedShortName(longName)) << "not stable";
        EXPECT_TRUE(isCleanShortName(name)) << name;
        EXPECT_TRUE(dosCanOpen(name)) << name;
        EXPECT_EQ(name[0], '~');
        EXPECT_TRUE(name[1] >= 'A' && name[1] <= 'V') << name;
        EXPECT_TRUE(seen.insert(name).second) << "two long names share " << name;
        // DOSBox keeps it as it is: it never needs an alias of its own.
        EXPECT_EQ(dosboxAlias({longName, name}, 1), name);
    }
    // The extension starts after the "~" and seven characters, at index 8.
    EXPECT_EQ(hashedShortName("Tetris (World).gb").substr(8), ".GB");
    EXPECT_EQ(hashedShortName("Tetris (World).gbc").substr(8), ".GBC");
    EXPECT_EQ(hashedShortName("name.longext").substr(8), ".LON");
    // Without an extension, after a trailing dot, or with a quote in the extension, no dot is
    // added and the name is eight characters long.
    EXPECT_EQ(hashedShortName("no extension").size(), 8u);
    EXPECT_EQ(hashedShortName("trailing.").size(), 8u);
    EXPECT_EQ(hashedShortName("a.b\"c").size(), 8u);
    // Fixed for all time: a ROM keeps its save files across versions of QMel.
    EXPECT_EQ(hashedShortName("Tetris (World).gb"), "~E5H4043.GB");
    EXPECT_EQ(hashedShortName("Zelda [!].gb"), "~F7K26BR.GB");
}

// True only for another entry that equals the name when case is ignored but differs from it byte
// for byte. The link itself does not count, and names that differ in more than case do not count
// either.
TEST(OthersShareIgnoringCase, OnlyAnotherEntryInOtherLetterCase)
{
    const std::string link = hashedShortName("Tetris (World).gb");
    const struct {
        Names listing;
        bool shared;
    } cases[] = {
        {{".", "..", "Tetris (World).gb"}, false},
        {{"Tetris (World).gb", link}, false},  // the link itself, left by a run
        {{"Tetris (World).gb", dosUpperCase(link) == link ? "~e5h4043.gb" : link}, true},
        {{"Tetris (World).gb", "~E5H4043.gb"}, true},
        {{"Tetris (World).gb", link, "~e5H4043.GB"}, true},
        {{"~E5H4043.GBC", "~E5H4043"}, false},
    };
    // The literal spellings in the table were written against this value.
    ASSERT_EQ(link, "~E5H4043.GB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing.back());
        EXPECT_EQ(othersShareIgnoringCase(c.listing, link), c.shared);
    }
}

// The whole-listing pass must agree with dosboxAlias entry by entry. The listing includes case
// twins, an over-long tilde name, a name with a blank and a literal A~1.GB.
TEST(DosboxNames, EveryEntryNumberedAsDosboxAliasNumbersIt)
{
    // Many names sharing a prefix, as a big collection has them: numbers
    // past 9 and 99 shorten the prefix.
    Names listing = {".", "..", "TETRIS.GB", "tetris.gb", "~ABCDEFGHIJ.GB", "A B.GB", "A~1.GB"};
    for (int i = 0; i < 120; ++i)
        listing.push_back("Pokemon Edition " + std::to_string(i) + ".gbc");
    const Names given = dosboxNames(listing);
    ASSERT_EQ(given.size(), listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i)
        EXPECT_EQ(given[i], dosboxAlias(listing, i)) << listing[i];
    // tetris.gb at index 3 follows its case twin TETRIS.GB, so it gets an alias instead of its own
    // name.
    EXPECT_EQ(given[3], "TETRIS~1.GB");
    EXPECT_EQ(std::set<std::string>(given.begin(), given.end()).size(), given.size()) << "a name given twice";
}

// The alias is returned only when DOS can open it and no other entry has or is given the same
// name. Otherwise the result is empty.
TEST(ReachableAlias, OnlyAnAliasThatOpensThisFileAlone)
{
    const std::pair<Names, std::string> cases[] = {
        {{".", "..", "Tetris (World).gb"}, "TETRIS~1.GB"},
        {{".", "..", "Tetris DX.gbc", "Tetris (World).gb"}, "TETRIS~2.GB"},
        {{".", "..", "TETRIS~1.GB", "Tetris (World).gb"}, ""},  // DOSBox gives its name away twice
        {{".", "..", "Zelda [!].gb"}, ""},
        {{".", "..", "con.gb"}, ""},  // the console, not the file
        {{".", "..", "mscd001.gb"}, ""},
    };
    for (const auto& [listing, alias] : cases)
        EXPECT_EQ(reachableAlias(listing, listing.size() - 1), alias) << listing.back();
}

// True only when the name is exactly hashedShortName(target), in the same letter case, and the
// target is a plain name in the same folder. An empty target, a path with "/" and ".." all give
// false.
TEST(IsDosStartLink, OnlyTheHashedNameOfItsSiblingTarget)
{
    const std::string own = hashedShortName("Tetris (World).gb");
    const struct {
        std::string name;
        std::string target;
        bool launchers;
    } cases[] = {
        {own, "Tetris (World).gb", true},
        {"~e5h4043.gb", "Tetris (World).gb", false},  // not as the launcher spells it
        {own, "Tetris (World).gbc", false},
        {own, "roms/Tetris (World).gb", false},
        {hashedShortName("../Tetris (World).gb"), "../Tetris (World).gb", false},
        {hashedShortName("/roms/a.gb"), "/roms/a.gb", false},
        {"TETRIS.GB", "Tetris (World).gb", false},
        {own, "", false},
        {hashedShortName(".."), "..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDosStartLink(c.name, c.target), c.launchers) << c.name << " -> " << c.target;
}

// The name used where no other files can interfere: an 8.3 name DOS can open is upper-cased, and
// even TETRIS~1.GB keeps itself, since no alias can collide with it there. Long names and devices
// get the hashed name.
TEST(PrivateDosName, TheNameTheRomHasWhereNothingIsInTheWay)
{
    EXPECT_EQ(privateDosName("tetris.gb"), "TETRIS.GB");
    EXPECT_EQ(privateDosName("TETRIS~1.GB"), "TETRIS~1.GB");
    EXPECT_EQ(privateDosName("Tetris (World).gb"), hashedShortName("Tetris (World).gb"));
    EXPECT_EQ(privateDosName("con.gb"), hashedShortName("con.gb"));
    EXPECT_EQ(privateDosName("dboy.exe"), "DBOY.EXE");
}

// A companion is an upper-case entry with exactly the ROM's stem and either no extension or one of
// up to three characters without blanks. The ROM's own name does not count.
TEST(IsCompanionOf, TheUpperCaseFilesThatShareTheStem)
{
    const std::pair<std::string, bool> entries[] = {
        {"TETRIS.SAV", true},  {"TETRIS.ST1", true},   {"TETRIS", true},     {"TETRIS.GB", false},
        {"tetris.sav", false}, {"Tetris.sav", false},  {"TETRIS2.SAV", false}, {"TETRI.SAV", false},
        {"TETRIS.SAVE", false}, {"TETRIS.A B", false},
    };
    for (const auto& [entry, companion] : entries)
        EXPECT_EQ(isCompanionOf(entry, "TETRIS.GB"), companion) << entry;
    EXPECT_TRUE(isCompanionOf("~E5H4043.SAV", "~E5H4043.GB"));
    EXPECT_FALSE(isCompanionOf("~E5H4043.SAV", "TETRIS.GB"));
}

// Windows' short name is used when DOS can open it and DOSBox gives that name to no other entry.
// Otherwise DOSBox's alias is used if it is reachable, and "" if not. With 8.3 names off, the
// short name is the long name and the alias is used. A case twin makes the file's own name
// unusable.
TEST(WindowsDosName, TheVolumesShortNameUnlessDosboxGivesItAway)
{
    struct Case {
        const char* what;
        Names listing;          // the asked-for entry is the last
        std::string shortName;  // what Windows gives for it
        std::string dosName;
    };
    Names sharing = {".", ".."};
    for (int i = 1; i <= 6; ++i)
        sharing.push_back("Pokemon Edition " + std::to_string(i) + ".gbc");
    // Six names sharing the prefix come before the asked-for seventh.
    Names sharingLast = sharing;
    sharingLast.push_back("Pokemon Yellow.gbc");
    const Case cases[] = {
        {"own name", {".", "..", "tetris.gb"}, "TETRIS.GB", "TETRIS.GB"},
        {"short name", {".", "..", "Tetris (World).gb"}, "TETRIS~1.GB", "TETRIS~1.GB"},
        // Windows numbers the sixth of a prefix by a hash; DOSBox plainly.
        {"hashed short name of many sharing a prefix", sharingLast, "PO3F2A~1.GBC", "PO3F2A~1.GBC"},
        // DOSBox gives POKEMO~1.GBC to the first of them: not ours to use.
        {"short name DOSBox gives another entry", {".", "..", "Pokemon Red.gb", "Pokemon Blue.gb"}, "POKEMO~1.GB",
         "POKEMO~2.GB"},
        // and DOSBox's alias then is that name too: nothing is sure to open it.
        {"short name another file bears", {".", "..", "pokemo~1.gb", "Pokemon Red.gb"}, "POKEMO~1.GB", ""},
        // Wine's short names end in letters and digits: never one of DOSBox's.
        {"Wine's short name", {".", "..", "Tetris (World).gb"}, "TETR~RDE.GB", "TETR~RDE.GB"},
        {"Wine's short name another file bears", {".", "..", "tetr~rde.gb", "Tetris (World).gb"}, "TETR~RDE.GB",
         "TETRIS~1.GB"},
        {"8.3 names off", {".", "..", "Tetris (World).gb"}, "Tetris (World).gb", "TETRIS~1.GB"},
        {"8.3 names off, an alias DOS cannot open", {".", "..", "Zelda [!].gb"}, "Zelda [!].gb", ""},
        {"case twin", {".", "..", "TETRIS.GB", "tetris.gb"}, "tetris.gb", "TETRIS~1.GB"},
        {"a device", {".", "..", "con.gb"}, "con.gb", ""},
        {"DOSBox's device", {".", "..", "emmxxxx0.gb"}, "EMMXXXX0.GB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowsDosName(c.listing, c.listing.size() - 1, c.shortName), c.dosName);
    }
}

}  // namespace
}  // namespace qmel
