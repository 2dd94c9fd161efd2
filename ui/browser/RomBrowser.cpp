/*
 * Moves the browser's directory reads off the window's thread when the platform allows it. Each
 * read runs on a Copy, a second RomBrowser seeded with the controls' state; its observers only
 * raise flags and its edit only records. BackgroundReads runs the step elsewhere, then calls show
 * on the window's thread, which moves the changed state into the real controls and rethrows any
 * failure last. Without readOffThisThread, reads_ stays null and createWindows works in place.
 */
#include "ui/browser/RomBrowser.h"

#include "core/Errors.h"
#include "ui/browser/FolderFailure.h"

#include <exception>
#include <thread>

namespace qmel {

namespace {

// Keeps the text the copy's file list would put into the edit, so that show can hand it to the
// real edit on the window's thread.
class RecordingEdit : public FileEdit {
public:
    void setFileEditText(const std::string& bytes) override { text = bytes; }
    std::optional<std::string> text;
};

}  // namespace

// The controls as a read off the window's thread finds them, and what the
// read did to them.
struct RomBrowser::Copy {
    // The copy's observers and OnChange only raise the flags below; show turns them into
    // notifications of the real controls, never from the reading thread.
    explicit Copy(Platform& platform) : browser(platform, edit)
    {
        browser.directoryList_.setObservers(changedWhenTold(directoriesChanged));
        browser.driveBox_.setObservers(changedWhenTold(driveChanged));
        browser.fileList_.setObservers(changedWhenTold(filesChanged));
        browser.directoryList_.setOnChange([this] { changeRaised = true; });
    }

    // One callback serves all three observers, so any row or selection change of a copied control
    // marks it changed; changed is captured by reference, so it names a field of this Copy.
    static ListObservers changedWhenTold(bool& changed)
    {
        const auto told = [&changed] { changed = true; };
        return {told, told, told};
    }

