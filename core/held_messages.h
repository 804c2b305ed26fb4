#pragma once
// While a write holds the database's write lock, no box may wait for the user: other users
// would wait as long. A HeldMessages, made before the write begins, collects every box that
// only informs (OK alone) raised on this thread, and shows them, in order, when released after
// the commit or the rollback. Questions still go to the user at once: their answer is needed.

#include <memory>

namespace core {

class HeldMessages {
public:
    HeldMessages();
    // Releases when not released yet; never throws.
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Gives the thread its presenter back and shows what was held. Once only.
    void release();

private:
    class Collector;
    std::shared_ptr<Collector> collector_;
};

}  // namespace core
