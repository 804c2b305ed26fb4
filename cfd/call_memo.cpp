#include "cfd/call_memo.h"

namespace cfd {

namespace {

thread_local CallMemo* current = nullptr;

}  // namespace

CallMemo::CallMemo() : outer_(current) { current = this; }

CallMemo::~CallMemo() { current = outer_; }

automation::Variant remembered(const std::string& key, const std::function<automation::Variant()>& read) {
    if (!current) return read();
    if (auto found = current->values_.find(key); found != current->values_.end()) return found->second;
    automation::Variant value = read();
    current->values_.emplace(key, value);
    return value;
}

}  // namespace cfd
