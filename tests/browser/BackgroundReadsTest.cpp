// The browser reading off the window's thread, on real directories: a read
// that does not come back keeps nothing waiting, a later choice supersedes
// it, and the process's current directory follows only what is shown.

#include "core/Errors.h"
#include "tests/browser/BrowserFixture.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace qmel {
namespace {

using test::BrowserFixture;

std::vector<std::string> subdirectoryRows(RomBrowser& browser)
{
    std::vector<std::string> names;
    for (const auto& row : browser.directoryList().rows()) {
        if (row.kind == DirectoryRowKind::Subdirectory)
            names.push_back(row.name);
    }
    return names;
}

// The real platform, but a listing of one directory waits until the test
// lets it go: a folder on a server that does not answer.
class HeldPlatform : public test::VolumePlatform {
public:
    int listDirectory(const std::string& path, DirectoryEntries& entries) override
    {
        std::unique_lock lock(mutex_);
        if (path == held_) {
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return held_.empty(); });
        }
        lock.unlock();
        return systemPlatform().listDirectory(path, entries);
    }

    void hold(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        held_ = path;
    }
    void letGo()
    {
        const std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    bool waitUntilWaiting()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    int waiting_ = 0;
};

class BackgroundReadsTest : public BrowserFixture {
protected:
    BackgroundReadsTest()
    {
        tree.write("hung/lost.gb", "rom");
        tree.write("answers/tetris.gb", "rom");
        tree.makeDirectory("answers/save");
    }
    ~BackgroundReadsTest() override { held.letGo(); }

    // A browser that reads through the held platform off this thread, its
    // lists filled; the steps it posts wait for pump().
    RomBrowser& startReadingElsewhere()
    {
        RomBrowser& browser = createReadingElsewhere();
        EXPECT_TRUE(pumpUntil([&browser] { return !browser.reading(); }));
        return browser;
    }

    // The same, its first read only started.
    RomBrowser& createReadingElsewhere()
    {
        browser_ = std::make_unique<RomBrowser>(held, edit);
        browser_->readOffThisThread([this](std::function<void()> step) {
            const std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
            posted_.notify_all();
        });
        EXPECT_TRUE(browser_->readsOffThisThread()) << "this platform reads on the calling thread";
        browser_->setOnReading([this](const std::optional<std::string>& folder) { reading.push_back(folder.value_or("")); });
        browser_->setOnChange([this] { changes.push_back(browser_->directoryList().directory()); });
        browser_->createWindows();
        return *browser_;
    }

    // Runs the posted steps, as the window's event loop would, until done
    // holds; false when no step comes for ten seconds. A failure a step
    // throws is kept, as the failure box would show it.
    bool pumpUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_for(lock, std::chrono::seconds(10), [this] { return !steps_.empty(); }))
                return false;
            auto step = std::move(steps_.front());
            steps_.pop_front();
            lock.unlock();
            ++stepsRun_;
            try {
                step();
            } catch (const Failure& failure) {
                failures.push_back(failure.message());
            }
        }
        return true;
    }
    // Runs steps until one more has run.
    bool pumpOneStep()
    {
        const int before = stepsRun_;
        return pumpUntil([&] { return stepsRun_ > before; });
    }

    static std::string processDirectory() { return systemPlatform().currentDirectory(); }

    HeldPlatform held;
    std::vector<std::string> reading;  // the folders told, "" for none
    std::vector<std::string> failures;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> steps_;
    int stepsRun_ = 0;
    std::unique_ptr<RomBrowser> browser_;
};

