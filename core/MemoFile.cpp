#include "core/MemoFile.h"

#include "core/Errors.h"
#include "core/LineBreaks.h"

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
    return normalizeLineBreaks(text.substr(0, text.find('\0')));
}

bool memoTextFits(std::string_view memoBytes)
{
    // Lone line breaks grow by one byte each as they are read, so a file
    // within the capacity can still give a text beyond it.
    return memoBytes.size() <= MemoCapacity &&
           normalizeLineBreaks(memoBytes.substr(0, memoBytes.find('\0'))).size() <= MemoCapacity;
}

void writeMemoTextToFile(Platform& platform, const std::string& fullName, const std::string& text)
{
    switch (platform.replaceFile(platform.resolveName(fullName), text)) {
    case WriteStatus::Ok: return;
    case WriteStatus::CannotCreate: throw EFCreateError(fullName);
    case WriteStatus::ShortWrite: throw EWriteError();
    }
}

}  // namespace qmel
