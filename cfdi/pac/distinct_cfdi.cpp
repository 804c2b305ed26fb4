#include "cfdi/pac/distinct_cfdi.h"

#include <chrono>
#include <thread>
#include <unordered_set>

#include "cfdi/model/issue_moment.h"

namespace cfdi::pac {

struct DistinctCfdiRun::Sent {
    // Digests are enough: two texts that only share a digest cost a second's wait, nothing more.
    std::unordered_set<std::size_t> digests;
};

namespace {

thread_local DistinctCfdiRun::Sent* current = nullptr;

std::size_t digest(const std::string& text) { return std::hash<std::string>{}(text); }

// The first fecha after `fecha` that the clock has reached. A clock that does not move (one a
// test fixed) gives the next second after a short wait, rather than a wait without end.
std::string laterFecha(const std::string& fecha) {
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 2s;
    for (;;) {
        const std::string now = model::issueMoment();
        if (now > fecha) return now;
        if (std::chrono::steady_clock::now() > giveUp) return model::nextSecond(fecha);
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace

// Runs do not nest: an inner one shares the outer one's texts.
DistinctCfdiRun::DistinctCfdiRun() {
    if (current) return;
    owned_ = std::make_unique<Sent>();
    current = owned_.get();
}

DistinctCfdiRun::~DistinctCfdiRun() {
    if (owned_) current = nullptr;
}

std::string distinctCfdi(model::Document& document, const std::function<std::string()>& build) {
    std::string text = build();
    if (!current) return text;
    while (current->digests.count(digest(text))) {
        const std::string before = document.FechaExpedicion;
        document.FechaExpedicion = laterFecha(before);
        std::string again = build();
        // A CFDI that does not carry the fecha cannot be told apart by it.
        if (again == text) break;
        text = std::move(again);
    }
    return text;
}

void rememberSentCfdi(const std::string& text) {
    if (current) current->digests.insert(digest(text));
}

}  // namespace cfdi::pac
