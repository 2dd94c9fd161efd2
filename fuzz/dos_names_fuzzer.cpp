// DOS names and DOSBox lines for arbitrary file names and argument texts: a
// DOSBox run is either refused or said safely, within DOSBox's 11 lines.
#include "FuzzCheck.h"
#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxCommand.h"
#include "platform/dos/DosboxSettings.h"
#include "platform/dos/ProgramKind.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using qmel::fuzz::check;

namespace {

std::vector<std::string> fields(const uint8_t* data, size_t size)
{
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            out.emplace_back();
        else
            out.back().push_back(static_cast<char>(data[i]));
    }
    return out;
}

// The program line as DOS's batch reader takes it: %% is one %, and outside
// double quotes nothing may redirect or pipe.
void checkSafeLine(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        if (c == '"')
            quoted = !quoted;
        else if (c == '%')
            check(i + 1 < line.size() && line[++i] == '%');
        else if (!quoted)
            check(c != '<' && c != '>' && c != '|');
    }
    check(!quoted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> names = fields(data, size);

    for (size_t i = 0; i < names.size() && i < 64; ++i) {
        const std::string alias = qmel::dosboxAlias(names, i);
        check(alias.find(' ') == std::string::npos);
        check(std::none_of(alias.begin(), alias.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        const std::string hashed = qmel::hashedShortName(names[i]);
        check(qmel::isCleanShortName(hashed) && qmel::dosCanOpen(hashed));
        check(hashed == qmel::hashedShortName(names[i]));
        if (qmel::keepsOwnName(names, i))
            check(qmel::isCleanShortName(names[i]) && qmel::dosCanOpen(qmel::dosUpperCase(names[i])));
        // What a start hands over opens this file alone, and never a device.
        const std::string reachable = qmel::reachableAlias(names, i);
        check(reachable.empty() || (reachable == alias && qmel::dosCanOpen(reachable)));
        const std::string windows = qmel::windowsDosName(names, i, names[(i + 1) % names.size()]);
        check(windows.empty() || qmel::dosCanOpen(windows));
    }
    // The whole folder numbered in one pass, as one entry at a time.
    const std::vector<std::string> given = qmel::dosboxNames(names);
    for (size_t i = 0; i < names.size() && i < 64; ++i)
        check(given[i] == qmel::dosboxAlias(names, i));

    qmel::DosProgramRun run{{{'C', "."}, {'D', names[0]}}, "D:\\DBOY.EXE", {}, "/proc/self/fd/5"};
    for (size_t i = 1; i < names.size(); ++i)
        run.arguments.push_back({names[i], i % 2 == 0});
    const qmel::DosboxArguments said = qmel::dosboxArguments(run);
    check(said.refusal.empty() != said.arguments.empty());
    if (said.refusal.empty()) {
        std::vector<std::string> lines;
        for (size_t i = 0; i + 1 < said.arguments.size(); ++i) {
            if (said.arguments[i] == "-c")
                lines.push_back(said.arguments[++i]);
        }
        check(lines.size() <= qmel::DosboxMaxLines && lines.back() == "exit");
        checkSafeLine(lines[lines.size() - 2]);
    }

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Any user's DOSBox settings give QMel's [cpu] section, and nothing of theirs.
    const std::string settings = qmel::dosboxSettings(std::string(bytes));
    check(settings.find("\n[cpu]\n") != std::string::npos && settings.size() < 200);
    const std::string_view head = bytes.substr(0, qmel::ProgramHeadSize);
    std::string_view newHeader;
    if (const auto offset = qmel::newHeaderOffset(head, size))
        newHeader = bytes.substr(*offset, 4);
    (void)qmel::programKind(head, size, newHeader);
    return 0;
}
