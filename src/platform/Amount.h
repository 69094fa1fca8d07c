#pragma once
// The one reading of a typed or pasted amount (money, a balance, a price, a
// rate). It never goes through the C library, so it reads the same in every
// locale, and it accepts only what it can read exactly: digits with at most
// one decimal point. The full-width stop "。" that a Chinese input method
// types stands for the point; every other character (a comma, a sign, an
// exponent, full-width digits, letters) makes the text unreadable.
#include <QString>
#include <optional>

namespace pellory {

// No real ledger reaches this; beyond it sums could overflow to infinity.
inline constexpr double kMaxAmount = 1e12;

// The number the text states, 0 for an empty (or blank) text, nothing for
// text that is not a plain non-negative decimal number or that exceeds
// kMaxAmount ("1.2.3", "-5", "1e3", "12abc", "1,000", "１２", "0x10").
std::optional<double> ParseAmount(const QString& typed);

} // namespace pellory
