#pragma once
// Sales that were read wrong, each as its host booked it, with what its CFDI must carry: taxes kept
// to four decimals under lines and a total to the cent, where a reading to the cent makes the total
// with a tax more than half a cent from the host's (with IEPS, withheld VAT and ISR and local
// taxes too); a four-decimal header with a local tax kept to four decimals, transferred or
// withheld; a four-decimal header whose subtotal and total end in a zero; a four-decimal subtotal
// whose total is that of its lines' taxes to the cent under its nearer cent; a host that rounds a
// half cent to the even cent; and two refused, naming the figures as booked.

#include <string>
#include <vector>

#include "tests/cfdi/booked_sales.h"

namespace booked_sales {

struct Probe {
    std::string why;
    Sale sale;             // its figures what the CFDI carries
    std::string refusal;   // "" stamped
};

// The probes a host of that layout can book, numbered from `firstId`.
std::vector<Probe> probes(Layout layout, int firstId);

}  // namespace booked_sales
