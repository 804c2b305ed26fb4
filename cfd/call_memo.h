#pragma once
// What stays the same for the length of one call of the CFD road (a ProcessCFD run, a SendCFD, a
// pull-back) is read once in it: the host's settings, which columns its tables have, the
// company's test flag on the server, reference data such as the countries. A CallMemo lives for
// the call (server_call.h); while one is alive on the thread, remembered() reads a value the
// first time it is asked for and gives the same value afterwards. Without one, every ask reads.

#include <functional>
#include <map>
#include <string>

#include "platform/automation/variant.h"

namespace cfd {

class CallMemo {
public:
    CallMemo();
    ~CallMemo();
    CallMemo(const CallMemo&) = delete;
    CallMemo& operator=(const CallMemo&) = delete;

private:
    CallMemo* outer_;
    std::map<std::string, automation::Variant, std::less<>> values_;
    friend automation::Variant remembered(const std::string& key, const std::function<automation::Variant()>& read);
};

// The value under `key` in this call; `read` gives it the first time. A read that fails is
// raised and nothing is kept.
automation::Variant remembered(const std::string& key, const std::function<automation::Variant()>& read);

}  // namespace cfd
