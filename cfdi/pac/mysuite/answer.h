#pragma once
// Reading a MySuite answer: every value is the text of the element at a fixed path (names as
// written: "soap" for the envelope parts, no prefix for the service's elements). A path that
// is not found raises, which ends the caller's current stage; an empty answer or one that is
// not XML finds no path at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/runtime/date.h"
#include "platform/xml/document.h"

namespace cfdi::pac::mysuite {

namespace paths {
inline constexpr const char* Result = "Response/Result";
inline constexpr const char* Code = "Response/Code";
inline constexpr const char* Description = "Response/Description";
inline constexpr const char* Hint = "Response/Hint";
inline constexpr const char* Data = "Response/Data";
inline constexpr const char* Batch = "Response/Identifier/Batch";
inline constexpr const char* Serial = "Response/Identifier/Serial";
inline constexpr const char* IssuedTimeStamp = "Response/Identifier/IssuedTimeStamp";
inline constexpr const char* CancelledTimeStamp = "Response/Identifier/CancelledTimeStamp";
inline constexpr const char* TimeStamp = "Response/TimeStamp";
inline constexpr const char* ResponseData1 = "ResponseData/ResponseData1";
inline constexpr const char* ResponseData2 = "ResponseData/ResponseData2";
inline constexpr const char* ResponseData3 = "ResponseData/ResponseData3";
}  // namespace paths

class Answer {
public:
    explicit Answer(std::string_view text);

    // The text of a path below ".../RequestTransactionResponse/RequestTransactionResult/";
    // raises when the element is missing.
    std::string text(std::string_view path) const;
    // The fault's text; raises when there is no fault.
    std::string faultText() const;

    // The result flag read (raises when missing): a failure when it is "false" or empty.
    bool failed() const;
    // Of a failed answer: the fault text when the flag is empty, else description, hint and
    // message data on three lines.
    std::string errorText() const;
    // Whether MySuite answers that it stamped the text before (code "307", "previamente
    // timbrado"), and whether such an answer gives the stamp (the complement in ResponseData1).
    bool stampedBefore() const;
    bool carriesStamp() const;

private:
    xml::Document document_;
};

// A MySuite time stamp "YYYY-MM-DDThh:mm:ss..." as text: date, a blank, the rest from the
// twelfth character on.
std::string timeStampText(std::string_view stamp);
// The same read as a date and time; raises when it is not one.
runtime::Date timeStampDate(std::string_view stamp);
// "YYYY-MM-DD hh:mm:ss" (further characters ignored) read as a date and time; raises.
runtime::Date readDateTime(std::string_view text);

// The found-documents list of a lookup decoded from its Base64 text, one byte per character;
// raises when it is not Base64.
std::string foundDocumentsText(std::string_view base64);
// The list parsed; with cleanAndDeclare its CR LF pairs are removed first and an XML
// declaration is put in front. Raises when it is not XML.
xml::Document parseFoundDocuments(std::string text, bool cleanAndDeclare);

// Of a lookup by batch and serial: the UUID (third child) of the first of the first `count`
// docs whose issue time stamp (seventh child) begins with the date; nothing when none does.
std::optional<std::string> uuidIssuedOn(const xml::Document& found, long count, const std::string& date);

}  // namespace cfdi::pac::mysuite
