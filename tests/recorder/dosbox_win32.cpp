// Stands in for DOSBox in Windows tests, built as DOSBox.exe: reads its -c
// lines as DOSBox would, and opens the program and the ROM file through the
// drives they mount, by the DOS names given. In %QMEL_STANDIN_DIR% it writes
// "started" (the file's DOS name, then the program's, a line each) as soon
// as it runs; then, when %QMEL_STANDIN_GO% names an event, it waits for
// that event, so a test can change the folders in between. Then "program"
// and "rom", the bytes it opened, "line", its command line, and, when
// %QMEL_STANDIN_SAVE% is set, writes that text to the ROM's save file
// (its DOS name with .SAV) in the ROM's drive, as the emulator does. "done"
// comes last. Every file is written to a temporary name and renamed.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::string environment(const char* name)
{
    std::string value(32768, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

bool writeWhole(const std::string& path, const std::string& bytes, DWORD disposition)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && SetEndOfFile(file);
    return CloseHandle(file) && ok;
}

bool report(const std::string& directory, const std::string& name, const std::string& bytes)
{
    const std::string path = directory + "\\" + name;
    return writeWhole(path + ".tmp", bytes, CREATE_ALWAYS) &&
           MoveFileExA((path + ".tmp").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string readWhole(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(cannot open " + path + ")";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// A DOS command line's words, "quoted" ones unquoted, %% undoubled.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any)
                out.push_back(word);
            word.clear();
            any = false;
        } else {
            word.push_back(c);
            any = true;
            if (c == '%' && i + 1 < line.size() && line[i + 1] == '%')
                ++i;
        }
    }
    if (any)
        out.push_back(word);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string out = environment("QMEL_STANDIN_DIR");
    if (out.empty())
        return 2;
    std::map<char, std::string> drives;
    std::vector<std::string> run;
    char current = 'C';
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "-c")
            continue;
        const std::string line = argv[++i];
        const std::vector<std::string> said = words(line);
        if (said.size() == 3 && said[0] == "mount")
            drives[static_cast<char>(said[1][0] - 'a' + 'A')] = said[2] == "." ? std::string(".") : said[2];
        else if (said.size() == 1 && said[0].size() == 2 && said[0][1] == ':')
            current = static_cast<char>(said[0][0] - 'a' + 'A');
        else if (!said.empty() && said[0].size() > 3 && said[0][1] == ':')
            run = said;
    }
    if (run.empty())
        return 3;
    // A DOS path's drive and name: "D:\DBOY.EXE", or "TETRIS.GB" on the
    // current drive.
    const auto split = [&](const std::string& dosPath) {
        if (dosPath.size() > 3 && dosPath[1] == ':' && dosPath[2] == '\\')
            return std::pair{dosPath[0], dosPath.substr(3)};
        return std::pair{current, dosPath};
    };
    const auto host = [&](char drive, const std::string& name) { return drives[drive] + "\\" + name; };
    const auto [programDrive, programName] = split(run[0]);
    const auto [romDrive, romName] = split(run.back());
    // The event is open before "started" says so: the test may set it and
    // close its own handle as soon as it reads that, which would end an
    // event nobody else held yet.
    HANDLE event = nullptr;
    if (const std::string go = environment("QMEL_STANDIN_GO"); !go.empty()) {
        event = OpenEventA(SYNCHRONIZE, FALSE, go.c_str());
        if (!event)
            return 5;
    }
    if (!report(out, "started", romName + "\n" + programName + "\n"))
        return 4;
    if (event) {
        if (WaitForSingleObject(event, 120000) != WAIT_OBJECT_0)
            return 5;
        CloseHandle(event);
    }
    bool ok = report(out, "program", readWhole(host(programDrive, programName))) &&
              report(out, "rom", readWhole(host(romDrive, romName))) && report(out, "line", GetCommandLineA());
    if (const std::string save = environment("QMEL_STANDIN_SAVE"); !save.empty())
        ok = ok && writeWhole(host(romDrive, romName.substr(0, romName.find('.')) + ".SAV"), save, OPEN_ALWAYS);
    return ok && report(out, "done", "") ? 0 : 6;
}
