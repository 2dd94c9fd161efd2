/*
 * Converts stored bytes to the UTF-16 text of controls and back. decode walks the bytes and lets a
 * caller hook claim some of them first; it then decodes valid UTF-8 or escapes one byte at a time.
 * encode walks the UTF-16 units the same way in reverse. The plain and memo functions differ only
 * in their hooks, which handle line breaks. memoInsertionThatFits reuses memoBytesFromText to
 * measure a proposed edit in bytes.
 */
#include "ui/ByteText.h"

#include "core/MemoFile.h"

#include <algorithm>

namespace qmel {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character of the valid UTF-8 sequence at bytes[at], and its length;
// length 0 when the bytes there are not valid UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF are not).
struct Decoded {
    char32_t character = 0;
    std::size_t length = 0;
};

// Bytes E2 82 AC give lead 0xE2, length 3 and value 0x2, then 0x82, then 0x20AC. E0 80 80 decodes
// to 0, below smallest 0x800, and ED A0 80 to 0xD800, a surrogate, so both are rejected.
Decoded decodeOne(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 are left out because every two-byte form they start is overlong; a lead of F5 or
    // more would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the bytes is invalid, and this check also keeps byte(i)
    // inside the view.
    if (left < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return {};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {value, length};
}

void appendUtf16(std::u16string& text, char32_t character)
{
    if (character < 0x10000) {
        text.push_back(static_cast<char16_t>(character));
    } else {
        character -= 0x10000;
        // U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D give U+D83D and its low ten bits
        // 0x200 give U+DE00.
        text.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    }
}

void appendEscaped(std::u16string& text, std::string_view bytes)
{
    for (char byte : bytes)
        text.push_back(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(byte)));
}

void appendUtf8(std::string& bytes, char32_t character)
{
    if (character < 0x80) {
        bytes.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        bytes.push_back(static_cast<char>(0xC0 | (character >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        bytes.push_back(static_cast<char>(0xE0 | (character >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        bytes.push_back(static_cast<char>(0xF0 | (character >> 18)));
        bytes.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Characters a text control turns into a break of its own.
bool isControlBreak(char32_t character)
{
    return character == 0x2028 || character == 0x2029 || character == 0xFDD0 || character == 0xFDD1;
}

template <typename Special>
std::u16string decode(std::string_view bytes, Special special)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The hook goes first, and a nonzero return is the number of bytes it consumed; zero falls
        // through to ordinary decoding.
        if (const std::size_t used = special(bytes, at, text)) {
            at += used;
            continue;
        }
        const Decoded decoded = decodeOne(bytes, at);
        // Only the lead byte is escaped and decoding resumes right after it. So E2 82 41 becomes
        // U+DCE2, U+DC82, 'A': the stray 82 is escaped in its own turn and the ASCII letter
        // survives.
        if (decoded.length == 0) {
            appendEscaped(text, bytes.substr(at, 1));
            ++at;
        } else {
            appendUtf16(text, decoded.character);
            at += decoded.length;
        }
    }
    return text;
}

template <typename Special>
std::string encode(std::u16string_view text, Special special)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (special(unit, bytes))
            continue;
        // A well-formed pair is rejoined into one four-byte UTF-8 character; a high surrogate
        // without its partner falls through to the U+FFFD branch.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= EscapeBase && unit <= EscapeBase + 0xFF) {
            bytes.push_back(static_cast<char>(unit - EscapeBase));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // U+FFFD is written as the bytes EF BF BD.
            appendUtf8(bytes, 0xFFFD);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

}  // namespace

std::u16string textFromBytes(std::string_view bytes)
{
    return decode(bytes, [](std::string_view, std::size_t, std::u16string&) -> std::size_t { return 0; });
}

std::string bytesFromText(std::u16string_view text)
{
    return encode(text, [](char16_t, std::string&) { return false; });
}

std::u16string memoTextFromBytes(std::string_view bytes)
{
    return decode(bytes, [](std::string_view all, std::size_t at, std::u16string& text) -> std::size_t {
        const char byte = all[at];
        // CR LF is consumed as a pair. A lone CR or LF is escaped rather than decoded, so
        // memoBytesFromText, which writes CR LF for each '\n', gives it back as the single byte it
        // was.
        if (byte == '\r' && at + 1 < all.size() && all[at + 1] == '\n') {
            text.push_back(u'\n');
            return 2;
        }
        if (byte == '\r' || byte == '\n') {
            appendEscaped(text, all.substr(at, 1));
            return 1;
        }
        // U+2028 arrives as E2 80 A8 and is escaped as U+DCE2 U+DC80 U+DCA8. The control then
        // shows no break, and the encoder sees escapes rather than U+2028, so it writes the three
        // bytes back instead of CR LF.
        const Decoded decoded = decodeOne(all, at);
        if (decoded.length != 0 && isControlBreak(decoded.character)) {
            appendEscaped(text, all.substr(at, decoded.length));
            return decoded.length;
        }
        return 0;
    });
}

std::string memoBytesFromText(std::u16string_view text)
{
    return encode(text, [](char16_t unit, std::string& bytes) {
        if (unit != u'\n' && unit != 0x2028 && unit != 0x2029)
            return false;
        bytes += "\r\n";
        return true;
    });
}

}  // namespace qmel

namespace qmel {

std::size_t memoInsertionThatFits(std::u16string_view text, std::size_t from, std::size_t to,
                                  std::u16string_view insert)
{
    // Clamping keeps from <= to <= text.size(): from 10 and to 5 on an 8-unit text give the empty
    // range [5, 5).
    to = std::min(to, text.size());
    from = std::min(from, to);
    // Each candidate length builds the whole edited text and measures it as the bytes
    // memoBytesFromText writes, so a '\n' counts as CR LF and a non-ASCII character as its UTF-8
    // bytes.
    auto fits = [&](std::size_t length) {
        std::u16string edited(text.substr(0, from));
        edited.append(insert.substr(0, length));
        edited.append(text.substr(to));
        return memoTextFits(memoBytesFromText(edited));
    };
    // Say insert is x followed by U+1F600 (units x, D83D, DE00) and two units fit. Then taken is 2
    // and its last unit opens the pair, so the check below drops taken to 1.
    std::size_t taken = longestFittingPart(insert.size(), fits);
    // Never half a surrogate pair.
    if (taken > 0 && taken < insert.size() && insert[taken - 1] >= 0xD800 && insert[taken - 1] <= 0xDBFF &&
        insert[taken] >= 0xDC00 && insert[taken] <= 0xDFFF)
        --taken;
    return taken;
}

}  // namespace qmel
