#pragma once
// The fixture of a test that runs the host driver: each test gets a fresh workspace (see
// workspace.h), named by the prefix the derived fixture gives. A derived SetUp calls this one
// first and stops if it failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/workspace.h"

namespace driver_support {

class DriverTest : public ::testing::Test {
protected:
    explicit DriverTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        workspace_.emplace(prefix_);
        ASSERT_EQ(workspace_->registration().status, 0) << workspace_->registration().out;
    }
    void TearDown() override { workspace_.reset(); }

    const std::filesystem::path& folder() const { return workspace_->folder(); }

private:
    std::string prefix_;
    std::optional<Workspace> workspace_;
};

}  // namespace driver_support
