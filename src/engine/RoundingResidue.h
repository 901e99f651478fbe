#pragma once

#include <cmath>
#include <limits>

namespace engine {

// Adding terms of either sign in floating point leaves an error of up to a unit in the last place
// of each partial sum. Where the terms cancel (0.1 + 0.2 - 0.3) that error is all the total holds
// (5.55E-17): it is no quantity, and a percentage taken of it is a quotient of rounding, as large
// as the error is small. A total is summed together with a bound of that error, and is zero,
// whatever it holds, when it is no larger than the bound.

// A bound of the rounding error of a total whose terms, of sizes adding up to `magnitude`, each
// pass through at most `additions` roundings on their way into it (the additions of a sum, those
// of a day's rates and then of the days). Twice the first-order bound, which leaves room for the
// higher orders. For terms of one sign the total is its magnitude, far larger than the bound.
inline double RoundingErrorBound(double magnitude, double additions) {
    return (additions + 2.0) * std::numeric_limits<double>::epsilon() * magnitude;
}

// Whether `total` is zero but for rounding: no larger in size than `errorBound`, the bound of the
// rounding error of summing its terms. A total of exactly 0 is; one that is no number is not.
inline bool IsZeroButForRounding(double total, double errorBound) {
    return std::fabs(total) <= errorBound;
}

} // namespace engine
