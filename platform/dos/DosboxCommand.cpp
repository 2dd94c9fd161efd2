/*
 * Turns one DOS program run into DOSBox arguments. It checks each mount, the program and each
 * argument, and collects batch lines: "@echo off", one mount per drive, a switch to the first
 * drive, the program with its tail, and "exit". At the first value that cannot be said safely it
 * stops and returns only a reason. Otherwise it puts the settings flags first and passes each line
 * as a "-c" pair.
 */
#include "platform/dos/DosboxCommand.h"

#include <algorithm>

namespace qmel {

namespace {

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // DEL (0x7F) counts as a control character too, not only bytes below a blank.
    return byte < 0x20 || byte == 0x7F;
}

bool hasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

// A word that needs no quotes: letters, digits, - and /.
bool isPlainWord(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '/';
    });
}

std::string doublePercent(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '%')
            out.push_back('%');
    }
    return out;
}

// A refusal always carries empty arguments, so a caller can test either field.
DosboxArguments refuse(std::string why) { return {{}, std::move(why)}; }

}  // namespace

DosboxArguments dosboxArguments(const DosProgramRun& run)
{
    if (run.mounts.empty())
        return refuse("no DOS drive to run in");
    std::vector<std::string> lines = {"@echo off"};
    for (const DosMount& mount : run.mounts) {
        const std::string& path = mount.hostDirectory;
        // Only C to Z are accepted. A " or % in the path is refused because the mount line is not
        // percent-doubled and a quote cannot be escaped.
        const bool driveOk = mount.drive >= 'C' && mount.drive <= 'Z';
        if (!driveOk || path.empty() || path.size() > DosboxMaxMountPath || hasControl(path) ||
            path.find_first_of("\"%") != std::string::npos)
            return refuse("DOSBox cannot mount " + path);
        const std::string said = path.find(' ') == std::string::npos ? path : '"' + path + '"';
        // The drive is lower-cased by offset: 'D' + 'a' - 'A' gives 'd', so the line reads "mount
        // d /proc/self/fd/3".
        lines.push_back(std::string("mount ") + static_cast<char>(mount.drive + 'a' - 'A') + " " + said);
    }
    // The first mount is the working drive, e.g. "c:".
    lines.push_back(std::string(1, static_cast<char>(run.mounts.front().drive + 'a' - 'A')) + ":");

    // The program goes out unquoted and undoubled. So its first character must be a letter, digit,
    // - or /, and it may hold no quote, blank, %, < > or |.
    if (run.program.empty() || !isPlainWord(std::string(1, run.program[0])) ||
        run.program.find_first_of("\" %<>|") != std::string::npos || hasControl(run.program))
        return refuse("DOSBox cannot start " + run.program);
    std::string tail;
    for (const DosArgument& argument : run.arguments) {
        const std::string& text = argument.text;
        if (text.find('"') != std::string::npos || hasControl(text))
            return refuse("no DOS name can reach " + text);
        tail += ' ';
        // Quoting keeps < > | inside an argument from redirecting. Arguments "x" and "a b" give
        // the tail ` x "a b"`.
        if (argument.fileName || !isPlainWord(text))
            tail += '"' + text + '"';
        else
            tail += text;
    }
    // The tail is measured before % is doubled, since the batch line turns each %% back into one
    // %.
    if (tail.size() > DosMaxCommandTail)
        return refuse("the command line is too long for DOS");
    lines.push_back(run.program + doublePercent(tail));
    lines.push_back("exit");
    // The lines are the n mounts plus four others, so with 11 lines at most 7 mounts fit.
    if (lines.size() > DosboxMaxLines)
        return refuse("too many DOS drives for one DOSBox start");

    // Checked last, so any refusal about mounts, program or arguments is reported first.
    if (run.settingsFile.empty())
        return refuse("no DOSBox settings file");

    DosboxArguments result;
    // -userconf, then QMel's own file, whose values win: never a dosbox.conf
    // from the ROM directory; -noautoexec: not the user's own [autoexec]
    // lines either.
    result.arguments = {"-userconf", "-conf", run.settingsFile, "-noautoexec"};
    for (const std::string& line : lines) {
        result.arguments.push_back("-c");
        result.arguments.push_back(line);
    }
    return result;
}

}  // namespace qmel
