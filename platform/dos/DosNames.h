#pragma once

// 8.3 names for host files, for a DOS program run in DOSBox. Plain C++, no OS
// calls: the OS layer lists the directory and makes links; this says which
// name to use.
//
// A DOS program sees only 8.3 names. DOSBox gives every other name an alias
// such as TETRIS~1.GB, numbered in the directory's raw listing order, so the
// alias of a ROM changes as files come and go, and some aliases cannot be
// opened at all. A ROM therefore reaches DOS under:
// 1. its own name, upper-cased, when that already is a clean 8.3 name that no
//    other entry shares (ignoring case) and that DOSBox can never give out as
//    an alias;
// 2. else a link beside it named from a hash of its long name, the same at
//    every launch, so save files named after it stay with their ROM;
// 3. else (no link can be made) DOSBox's own alias, when a DOS program can
//    open it.
// Windows makes no links: there the volume's own short name takes the place
// of 2. Every rule here costs one pass over the directory's names.

#include <string>
#include <string_view>
#include <vector>

namespace qmel {

// The name upper-cased (ASCII only).
std::string dosUpperCase(std::string_view name);

// True when name is a plain 8.3 name a DOS program opens as it is: 1 to 8
// characters, optionally a dot and 1 to 3 more, all of them letters, digits
// or ! # $ % & ' ( ) - @ ^ _ ` { } ~, and not a DOS device (CON, NUL, ...,
// and DOSBox's EMMXXXX0 and MSCD001).
bool isCleanShortName(std::string_view name);

// True when the DOS name of names[index] may be its own name (rule 1 above).
// names: the directory's entries, in any order.
bool keepsOwnName(const std::vector<std::string>& names, std::size_t index);

// True when another of names is name in other letter case: DOSBox, which
// matches names ignoring case, could open that one instead.
bool othersShareIgnoringCase(const std::vector<std::string>& names, std::string_view name);

// The stable 8.3 name of a link to longName: "~" and seven letters or digits
// from a hash of the long name's bytes, then the long name's extension
// (upper-cased, at most 3 characters) when it is clean.
std::string hashedShortName(std::string_view longName);

// The alias DOSBox 0.74 gives names[index], where names are a directory's
// entries in raw listing order ("." and ".." included, as listed).
std::string dosboxAlias(const std::vector<std::string>& names, std::size_t index);

// The names DOSBox gives all of names (raw listing order): an entry's own
// name upper-cased, or its alias.
std::vector<std::string> dosboxNames(const std::vector<std::string>& names);

// DOSBox's alias for names[index] when a DOS program can open it and DOSBox
// gives that name to no other entry (a name that looks like an alias can
// coincide with one); else "".
std::string reachableAlias(const std::vector<std::string>& names, std::size_t index);

// True when a directory entry name, a symbolic link to target, is one the
// launcher made for a DOS start: its target is a sibling whose hashed short
// name it bears. Such links are no files of the user's.
bool isDosStartLink(std::string_view name, std::string_view target);

// The DOS name of a file copied into a folder that holds only QMel's copies,
// the same at every launch as rules 1 and 2 give where no entry is in the
// way: its own name upper-cased when that is clean 8.3, else the hashed name.
std::string privateDosName(std::string_view name);

// True when a directory entry is a file of the program's that goes with the
// file whose DOS name is dosName: a save file such as TETRIS.SAV beside
// TETRIS.GB, written by DOS under an upper-case clean 8.3 name with the same
// part before the dot, but not dosName itself.
bool isCompanionOf(std::string_view entry, std::string_view dosName);

// The DOS name of names[index] on Windows, given the volume's own short name
// for it (the long name itself where the volume keeps none; "" where that
// short name opens another file): its own name
// (rule 1), else the short name unless DOSBox gives that to another entry,
// else DOSBox's alias when a DOS program can open it, else "".
std::string windowsDosName(const std::vector<std::string>& names, std::size_t index,
                           const std::string& windowsShortName);

// True when a DOS program can open a file by this DOS name: no " * , / : ;
// < = > ? [ \ ] |, no control character or byte of 0x80 or more, no blank,
// at most one dot, and no device.
bool dosCanOpen(std::string_view dosName);

}  // namespace qmel