    RecordingEdit edit;
    RomBrowser browser;
    bool directoriesChanged = false;
    bool driveChanged = false;
    bool filesChanged = false;
    bool changeRaised = false;
    // Whatever the step threw, rethrown by show once the rest of the outcome is shown.
    std::exception_ptr failure;
};

// The controls hold pointers to one another, so a RomBrowser cannot be copied and a Copy is seeded
// field by field instead.
RomBrowser::RomBrowser(Platform& platform, FileEdit& fileEdit)
    : platform_(platform), fileEdit_(fileEdit), driveBox_(platform), directoryList_(platform),
      fileList_(platform, fileEdit)
{
    driveBox_.setDirectoryList(&directoryList_);
    directoryList_.setDriveBox(&driveBox_);
    directoryList_.setFileList(&fileList_);
}

RomBrowser::~RomBrowser() = default;

void RomBrowser::readOffThisThread(BackgroundReads::Post post)
{
    bool canRead = false;
    // The platform is asked from another thread, joined before canRead is read; on false reads_
    // stays null and every later read happens on this thread.
    std::thread([&] { canRead = platform_.takeOwnCurrentDirectory(); }).join();
    if (!canRead)
        return;
    reads_ = std::make_unique<BackgroundReads>(platform_, std::move(post));
    reads_->setOnReading([this](const std::optional<std::string>& folder) {
        if (onReading_)
            onReading_(folder);
    });
    directoryList_.readElsewhere_ = [this](const std::string& text) {
        readElsewhere(text, false, [text](RomBrowser& copy) { copy.directoryList_.setDirectory(text); });
    };
    driveBox_.readElsewhere_ = [this](std::size_t row) {
        // The control shows the row chosen meanwhile; the box takes it, and
        // keeps it should the volume fail, once the read is done.
        const std::string root = driveBox_.rows_[row].root;
        readElsewhere(root, false, [row](RomBrowser& copy) { copy.driveBox_.choose(row); });
    };
}

void RomBrowser::setOnReading(BackgroundReads::OnReading onReading) { onReading_ = std::move(onReading); }

void RomBrowser::finishReads(std::chrono::milliseconds limit)
{
    if (reads_)
        reads_->finish(limit);
}

void RomBrowser::createWindows()
{
    // The drive list comes from the mount table, not from the volumes.
    if (reads_) {
        driveBox_.buildDriveList();
        // Set before readElsewhere copies the file list, so that the copy's file list already
        // counts its window as created.
        fileList_.windowCreated_ = true;
        readElsewhere(directoryList_.directory(), true, [](RomBrowser& copy) {
            namingFolder(copy.directoryList_.directory(), [&] {
                DirectoryListing listing = copy.directoryList_.rebuildKeepingFiles();
                copy.fileList_.createWindow(std::move(listing));
            });
        });
        return;
    }
    DirectoryListing listing;
    // The directory list is rebuilt first, its folder named should it fail, then the drive list is
    // built, then the file list takes the listing.
    namingFolder(directoryList_.directory(), [&] { listing = directoryList_.rebuildKeepingFiles(); });
    driveBox_.buildDriveList();
    fileList_.createWindow(std::move(listing));
}

void RomBrowser::readElsewhere(const std::string& folder, bool initial, std::function<void(RomBrowser&)> step)
{
    // Made here, from the controls as they are now; read there.
    auto copy = std::make_shared<Copy>(platform_);
    RomBrowser& to = copy->browser;
    to.driveBox_.drive_ = driveBox_.drive_;
    to.driveBox_.rows_ = driveBox_.rows_;
    to.driveBox_.selectedRow_ = driveBox_.selectedRow_;
    to.directoryList_.directory_ = directoryList_.directory_;
    to.directoryList_.volumeRoot_ = directoryList_.volumeRoot_;
    to.directoryList_.rows_ = directoryList_.rows_;
    to.directoryList_.selectedRow_ = directoryList_.selectedRow_;
    to.directoryList_.preservesCase_ = directoryList_.preservesCase_;
    to.directoryList_.caseSensitive_ = directoryList_.caseSensitive_;
    to.fileList_.directory_ = fileList_.directory_;
    to.fileList_.mask_ = fileList_.mask_;
    to.fileList_.windowCreated_ = fileList_.windowCreated_;
    to.fileList_.rows_ = fileList_.rows_;
    to.fileList_.selectedRow_ = fileList_.selectedRow_;
    to.fileList_.lastReportedRow_ = fileList_.lastReportedRow_;
    // Both callbacks share copy, so it lives until show has run; a step's exception is caught on
    // the reading thread and handed over as failure.
    reads_->start(
        folder, directoryList_.directory_, initial,
        [copy, step = std::move(step)] {
            try {
                step(copy->browser);
                return true;
            } catch (...) {
                copy->failure = std::current_exception();
                return false;
            }
        },
        [this, copy, folder](int held) { show(*copy, held, folder); });
}

void RomBrowser::show(Copy& copy, int held, const std::string& folder)
{
    RomBrowser& from = copy.browser;
    // The process goes where the read went, so that a start runs in the
    // directory shown.
    if (held >= 0) {
        // The held directory is entered before any control changes, so when this throws the
        // controls still show what they showed before the read.
        if (const int error = platform_.enterHeldDirectory(held); error != 0)
            throw EInOutError(errorCodeForUser(error), folder);
    }
    // A control's state moves over when its observers fired in the copy or its drive or directory
    // differs, bracketed by the real observers' notifications.
    if (copy.driveChanged || from.driveBox_.drive_ != driveBox_.drive_) {
        driveBox_.drive_ = from.driveBox_.drive_;
        driveBox_.selectedRow_ = from.driveBox_.selectedRow_;
        notify(driveBox_.observers_.selectionChanged);
    }
    if (copy.directoriesChanged || from.directoryList_.directory_ != directoryList_.directory_) {
        notify(directoryList_.observers_.rowsAboutToChange);
        directoryList_.directory_ = std::move(from.directoryList_.directory_);
        directoryList_.volumeRoot_ = std::move(from.directoryList_.volumeRoot_);
        directoryList_.rows_ = std::move(from.directoryList_.rows_);
        directoryList_.selectedRow_ = from.directoryList_.selectedRow_;
        directoryList_.preservesCase_ = from.directoryList_.preservesCase_;
        directoryList_.caseSensitive_ = from.directoryList_.caseSensitive_;
        notify(directoryList_.observers_.rowsChanged);
        notify(directoryList_.observers_.selectionChanged);
    }
    if (copy.filesChanged || from.fileList_.directory_ != fileList_.directory_) {
        notify(fileList_.observers_.rowsAboutToChange);
        fileList_.directory_ = std::move(from.fileList_.directory_);
        fileList_.rows_ = std::move(from.fileList_.rows_);
        fileList_.selectedRow_ = from.fileList_.selectedRow_;
        fileList_.lastReportedRow_ = from.fileList_.lastReportedRow_;
        notify(fileList_.observers_.rowsChanged);
        notify(fileList_.observers_.selectionChanged);
    }
    if (copy.edit.text)
        fileEdit_.setFileEditText(*copy.edit.text);
    // OnChange comes after every control holds its new state, and the failure after that, so a
    // chosen drive row stays shown even when the volume fails.
    if (copy.changeRaised)
        notify(directoryList_.onChange_);
    // The step named its folder, as it does on this thread.
    if (copy.failure)
        std::rethrow_exception(copy.failure);
}

}  // namespace qmel
