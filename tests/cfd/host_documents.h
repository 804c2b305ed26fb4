#pragma once
// The host's module numbers and document types of the CFD documents, as its databases hold them:
// what the tests of the CFD road and of the CFD files select and send.

#include <cstdint>

namespace cfd_host {

inline constexpr std::int32_t InvoicesModule = 6;
inline constexpr std::int32_t CreditNotesModule = 33;
inline constexpr std::int32_t ChargeNotesModule = 34;
inline constexpr std::int32_t FeeReceiptsModule = 321;
inline constexpr std::int16_t Invoice = 5;
inline constexpr std::int16_t CreditNote = 6;
inline constexpr std::int16_t ChargeNote = 7;
inline constexpr std::int16_t FeeReceipt = 8;

}  // namespace cfd_host
