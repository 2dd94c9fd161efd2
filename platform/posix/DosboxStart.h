#pragma once

// Starting a DOS program on POSIX: through DOSBox, in the current directory
// as drive C:, with the program's directory as D: and the file argument
// handed over by a DOS name that opens it.

#include <optional>
#include <string>
#include <vector>

namespace qmel {

// Empty when DOSBox runs the program, else a short reason for the user.
// Only arguments[fileArgument] is handed over by a DOS name, when it names a
// file; the others pass as they are.
std::string startDosProgram(const std::string& program, const std::vector<std::string>& arguments,
                            std::optional<std::size_t> fileArgument, const std::string& dosbox);

}  // namespace qmel
