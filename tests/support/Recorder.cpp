/*
 * Installs the recorder program and reads back the records its starts leave in a directory.
 * readRecords orders the ".rec" files by modification time. It splits each file into
 * NUL-terminated fields: the first is the working directory and the rest are the arguments.
 * waitForRecords calls readRecords again every 20 ms until enough records exist or a minute has
 * passed.
 */
#include "support/Recorder.h"

#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace qmel::test {

namespace fs = std::filesystem;

std::string recorderProgram() { return QMEL_RECORDER_PATH; }

void installRecorder(const std::string& path)
{
    fs::copy_file(recorderProgram(), path, fs::copy_options::overwrite_existing);
    // Sets mode 0755 explicitly, whatever mode the copy received.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::vector<RecordedStart> readRecords(const std::string& directory)
{
    std::vector<std::pair<fs::file_time_type, std::string>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.path().extension() == ".rec")
            files.emplace_back(entry.last_write_time(), entry.path().string());
    }
    // Pairs sort by time and then by path, so files with equal times come out in name order.
    std::sort(files.begin(), files.end());
    std::vector<RecordedStart> records;
    for (const auto& [time, file] : files) {
        const std::string bytes = readBytes(file);
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Only NUL-terminated fields are taken, and bytes after the last NUL are dropped:
        // "/w\0a\0b" gives {"/w", "a"}.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0') {
                fields.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        }
        RecordedStart record;
        // An empty file still yields a record, with an empty directory and no arguments, so one
        // record stands for each file found.
        if (!fields.empty()) {
            record.workingDirectory = fields.front();
            record.arguments.assign(fields.begin() + 1, fields.end());
        }
        records.push_back(record);
    }
    return records;
}

std::vector<RecordedStart> waitForRecords(const std::string& directory, std::size_t count)
{
    // The bound only ends a hang: a sanitized start on a loaded machine is slow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        auto records = readRecords(directory);
        // At the deadline it returns whatever exists, possibly fewer than count, so callers must
        // check the size.
        if (records.size() >= count || std::chrono::steady_clock::now() > deadline)
            return records;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace qmel::test
