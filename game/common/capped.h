#pragma once
// Growth that stops at its kind's limit: an int saturates instead of wrapping
// (signed overflow is undefined), a double stays at the largest finite value
// instead of becoming infinity. Every wallet, level, stage, count and score that
// grows goes through these.
#include <cfloat>
#include <climits>
#include <cmath>

inline int AddCapped(int value, long long add) {
    const long long sum = static_cast<long long>(value) + add;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

inline int MulCapped(int value, long long factor) {
    const long double product = static_cast<long double>(value) * static_cast<long double>(factor);
    if (product > INT_MAX) return INT_MAX;
    if (product < INT_MIN) return INT_MIN;
    return static_cast<int>(product);
}

// A non-finite or out-of-range result becomes the nearest finite double
// (NaN, which no sum of finite values gives, becomes 0).
inline double CapFinite(double value) {
    if (std::isnan(value)) return 0.0;
    if (value > DBL_MAX) return DBL_MAX;
    if (value < -DBL_MAX) return -DBL_MAX;
    return value;
}

inline double AddCapped(double value, double add) { return CapFinite(value + add); }
inline double MulCapped(double value, double factor) { return CapFinite(value * factor); }