TEST_F(BackgroundReadsTest, AFolderThatDoesNotAnswerKeepsNothingWaitingAndALaterChoiceSupersedesIt)
{
    RomBrowser& browser = startReadingElsewhere();
    EXPECT_EQ(browser.directoryList().directory(), tree.path());
    EXPECT_EQ(subdirectoryRows(browser), (std::vector<std::string>{"answers", "hung"}));

    held.hold(tree / "hung");
    browser.directoryList().setDirectory(tree / "hung");
    // Returned at once: the read waits elsewhere, nothing has changed.
    ASSERT_TRUE(held.waitUntilWaiting());
    EXPECT_TRUE(browser.reading());
    EXPECT_EQ(reading.back(), tree / "hung");
    EXPECT_EQ(browser.directoryList().directory(), tree.path());
    EXPECT_EQ(processDirectory(), tree.path());

    // Chosen meanwhile: shown, and the process goes there with it.
    browser.directoryList().setDirectory(tree / "answers");
    ASSERT_TRUE(pumpUntil([&] { return !browser.reading(); }));
    EXPECT_EQ(reading.back(), "");
    EXPECT_EQ(browser.directoryList().directory(), tree / "answers");
    EXPECT_EQ(subdirectoryRows(browser), (std::vector<std::string>{"save"}));
    EXPECT_EQ(browser.fileList().rows(), (std::vector<std::string>{"tetris.gb"}));
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
    EXPECT_EQ(processDirectory(), tree / "answers");
    EXPECT_EQ(changes, (std::vector<std::string>{tree / "answers"}));

    // The first folder answers at last: too late, nothing changes.
    held.letGo();
    ASSERT_TRUE(pumpOneStep());
    EXPECT_EQ(browser.directoryList().directory(), tree / "answers");
    EXPECT_EQ(browser.fileList().rows(), (std::vector<std::string>{"tetris.gb"}));
    EXPECT_EQ(processDirectory(), tree / "answers");
    EXPECT_EQ(changes, (std::vector<std::string>{tree / "answers"}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(BackgroundReadsTest, AFailureNamesTheFolderAndChangesNothing)
{
    RomBrowser& browser = startReadingElsewhere();
    const std::string gone = tree / "gone";
    browser.directoryList().setDirectory(gone);
    ASSERT_TRUE(pumpUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, (std::vector<std::string>{"File not found: " + gone}));
    EXPECT_FALSE(browser.reading());
    EXPECT_EQ(browser.directoryList().directory(), tree.path());
    EXPECT_EQ(processDirectory(), tree.path());
    EXPECT_TRUE(changes.empty());
}

// At start-up the stored ROM folder is read while the start-up folder still
// is: when the stored one fails first, the lists still show the start-up
// folder once it answers, as they would had it answered first.
TEST_F(BackgroundReadsTest, TheStartUpFolderShowsEvenWhenALaterReadFailsBeforeIt)
{
    held.hold(tree.path());
    RomBrowser& browser = createReadingElsewhere();
    ASSERT_TRUE(held.waitUntilWaiting());
    const std::string gone = tree / "gone";
    browser.directoryList().setDirectory(gone);
    // The failed read has come and waits for the start-up folder's.
    ASSERT_TRUE(pumpOneStep());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(browser.reading());
    held.letGo();
    ASSERT_TRUE(pumpUntil([&] { return !failures.empty() && !browser.reading(); }));
    EXPECT_EQ(failures, (std::vector<std::string>{"File not found: " + gone}));
    EXPECT_EQ(browser.directoryList().directory(), tree.path());
    EXPECT_EQ(subdirectoryRows(browser), (std::vector<std::string>{"answers", "hung"}));
    EXPECT_EQ(processDirectory(), tree.path());
}

// A start-up folder that does not answer holds back no later choice.
TEST_F(BackgroundReadsTest, AChoiceShowsWhileTheStartUpFolderDoesNotAnswer)
{
    held.hold(tree.path());
    RomBrowser& browser = createReadingElsewhere();
    ASSERT_TRUE(held.waitUntilWaiting());
    browser.directoryList().setDirectory(tree / "answers");
    ASSERT_TRUE(pumpUntil([&] { return browser.directoryList().directory() == tree / "answers"; }));
    EXPECT_EQ(browser.fileList().rows(), (std::vector<std::string>{"tetris.gb"}));
    EXPECT_EQ(processDirectory(), tree / "answers");
    EXPECT_FALSE(browser.reading());
    // The start-up folder answers at last: too late, nothing changes.
    held.letGo();
    ASSERT_TRUE(pumpOneStep());
    EXPECT_EQ(browser.directoryList().directory(), tree / "answers");
    EXPECT_EQ(processDirectory(), tree / "answers");
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace qmel
