#pragma once
// Another user may run the CFD road on the same host database at the same time (two hosts on a
// shared file, a pull-back beside a submission run). A document the other run holds, whose write
// lock it kept past the connection's wait or that it handed over to the server first, is skipped
// by this run and left as the other run and the server leave it. Such documents are told once
// per call of the host, not once each: while a ConcurrentWorkNotice is alive on the thread they
// are gathered, and one message names them when it ends. Without one, each is told at once.

#include <cstdint>
#include <exception>
#include <vector>

namespace cfd {

class ConcurrentWorkNotice {
public:
    ConcurrentWorkNotice();
    // Tells the gathered documents, if any; never throws.
    ~ConcurrentWorkNotice();
    ConcurrentWorkNotice(const ConcurrentWorkNotice&) = delete;
    ConcurrentWorkNotice& operator=(const ConcurrentWorkNotice&) = delete;

private:
    ConcurrentWorkNotice* outer_;
    std::vector<std::int32_t> documents_;
    friend void noteHeldByAnotherRun(std::int32_t documentId);
};

// A document skipped because another run holds it.
void noteHeldByAnotherRun(std::int32_t documentId);

// The failure is another connection's lock held past the wait (db::errors::Locked).
bool isLockedByAnother(const std::exception& failure);

}  // namespace cfd
