#include "platform/mail/mime.h"

#include <gtest/gtest.h>

#include "platform/mail/errors.h"
#include "tests/platform/mail/mime_reader.h"
#include "tests/platform/mail/scratch.h"

namespace {

using namespace std::string_literals;
using mail_test::parse;

mail::Message sample() {
    mail::Message m;
    m.to = "Cliente Núñez <cliente@example.mx>; otro@example.mx";
    m.cc = "copia@example.mx";
    m.bcc = "oculta@example.mx";
    m.subject = "Factura A-15";
    m.body = "<p>Estimado cliente:</p>\n<p>Adjuntamos su comprobante.</p>";
    m.html = true;
    return m;
}

// Every line ends in CR LF and none is longer than SMTP allows.
void expectWellFormedLines(const std::string& text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(text[i - 1], '\r') << "bare line feed at " << i;
            EXPECT_LE(i - 1 - start, 998u);
            start = i + 1;
        }
    }
    EXPECT_EQ(start, text.size()) << "text does not end with a line break";
}

TEST(MimeTest, SingleBodyMessage) {
    const auto text = mail::composeMime(sample(), {"Facturación <facturas@example.mx>", false});
    expectWellFormedLines(text);
    const auto m = parse(text);
    EXPECT_EQ(mail_test::decodeWords(m.header("From")), "Facturación <facturas@example.mx>");
    EXPECT_EQ(mail_test::decodeWords(m.header("To")), "Cliente Núñez <cliente@example.mx>, otro@example.mx");
    EXPECT_EQ(m.header("Cc"), "copia@example.mx");
    EXPECT_FALSE(m.has("Bcc"));  // a sent message never shows its blind copies
    EXPECT_FALSE(m.has("X-Unsent"));
    EXPECT_EQ(m.header("Subject"), "Factura A-15");
    EXPECT_EQ(m.header("MIME-Version"), "1.0");
    EXPECT_NE(m.header("Message-ID").find("@example.mx>"), std::string::npos);
    EXPECT_FALSE(m.header("Date").empty());
    EXPECT_EQ(m.header("Content-Type"), "text/html; charset=UTF-8");
    // Body lines become CR LF, as MIME text requires.
    EXPECT_EQ(m.content(), "<p>Estimado cliente:</p>\r\n<p>Adjuntamos su comprobante.</p>");

    auto plain = sample();
    plain.html = false;
    EXPECT_EQ(parse(mail::composeMime(plain, {})).header("Content-Type"), "text/plain; charset=UTF-8");
}

TEST(MimeTest, SubjectsOutsideAsciiOrLongAreEncodedWords) {
    for (const std::string& subject :
         {std::string("Envío de comprobante fiscal digital — año 2014"), std::string(150, 'x') + " ñ",
          std::string("Texto con =?UTF-8?B?ZmFrZQ==?= dentro"), std::string(120, 'y')}) {
        auto m = sample();
        m.subject = subject;
        const auto text = mail::composeMime(m, {});
        expectWellFormedLines(text);
        const auto header = parse(text).header("Subject");
        EXPECT_EQ(mail_test::decodeWords(header), subject);
        // Folded into short lines.
        const auto start = text.find("Subject: ");
        const auto end = text.find("\r\nMessage-ID");
        std::size_t lineStart = start;
        for (auto p = text.find("\r\n", start); p <= end; p = text.find("\r\n", p + 2)) {
            EXPECT_LE(p - lineStart, 78u);
            lineStart = p + 2;
        }
    }
}

TEST(MimeTest, LineBreaksInHeaderTextsCannotAddHeaders) {
    auto m = sample();
    m.subject = "Factura\r\nBcc: intruso@example.com";
    const auto parsed = parse(mail::composeMime(m, {}));
    EXPECT_FALSE(parsed.has("Bcc"));
    EXPECT_EQ(parsed.header("Subject"), "Factura  Bcc: intruso@example.com");
}

TEST(MimeTest, AttachmentsFollowTheBodyInOrder) {
    const std::string pdf = "%PDF-1.4\n\x00\xff\x10 binary"s + std::string(300, 'z');
    const auto pdfPath = mail_test::writeFile("A-15.pdf", pdf);
    const auto xmlPath = mail_test::writeFile("Factura año.XML", "<cfdi:Comprobante/>");
    const auto otherPath = mail_test::writeFile("notes", "");
    auto m = sample();
    m.attachments = {pdfPath, xmlPath, otherPath};

    const auto text = mail::composeMime(m, {});
    expectWellFormedLines(text);
    const auto message = parse(text);
    EXPECT_EQ(message.header("Content-Type").rfind("multipart/mixed;", 0), 0u);
    const auto parts = message.parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(parts[0].content(), "<p>Estimado cliente:</p>\r\n<p>Adjuntamos su comprobante.</p>");

    struct Expected {
        std::string type, name, content;
    };
    const Expected expected[] = {{"application/pdf", "A-15.pdf", pdf},
                                 {"application/xml", "Factura año.XML", "<cfdi:Comprobante/>"},
                                 {"application/octet-stream", "notes", ""}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& part = parts[i + 1];
        EXPECT_EQ(part.header("Content-Type").substr(0, part.header("Content-Type").find(';')), expected[i].type);
        EXPECT_EQ(part.parameter("Content-Disposition", "filename"), expected[i].name);
        EXPECT_EQ(part.parameter("Content-Type", "name"), expected[i].name);
        EXPECT_EQ(part.content(), expected[i].content);
    }
}

TEST(MimeTest, DraftKeepsBlindCopiesAndIsMarkedUnsent) {
    const auto m = parse(mail::composeMime(sample(), {"", true}));
    EXPECT_EQ(m.header("Bcc"), "oculta@example.mx");
    EXPECT_EQ(m.header("X-Unsent"), "1");
    EXPECT_FALSE(m.has("From"));
}

TEST(MimeTest, ManyRecipientsAreFoldedOntoShortLines) {
    auto m = sample();
    m.to.clear();
    for (int i = 0; i < 20; ++i) m.to += "destinatario" + std::to_string(i) + "@example.mx;";
    const auto text = mail::composeMime(m, {});
    expectWellFormedLines(text);
    const auto to = parse(text).header("To");
    EXPECT_NE(to.find("destinatario0@example.mx, destinatario1@example.mx"), std::string::npos);
    EXPECT_NE(to.find("destinatario19@example.mx"), std::string::npos);
    const auto start = text.find("To: ");
    EXPECT_LE(text.find("\r\n", start) - start, 78u);
}

TEST(MimeTest, UnreadableAttachmentRaises) {
    auto m = sample();
    m.attachments = {(mail_test::scratchFolder() / "missing.pdf").string()};
    try {
        mail::composeMime(m, {});
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), mail::errors::AttachmentNotFound);
        EXPECT_NE(e.description().find("missing.pdf"), std::string::npos);
    }
}

}  // namespace
