#pragma once

// Rounding done on the decimal text of the value (15 significant digits), so that a value that
// prints as 1.005 rounds as 1.005 and not as its binary neighbour 1.00499999999999989...
namespace runtime {

double roundHalfAwayFromZero(double value, int decimals);  // 1.005 -> 1.01, -2.5 -> -3
double roundBankers(double value, int decimals);           // half to even: 2.5 -> 2, 0.125 -> 0.12
double fix(double);       // toward zero
double intFloor(double);  // toward minus infinity

}  // namespace runtime
