#pragma once

// The pieces a screen reader reads a text by: characters, words, sentences,
// lines and paragraphs, found here rather than by the toolkit (whose word
// finder loops for ever on some texts, such as "*.zip;*.gb;*.gbc").
//
// Positions count UTF-16 code units, as the toolkit's text does; a piece
// always begins and ends between characters: a surrogate pair is one
// character, and so is a lone surrogate (a stray byte of a file name), and
// a position inside a pair means the pair.
//
// Each piece runs from its own start to the next piece's start, as screen
// readers ask for them (AT-SPI's *_START boundaries): a word takes the
// blanks and line breaks after it, a line its line break. Text before the
// first word is a piece of its own. A word is a run of letters and digits,
// or a run of punctuation: the places where the caret stops on Ctrl+Left
// and Ctrl+Right.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qmel {

enum class TextUnit { Character, Word, Sentence, Line, Paragraph };

struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};

// Where a control wraps its paragraphs into further lines, besides its line
// breaks (positions where a wrapped line begins); none for a one-line edit.
using WrapStarts = std::vector<std::size_t>;

// The piece that holds OFFSET; at the end of the text, the last piece, or
// an empty span when a new piece would begin there (after a line break, or
// for characters).
TextSpan textUnitAt(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps = {});
// The piece just before it, or an empty span at 0 when there is none.
TextSpan textUnitBefore(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps = {});
// The piece just after it, or an empty span at the end when there is none.
TextSpan textUnitAfter(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps = {});

}  // namespace qmel
