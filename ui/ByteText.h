#pragma once

// Bytes as the UTF-16 text of an editable control, and back, without losing
// a byte: what the user did not edit goes back exactly as it came. Plain C++,
// so any window system's controls can share the rule.
//
// Valid UTF-8 becomes its characters. Every other byte b becomes the lone
// surrogate U+DC00 + b, which valid text never holds, and is b again on the
// way back (the way "surrogate escapes" work). Spaces of any kind are kept.

#include <string>
#include <cstddef>
#include <string_view>

namespace qmel {

// One-line text (Edit1).
std::u16string textFromBytes(std::string_view bytes);
// A lone surrogate U+DC00..U+DCFF is its byte again; any other lone surrogate
// becomes U+FFFD; everything else is written as UTF-8.
std::string bytesFromText(std::u16string_view text);

// A memo's text: each CR LF is a line break ('\n'). A lone CR or LF, and the
// characters a text control takes for a line or paragraph break (U+2028,
// U+2029, U+FDD0, U+FDD1), are escaped byte by byte, so they come back as
// they were.
std::u16string memoTextFromBytes(std::string_view bytes);
// Each '\n', U+2028 and U+2029 (what the controls put for a line break) is
// CR LF; the rest as bytesFromText.
std::string memoBytesFromText(std::u16string_view text);

}  // namespace qmel

namespace qmel {

// How much of insert (in UTF-16 units, never half a surrogate pair) can take
// the place of text[from, to) so that the memo still fits (memoTextFits): all
// of it when it fits, nothing when nothing does. A paste beyond the capacity
// is cut to what fits; a typed character beyond it is refused.
std::size_t memoInsertionThatFits(std::u16string_view text, std::size_t from, std::size_t to,
                                  std::u16string_view insert);

}  // namespace qmel
