#include "platform/automation/error.h"

#include <string_view>

namespace automation {

AutomationError::AutomationError(int number, std::string description, std::string source)
    : std::runtime_error(description), number_(number), description_(std::move(description)),
      source_(std::move(source)) {}

// Out of line so that the type information exists once, in this library, and an error thrown
// by one component is caught by type in another.
AutomationError::~AutomationError() = default;

std::string describeFailure(const std::exception& failure) {
    if (const auto* e = dynamic_cast<const AutomationError*>(&failure)) return e->description();
    return failure.what();
}

std::string withoutSecret(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    constexpr std::string_view Mask = "***";
    // The search goes on after the mask, which may itself hold the secret.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + Mask.size()))
        text.replace(at, secret.size(), Mask);
    return text;
}

void raise(int number, std::string description, std::string source) {
    throw AutomationError(number, std::move(description), std::move(source));
}

void raiseAbout(int number, std::string description, std::string subject) {
    throw AutomationError(number, std::move(description)).about(std::move(subject));
}

void raiseTypeMismatch() { raise(errors::TypeMismatch, "Type mismatch"); }
void raiseInvalidUseOfNull() { raise(errors::InvalidUseOfNull, "Invalid use of Null"); }
void raiseOverflow() { raise(errors::Overflow, "Overflow"); }

}  // namespace automation
