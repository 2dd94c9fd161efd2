#pragma once

// Another local user who may write the emulator folder and puts their own
// program under the exact name dboy.exe: the set-ups the starts are tried
// in. The user is root, as CI runs; the other user acts as themselves.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qmel::test {

inline constexpr uid_t OtherUser = 65534;          // "nobody"
inline constexpr gid_t SharedGroup = 65533;        // root's group that the other user is in

// Writes their program's bytes at path, as whoever runs it; true when done.
using ProgramWriter = std::function<bool(const std::string& path)>;

struct ProgramPlanting {
    const char* what;
    mode_t folderMode;
    std::vector<std::string> usersPrograms;  // names the user's own program has there first
    std::function<bool(const std::string& folder, const ProgramWriter& theirProgram)> theirDoing;
};

// A sticky folder with the user's DBOY.EXE and their dboy.exe; their
// dboy.exe alone; their link dboy.exe to their own program; root's 2775
// group folder where a member moved root's dboy.exe away and put theirs.
const std::vector<ProgramPlanting>& programPlantings();

// Makes folder as the set-up has it: root's, of SharedGroup, in its mode,
// the user's programs put there by installUsers, then the other user's
// doing, as themselves. False when a step failed.
bool plantProgram(const ProgramPlanting& planting, const std::string& folder,
                  const std::function<void(const std::string&)>& installUsers, const ProgramWriter& theirProgram);

// Writes bytes as an executable file at path; true when done.
bool writeProgram(const std::string& path, const std::string& bytes);

}  // namespace qmel::test
