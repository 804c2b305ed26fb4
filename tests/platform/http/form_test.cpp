#include "platform/http/form.h"

#include <gtest/gtest.h>

#include "tests/platform/http/test_server.h"

namespace {

using namespace http;
using http_test::TestServer;

TEST(HttpForm, ValuesArePercentEncodedInUtf8) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"abcXYZ019*-._", "abcXYZ019*-._"},
        {"a b", "a+b"},
        {"Error & otro=1#2", "Error+%26+otro%3D1%232"},
        {"año/é+?", "a%C3%B1o%2F%C3%A9%2B%3F"},
        {"2013-05-17 10:20", "2013-05-17+10%3A20"},
    };
    for (const auto& [value, encoded] : cases) EXPECT_EQ(encodeFormValue(value), encoded) << value;
    EXPECT_EQ(encodeForm({{"Cloud", "0"}, {"CFDStatusError", "a&b"}, {"SolicitudXML", ""}}),
              "Cloud=0&CFDStatusError=a%26b&SolicitudXML=");
}

TEST(HttpForm, FieldsInTheQueryOfAnEmptyPost) {
    const std::string message = "Línea 1 & línea 2 = #3";
    Response response = postFormQuery(TestServer::instance().url("/account/GetBusinessEntityInfo.aspx"),
                                      {{"BusinessEntityID", "17"}, {"Cloud", "0"}, {"Message", message}});
    ASSERT_FALSE(response.error) << response.error.message;
    EXPECT_EQ(response.text(), "Requestor=17|PAC=2|");
    http_test::Recorded seen = TestServer::instance().last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.param("Message"), message);
    EXPECT_EQ(seen.param("Cloud"), "0");

    // An address that already has a query gets the fields after "&".
    postFormQuery(TestServer::instance().url("/account/GetBusinessEntityInfo.aspx?BusinessEntityID=3"), {{"RangeID", "2"}});
    EXPECT_EQ(TestServer::instance().last().param("BusinessEntityID"), "3");
    EXPECT_EQ(TestServer::instance().last().param("RangeID"), "2");
}

TEST(HttpForm, FieldsInTheBody) {
    Response response = postForm(TestServer::instance().url("/echo"), {{"a", "1 2"}, {"b", "ñ"}});
    EXPECT_EQ(response.body, "a=1+2&b=%C3%B1");
    EXPECT_EQ(TestServer::instance().last().header("Content-Type"), "application/x-www-form-urlencoded");
}

}  // namespace
