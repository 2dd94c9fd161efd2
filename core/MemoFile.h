#pragma once

// The three file operations of the settings files: the existence test, the
// file-to-memo read and the memo-to-file write.

#include "platform/Platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qmel {

// How much text a memo holds: 32 KiB, eight times the longest path a POSIX
// system takes. The window lays a memo's text out again at every change, and
// a line without spaces costs time that grows with the square of its length:
// at this size the window shows a full memo in well under a second, at 1 MB it
// took minutes. A larger settings file is refused before it is read.
inline constexpr std::size_t MemoCapacity = 32 * 1024;

// Whether a memo holding memoBytes may keep them: the file a save makes of
// them is one the file-to-memo read takes back. Both windows refuse typing
// and pasting beyond this.
bool memoTextFits(std::string_view memoBytes);

// The longest part, up to length, for which fitsWith(part) holds; a longer
// part never fits where a shorter one does not. 0 when none does.
std::size_t longestFittingPart(std::size_t length, const std::function<bool(std::size_t)>& fitsWith);

// How many bytes of insert can take the place of memoBytes[from, to) so that
// the memo still fits: all of them when they fit, none when nothing does. A
// paste beyond the capacity is cut to what fits; a key beyond it is refused.
std::size_t memoInsertionThatFits(std::string_view memoBytes, std::size_t from, std::size_t to,
                                  std::string_view insert);

// True when name, matched ignoring ASCII case, is a regular file with a
// modification time in the years 1980 to 2107.
bool fileExistenceTest(Platform& platform, const std::string& name);

// A settings file's text as a memo holds it: up to the first NUL byte, line
// breaks made CR LF. Throws EFOpenError (with name as passed) or
// EInvalidOperation when the text does not fit a memo.
std::string readFileToMemoText(Platform& platform, const std::string& name);

// Replaces the file with exactly the text's bytes: replaced, an existing file
// found under another letter case too, else fullName. Throws EFCreateError
// (with fullName) or EWriteError.
void writeMemoTextToFile(Platform& platform, const std::string& fullName, const std::string& text,
                         const std::string& replaced);

}  // namespace qmel
