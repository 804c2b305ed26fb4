#include "platform/mail/message.h"

#include <gtest/gtest.h>

#include "platform/mail/errors.h"

namespace {

using mail::Address;

TEST(MessageTest, AddressListsAreSplitOnSemicolons) {
    EXPECT_EQ(mail::splitAddressList(" ana@example.mx ; Luis <luis@example.mx>;;  ; "),
              (std::vector<std::string>{"ana@example.mx", "Luis <luis@example.mx>"}));
    EXPECT_TRUE(mail::splitAddressList("").empty());
    // A comma inside a display name is not a separator.
    EXPECT_EQ(mail::splitAddressList("\"Pérez, Ana\" <ana@example.mx>").size(), 1u);
}

TEST(MessageTest, AddressForms) {
    const std::pair<std::string, Address> good[] = {
        {"ana@example.mx", {"", "ana@example.mx"}},
        {"<ana@example.mx>", {"", "ana@example.mx"}},
        {"Ana Pérez <ana@example.mx>", {"Ana Pérez", "ana@example.mx"}},
        {"\"Pérez, Ana\" < ana@example.mx >", {"Pérez, Ana", "ana@example.mx"}},
    };
    for (const auto& [text, expected] : good) EXPECT_EQ(mail::parseAddress(text), expected) << text;

    for (const std::string bad : {"ana", "@example.mx", "ana@", "ana @example.mx", "Ana <ana@example.mx",
                                  "ana@example.mx\r\nBcc: x@y.z", "Ana\r\nX: y <ana@example.mx>", ""}) {
        try {
            mail::parseAddress(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), mail::errors::InvalidAddress);
            EXPECT_EQ(e.description().find_first_of("\r\n"), std::string::npos);
        }
    }
}

TEST(MessageTest, AllRecipientsInOrderOfToCcBcc) {
    mail::Message m;
    m.to = "a@x.mx;b@x.mx";
    m.cc = "C <c@x.mx>";
    m.bcc = "d@x.mx";
    const auto all = mail::allRecipients(m);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].address, "a@x.mx");
    EXPECT_EQ(all[2].address, "c@x.mx");
    EXPECT_EQ(all[3].address, "d@x.mx");
}

}  // namespace
