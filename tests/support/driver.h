#pragma once
// Runs the host driver of this build as a scripted host would: one call per run, reading what
// it prints (output and error output together) and its exit status. Every run is held to the
// clerk's words: a box or an error raised to the host that shows a lower layer's own text
// ("database is locked", "Path/File access error", "Type mismatch") fails the test that ran it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace driver_support {

struct Result {
    std::string out;
    int status;
    std::pair<std::string, int> pair() const { return {out, status}; }
};

// The driver of this build.
std::string driverPath();

// One word for the shell, whatever it holds.
std::string quote(std::string_view word);
std::string quoteAll(const std::vector<std::string>& words);

// Runs the driver with the arguments, written as shell text (see quote).
Result run(const std::string& arguments);
Result run(const std::vector<std::string>& words);
// The same with variables added to the driver's environment ("NAME=value" each): for one run
// only, as another desk's process would have them.
Result run(const std::vector<std::string>& environment, const std::vector<std::string>& words);
// The same for a run that could hang: stopped when it has not ended within `seconds`, with the
// status 124.
inline constexpr int StoppedAtTheLimit = 124;
Result runWithin(int seconds, const std::vector<std::string>& environment, const std::vector<std::string>& words);

// Runs the driver as a user who may write only what the file system lets him: the tests may run
// as the superuser, who writes a read-only file all the same, and then the driver runs as the
// unprivileged user `nobody` (who must be able to read what the run reads). Otherwise as run.
Result runAsOrdinaryUser(const std::string& arguments);

// Makes the database file read-only, as a share or a file the clerk may only read, and lets any
// user read it and its folder.
void makeReadOnly(const std::string& databaseFile);

// The environment of a run whose first read of that page (numbered from 1) of the SQLite file
// fails with EIO, once, as a share that drops for a moment or a disk that fails one read
// (share_shim.cpp, read-fails-once).
std::vector<std::string> oneReadOfPageFailing(const std::string& databaseFile, long long page);

// The boxes (and the host's own error line) of a run's output that name the file «file».
std::vector<std::string> shownLinesNaming(const std::string& out, const std::string& file);

// The environment of a run whose `number`-th read (`write` false) or write of the SQLite file,
// counted from 1, fails with EIO, once; `mark` is made when it did (a number past the run's last
// read or write fails none).
std::vector<std::string> oneCallOfTheFileFailing(const std::string& databaseFile, bool write, long long number,
                                                 const std::string& mark);

}  // namespace driver_support
