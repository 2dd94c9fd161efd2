#pragma once

// Starting a DOS program on POSIX: through DOSBox, in the current directory
// as drive C:, with the program's directory as D: and every file argument
// handed over by a DOS name that opens it.

#include <string>
#include <vector>

namespace qmel {

// Empty when DOSBox runs the program, else a short reason for the user.
std::string startDosProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& dosbox);

}  // namespace qmel
