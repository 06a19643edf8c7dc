// MulDiv with the platform's semantics: the product is taken in 64 bits,
// the quotient rounds half away from zero, and a zero divisor or a result
// outside -2147483647..2147483647 gives -1.
#pragma once

int MulDiv(int nNumber, int nNumerator, int nDenominator);
