#include "platform/fs/held_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/fs/file_io.h"

namespace {

namespace stdfs = std::filesystem;
using Found = fs::HeldFile::Found;

class HeldFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("fs_held_test_" + std::to_string(::getpid()));
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        file = folder / "claim.txt";
    }
    void TearDown() override { stdfs::remove_all(folder); }

    // The names in the folder: a temporary left behind would show here.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : stdfs::directory_iterator(folder)) found.insert(entry.path().filename().string());
        return found;
    }

    stdfs::path folder, file;
};

// One holder at a time: a second one (another open of the file, as another desk's) finds it held
// and changes nothing; once the first lets go the file is taken over as it stands, and what
// replaces its content keeps it held and private.
TEST_F(HeldFileTest, OneHolderAtATimeAndTheFileIsNeverReplacedByAnother) {
    auto [made, first] = fs::HeldFile::hold(file, "uno");
    ASSERT_EQ(made, Found::Made);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->locked()) << "a local folder keeps locks";
    EXPECT_EQ(fs::readFile(file), "uno");
    EXPECT_EQ(stdfs::status(file).permissions(), stdfs::perms::owner_read | stdfs::perms::owner_write);

    auto [busy, second] = fs::HeldFile::hold(file, "dos");
    EXPECT_EQ(busy, Found::HeldElsewhere);
    EXPECT_FALSE(second);
    EXPECT_EQ(fs::readFile(file), "uno");
    EXPECT_TRUE(fs::HeldFile::heldElsewhere(file));

    first->replace("uno y más");
    EXPECT_EQ(first->read(), "uno y más");
    EXPECT_EQ(fs::readFile(file), "uno y más");
    EXPECT_EQ(fs::HeldFile::hold(file, "dos").first, Found::HeldElsewhere) << "held through the replace";
    EXPECT_EQ(names(), std::set<std::string>{"claim.txt"});

    first.reset();
    EXPECT_FALSE(fs::HeldFile::heldElsewhere(file));
    auto [taken, third] = fs::HeldFile::hold(file, "tres");
    EXPECT_EQ(taken, Found::TakenOver);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->read(), "uno y más");

    third->remove();
    EXPECT_FALSE(stdfs::exists(file));
    EXPECT_FALSE(fs::HeldFile::heldElsewhere(file));
    EXPECT_TRUE(names().empty());
}

// A holder that dies, however it dies, lets go of the file: the next one takes it over.
TEST_F(HeldFileTest, AHolderThatWasKilledLetsGo) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = fs::HeldFile::hold(file, "del proceso que muere");
        const char done = held.second ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');
    EXPECT_EQ(fs::HeldFile::hold(file, "").first, Found::HeldElsewhere);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto [taken, held] = fs::HeldFile::hold(file, "");
    EXPECT_EQ(taken, Found::TakenOver);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->read(), "del proceso que muere");
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
