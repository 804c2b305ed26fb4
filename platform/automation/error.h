#pragma once
// An error raised to the caller, as the original runtime raises one: a number and a
// description. At the boundary of a component it becomes a code plus the description.

#include <stdexcept>
#include <string>

namespace automation {

// The numbers the original runtime uses for its own errors.
namespace errors {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;
inline constexpr int ObjectNotSet = 91;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int CannotCreateObject = 429;
inline constexpr int MemberNotFound = 438;
inline constexpr int WrongArgumentCount = 450;
inline constexpr int KeyInUse = 457;
inline constexpr int ArgumentNotOptional = 449;
// Errors raised by the system itself (the original's vbObjectError range).
inline constexpr int ObjectError = -2147221504;
// A setting of the host holds a value of the wrong kind (clerk_words.h: raiseWrongSetting).
inline constexpr int WrongSetting = ObjectError + 0x1301;
}  // namespace errors

class AutomationError : public std::runtime_error {
public:
    AutomationError(int number, std::string description, std::string source = {});
    ~AutomationError() override;

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& source() const noexcept { return source_; }
    // What the failure met, when the layer that raised it knows: the file or folder, the
    // database, the setting, the server or printer. The clerk's words name it (clerk_words.h).
    const std::string& subject() const noexcept { return subject_; }
    AutomationError& about(std::string subject) {
        subject_ = std::move(subject);
        return *this;
    }
    // The description is already what the clerk should read (the raising layer said it in
    // Spanish, naming what it knows better than its kind's sentence would): the clerk's words
    // leave it as it is, whatever its number.
    bool inClerksWords() const noexcept { return inClerksWords_; }
    AutomationError& saidForTheClerk() {
        inClerksWords_ = true;
        return *this;
    }

private:
    int number_;
    std::string description_;
    std::string source_;
    std::string subject_;
    bool inClerksWords_ = false;
};

// The description of any failure: an automation error's own text, else what() says.
std::string describeFailure(const std::exception& failure);

// The text with every occurrence of the secret written as "***": a service may repeat in its
// answer the password or connection text it refused.
std::string withoutSecret(std::string text, const std::string& secret);

[[noreturn]] void raise(int number, std::string description, std::string source = {});
// The same with the subject of the failure (AutomationError::subject).
[[noreturn]] void raiseAbout(int number, std::string description, std::string subject);
[[noreturn]] void raiseTypeMismatch();
[[noreturn]] void raiseInvalidUseOfNull();
[[noreturn]] void raiseOverflow();

}  // namespace automation
