#pragma once
// The scripted UI, the component's name and plain host services for each test of the model.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cfdi/model/document.h"
#include "platform/automation/variant.h"
#include "platform/ui/scripted_ui.h"

namespace automation {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << typeName(v.type()) << " " << describe(v); }
}  // namespace automation

namespace modeltest {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The message boxes shown so far.
    std::vector<ui::ScriptedUi::ShownMessage> messages() const { return ui->messages(); }
    std::vector<std::string> messageTexts() const;

    // A document as clsDocuments.Add makes it.
    std::shared_ptr<cfdi::model::Document> newDocument(const std::string& key = "ID1");

    std::shared_ptr<ui::ScriptedUi> ui;
    std::shared_ptr<cfdi::model::Documents> documents;
};

// Late-bound call of a member on an object.
automation::Variant call(const automation::ObjectRef& object, std::string_view member,
                         std::vector<automation::Variant> args = {});

}  // namespace modeltest
