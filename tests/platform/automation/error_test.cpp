#include "platform/automation/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WithoutSecret, EveryOccurrenceIsMaskedWhateverTheSecretLooksLike) {
    struct Case {
        std::string text, secret, expected;
    };
    const Case cases[] = {
        {"login as cfd with s3cr3t refused (s3cr3t)", "s3cr3t", "login as cfd with *** refused (***)"},
        {"nothing to hide", "", "nothing to hide"},
        // A secret the mask itself holds must not make the search start over forever.
        {"pwd=* rejected", "*", "pwd=*** rejected"},
        {"pwd=** rejected", "**", "pwd=*** rejected"},
        {"***", "***", "***"},
        {"aaaa", "aa", "******"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automation::withoutSecret(c.text, c.secret), c.expected) << c.secret;
}

}  // namespace
