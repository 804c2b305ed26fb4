#include "core/held_messages.h"

#include <vector>

#include "platform/ui/ui.h"

namespace core {

class HeldMessages::Collector final : public ui::Ui {
public:
    Collector(std::shared_ptr<ui::Ui> shown, std::shared_ptr<ui::Ui> threadsOwn)
        : shown_(std::move(shown)), threadsOwn_(std::move(threadsOwn)) {}

    ui::Answer showMessage(const ui::Message& message) override {
        if (message.buttons != ui::Buttons::OK) return shown_->showMessage(message);
        held_.push_back(message);
        return ui::Answer::OK;
    }
    std::optional<std::string> askInput(const ui::InputRequest& request) override { return shown_->askInput(request); }
    void runModal(ui::Form& form) override { shown_->runModal(form); }
    void shown(ui::Form& form) override { shown_->shown(form); }
    void doEvents() override { shown_->doEvents(); }
    void setBusyPointer(bool busy) override { shown_->setBusyPointer(busy); }
    bool busyPointer() const override { return shown_->busyPointer(); }
    ui::Clock& clock() override { return shown_->clock(); }

    // Puts the thread's presenter back as it was, then shows the held boxes through it.
    void release() {
        ui::installForThread(threadsOwn_);
        const auto held = std::move(held_);
        held_.clear();
        for (const auto& message : held) shown_->showMessage(message);
    }

private:
    std::shared_ptr<ui::Ui> shown_;      // the presenter the boxes are meant for
    std::shared_ptr<ui::Ui> threadsOwn_; // what the thread had installed (nullptr: the process's)
    std::vector<ui::Message> held_;
};

HeldMessages::HeldMessages()
    : collector_(std::make_shared<Collector>(ui::current(), ui::installedForThread())) {
    ui::installForThread(collector_);
}

HeldMessages::~HeldMessages() {
    try {
        release();
    } catch (...) {
        // A presenter that fails while unwinding has nothing more to show.
    }
}

void HeldMessages::release() {
    if (!collector_) return;
    auto collector = std::move(collector_);
    collector_.reset();
    collector->release();
}

}  // namespace core
