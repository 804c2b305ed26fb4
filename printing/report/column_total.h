#pragma once
// The total of one summed column in one group, as a person adding the amounts on paper gets it.
//
// A Double holds 100.01 as a binary neighbour of it, so adding the stored values (even without
// rounding errors of the additions) gives the neighbours' sum: 100.01 + 200.02 + 300.03 - 600.06
// comes out as 4.26E-14, not 0. Money columns are therefore added as whole ten-thousandths (the
// four decimals a currency column keeps), which is exact; every other number is added with its
// rounding errors kept apart and the total is rounded to the most decimals any of its values
// carries (the digits of its text as a report shows it), so that a decimal column's total is its decimal
// sum and no total shows digits nobody typed.

#include <cstdint>

namespace report {

class ColumnTotal {
public:
    // A value of a currency column.
    void addMoney(double value);
    // A value of any other numeric column.
    void add(double value);
    // Never -0: a group that nets to zero is 0, not a negative zero a mask shows in parentheses.
    double value() const;

private:
    std::int64_t units_ = 0;  // money, in ten-thousandths
    double sum_ = 0, compensation_ = 0;
    int decimals_ = 0;  // the most any value added carries
};

}  // namespace report
