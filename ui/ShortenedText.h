#pragma once

// A status text as a panel of fixed width shows it: whole when it fits;
// else its start and its end with "…" for a piece of its middle, taken
// from the middle of its longest path when it has one (the folders between
// the path's first and last names), so that the reason's first words and
// last words stay readable. The whole text stays with the panel (its hint
// and its accessible text).

#include <functional>
#include <string>
#include <string_view>

namespace qmel {

// FITS says whether a text fits the panel. UTF-16, as both windows draw;
// a surrogate pair is never cut apart.
std::u16string shortenedToFit(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits);

}  // namespace qmel
