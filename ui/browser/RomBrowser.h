#pragma once

// The four linked controls of the file manager frame: the drive box drives the
// directory list, the directory list the file list, the file list the edit.
// Nothing flows back along the chain.

#include "platform/Platform.h"
#include "ui/browser/BackgroundReads.h"
#include "ui/browser/DirectoryList.h"
#include "ui/browser/DriveBox.h"
#include "ui/browser/FileEdit.h"
#include "ui/browser/FileList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qmel {

class RomBrowser {
public:
    // All three start in the current directory and report nothing.
    RomBrowser(Platform& platform, FileEdit& fileEdit);
    ~RomBrowser();
    RomBrowser(const RomBrowser&) = delete;
    RomBrowser& operator=(const RomBrowser&) = delete;

    // From now on every step that reads a directory (a set directory, a
    // drive chosen, the first fill) runs on a thread of its own, on a copy of
    // the controls, and its outcome is shown through post on the window's
    // thread: the rows, the drive, the edit, OnChange, a failure (naming the
    // folder). The process's current directory follows when the outcome is
    // shown. Where the platform cannot read off this thread nothing changes.
    void readOffThisThread(BackgroundReads::Post post);
    // Told the folder being read, and none once nothing is.
    void setOnReading(BackgroundReads::OnReading onReading);
    bool readsOffThisThread() const { return reads_ != nullptr; }
    bool reading() const { return reads_ && reads_->pending(); }
    // Start-up: waits at most limit for the pending reads and shows their
    // outcome here; a failure is thrown as the step would have thrown it.
    void finishReads(std::chrono::milliseconds limit);

    // What happens when the controls' windows are created: the directory list
    // rebuilds, the drive list is built, the file list refreshes and puts the
    // mask into the edit.
    void createWindows();

    // The directory list's OnChange (SciezkaRomy).
    void setOnChange(std::function<void()> onChange) { directoryList_.setOnChange(std::move(onChange)); }
    // The file list's OnDblClick (StartClick).
    void setOnFileDoubleClick(std::function<void()> onDoubleClick)
    {
        fileList_.setOnDoubleClick(std::move(onDoubleClick));
    }

    DriveBox& driveBox() { return driveBox_; }
    DirectoryList& directoryList() { return directoryList_; }
    FileList& fileList() { return fileList_; }

private:
    struct Copy;
    // Runs step on a copy of the controls off this thread; folder names what
    // is read, for the user.
    void readElsewhere(const std::string& folder, bool initial, std::function<void(RomBrowser&)> step);
    void show(Copy& copy, int held, const std::string& folder);

    Platform& platform_;
    FileEdit& fileEdit_;
    DriveBox driveBox_;
    DirectoryList directoryList_;
    FileList fileList_;
    std::unique_ptr<BackgroundReads> reads_;
    BackgroundReads::OnReading onReading_;
};

}  // namespace qmel
