// Bytes through the editable controls' text and back: nothing is lost, and an
// edit changes only the bytes it typed.
#include "FuzzCheck.h"
#include "ui/ByteText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using qmel::fuzz::check;

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Lone surrogates only as escapes of single bytes.
void checkWellFormed(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHigh(text[i])) {
            check(i + 1 < text.size() && isLow(text[i + 1]));
            ++i;
        } else if (isLow(text[i])) {
            check(text[i] <= 0xDCFF);
        }
    }
}

template <typename Decode, typename Encode>
void checkRoundTrip(std::string_view bytes, std::size_t cutSeed, Decode decode, Encode encode,
                    std::u16string_view typed, std::string_view typedBytes)
{
    const std::u16string text = decode(bytes);
    checkWellFormed(text);
    check(encode(text) == bytes);

    // A cut where a cursor can stand: never inside a surrogate pair.
    std::size_t cut = text.empty() ? 0 : cutSeed % (text.size() + 1);
    if (cut > 0 && cut < text.size() && isHigh(text[cut - 1]))
        --cut;
    const std::u16string left = text.substr(0, cut);
    const std::u16string right = text.substr(cut);
    check(encode(left) + encode(right) == bytes);
    check(encode(left + std::u16string(typed) + right) == encode(left) + std::string(typedBytes) + encode(right));
    // Deleting a character removes only its bytes.
    if (!right.empty()) {
        const std::size_t width = isHigh(right[0]) ? 2 : 1;
        check(encode(left + right.substr(width)) == encode(left) + encode(right.substr(width)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cutSeed = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    checkRoundTrip(bytes, cutSeed, qmel::textFromBytes, qmel::bytesFromText, u"x\u00A0\U0001F3AE",
                   "x\xC2\xA0\xF0\x9F\x8E\xAE");
    checkRoundTrip(bytes, cutSeed, qmel::memoTextFromBytes, qmel::memoBytesFromText, u"y\u2029z", "y\r\nz");
    return 0;
}
