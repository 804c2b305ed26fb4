#include "tests/core/host_fixture.h"

#include "core/diagnostics.h"
#include "core/thread_state.h"
#include "tests/fixtures/db_fixture.h"
#include "platform/locale/locale.h"
#include "platform/runtime/date.h"

namespace coretest {

const automation::ClassInfo& RecordingForm::classInfo() const {
    static const automation::ClassInfo info =
        automation::ClassBuilder<RecordingForm>("frmTV")
            .method("OpenDocument", {{"Kind", automation::VarType::String}, {"ID", automation::VarType::Long}},
                    automation::VarType::Empty,
                    [](RecordingForm& self, automation::Args& args) {
                        self.opened.push_back(args.text(0) + " " + std::to_string(args.longValue(1)));
                        return automation::Variant();
                    })
            .build();
    return info;
}

using namespace core;

db::ConnectionRef newHostDatabase() { return db::fixtures::createMemoryDatabase(db::fixtures::Layout::ZVK9); }

void HostTest::SetUp() {
    conn = newHostDatabase();
    ui = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(ui);
    locale::setCurrent(locale::mexicanSpanish());
    runtime::setClock([] { return runtime::fromCivil(2026, 12, 13, 10, 30); });
    setDiagnosticSink([this](const std::string& line) { diagnostics.push_back(line); });
    threadState() = ThreadState{};
    threadState().conn = conn;
}

void HostTest::TearDown() {
    threadState() = ThreadState{};
    setDiagnosticSink({});
    runtime::resetClock();
    ui::installForThread(nullptr);
}

void HostTest::seed(const std::string& sql) { conn->executeScript(sql); }

void HostTest::setParameter(const std::string& key, const std::string& value) {
    conn->execute("INSERT OR REPLACE INTO engParameters ([Key], [Value]) VALUES (?, ?)",
                  {automation::Variant(key), automation::Variant(value)});
}

automation::Variant HostTest::scalar(const std::string& accessSql) { return conn->scalar(accessSql); }

namespace {

// Passes everything to the scripted UI, writing down how many transactions were open whenever
// a box is shown.
class TransactionWatch final : public ui::Ui {
public:
    TransactionWatch(std::shared_ptr<ui::ScriptedUi> inner, std::function<db::Connection*()> conn,
                     std::shared_ptr<std::vector<int>> levels)
        : inner_(std::move(inner)), conn_(std::move(conn)), levels_(std::move(levels)) {}
    ui::Answer showMessage(const ui::Message& message) override {
        db::Connection* conn = conn_();
        levels_->push_back(conn ? conn->transactionLevel() : 0);
        return inner_->showMessage(message);
    }
    std::optional<std::string> askInput(const ui::InputRequest& request) override { return inner_->askInput(request); }
    void runModal(ui::Form& form) override { inner_->runModal(form); }
    void shown(ui::Form& form) override { inner_->shown(form); }
    void doEvents() override { inner_->doEvents(); }
    void setBusyPointer(bool busy) override { inner_->setBusyPointer(busy); }
    bool busyPointer() const override { return inner_->busyPointer(); }
    ui::Clock& clock() override { return inner_->clock(); }

private:
    std::shared_ptr<ui::ScriptedUi> inner_;
    std::function<db::Connection*()> conn_;
    std::shared_ptr<std::vector<int>> levels_;
};

}  // namespace

const std::vector<int>& HostTest::watchTransactionsAtMessages() {
    return watchTransactionsAtMessages([conn = conn] { return conn.get(); });
}

const std::vector<int>& HostTest::watchTransactionsAtMessages(std::function<db::Connection*()> connection) {
    transactionsAtMessages_ = std::make_shared<std::vector<int>>();
    ui::installForThread(std::make_shared<TransactionWatch>(ui, std::move(connection), transactionsAtMessages_));
    return *transactionsAtMessages_;
}

std::vector<std::string> HostTest::messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui->messages()) texts.push_back(m.text);
    return texts;
}

}  // namespace coretest
