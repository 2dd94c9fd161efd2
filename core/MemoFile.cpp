/*
 * Reads and writes memo text through Platform, and checks whether memo bytes fit MemoCapacity;
 * every file name is passed through resolveName first. The read turns each platform status into
 * one of the user-facing failures, cuts the text at the first NUL and normalizes its line breaks.
 * The fit check tests both the raw size and the normalized size. memoInsertionThatFits finds how
 * much of an insertion still fits by halving through longestFittingPart.
 */
#include "core/MemoFile.h"

#include "core/Errors.h"
#include "core/LineBreaks.h"

#include <algorithm>
#include <string_view>

namespace qmel {

bool fileExistenceTest(Platform& platform, const std::string& name)
{
    return platform.fileExists(platform.resolveName(name));
}

std::string readFileToMemoText(Platform& platform, const std::string& name)
{
    std::string bytes;
    switch (platform.readFile(platform.resolveName(name), MemoCapacity, bytes)) {
    case ReadStatus::Ok: break;
    case ReadStatus::CannotOpen: throw EFOpenError(name);
    case ReadStatus::TooLarge: throw EInvalidOperation();
    }
    if (!memoTextFits(bytes))
        throw EInvalidOperation();
    std::string_view text = bytes;
    // Bytes after a NUL are dropped, the same cut that memoTextFits measures.
    return normalizeLineBreaks(text.substr(0, text.find('\0')));
}

bool memoTextFits(std::string_view memoBytes)
{
    // Lone line breaks grow by one byte each as they are read, so a file
    // within the capacity can still give a text beyond it.
    return memoBytes.size() <= MemoCapacity &&
           normalizeLineBreaks(memoBytes.substr(0, memoBytes.find('\0'))).size() <= MemoCapacity;
}

std::size_t longestFittingPart(std::size_t length, const std::function<bool(std::size_t)>& fitsWith)
{
    if (fitsWith(length))
        return length;
    // Halving between a part that fits (or none) and one that does not.
    std::size_t low = 0;
    std::size_t high = length;
    // Example: with length 10 and parts fitting up to 6, the middles are 5 (fits, so low becomes
    // 5), 7 (high becomes 7) and 6 (low becomes 6). The loop ends with low 6 and high 7, so it
    // returns 6.
    while (low + 1 < high) {
        const std::size_t middle = low + (high - low) / 2;
        (fitsWith(middle) ? low : high) = middle;
    }
    return low > 0 || fitsWith(0) ? low : 0;
}

std::size_t memoInsertionThatFits(std::string_view memoBytes, std::size_t from, std::size_t to,
                                  std::string_view insert)
{
    // Out-of-range bounds are clamped: a to past the end becomes the end, and a from beyond to
    // makes an empty range at to, which is a pure insertion.
    to = std::min(to, memoBytes.size());
    from = std::min(from, to);
    return longestFittingPart(insert.size(), [&](std::size_t part) {
        std::string edited(memoBytes.substr(0, from));
        edited.append(insert.substr(0, part));
        edited.append(memoBytes.substr(to));
        return memoTextFits(edited);
    });
}

void writeMemoTextToFile(Platform& platform, const std::string& fullName, const std::string& text,
                         const std::string& replaced)
{
    switch (platform.replaceFile(platform.resolveName(replaced), text)) {
    case WriteStatus::Ok: return;
    case WriteStatus::CannotCreate: throw EFCreateError(fullName);
    case WriteStatus::ShortWrite: throw EWriteError();
    }
}

}  // namespace qmel
