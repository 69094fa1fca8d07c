#pragma once
// Money in one place. Amounts are held as whole cents (qint64): typed text is
// read by one strict parser, a computed figure is rounded once to the cent
// (half away from zero, as a person rounds the decimal figure), sums are
// taken over whole cents, and every figure shown comes from one formatter.
// Nothing here goes through the C library, so it reads and writes the same in
// every locale.
//
// The database keeps its REAL columns for stored files' sake; what is written
// there is always CentsToDouble of a cents figure, and sums in SQL go through
// SqlCents so that old values with a binary tail count to the nearest cent.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pellory {

using Cents = qint64;

// No real ledger reaches this; beyond it sums could overflow.
inline constexpr double kMaxAmount = 1e12;

// The number a typed or pasted text states, 0 for an empty (or blank) text,
// nothing for text that is not a plain non-negative decimal number or that
// exceeds kMaxAmount ("1.2.3", "-5", "1e3", "12abc", "1,000", "１２", "0x10").
// The full-width stop "。" that a Chinese input method types stands for the
// point. Used as it is by boxes that take more decimals than money (prices,
// rates).
std::optional<double> ParseAmount(const QString& typed);

// The same reading for a money box: at most two decimals ("0.125" is refused
// like any other malformed amount), in whole cents.
std::optional<Cents> ParseCents(const QString& typed);

// The nearest cent of a stored or computed figure, half away from zero. A
// figure that is a half cent in its 15-digit decimal form (1.005, 0.575) counts
// as the half it stands for, whatever binary tail it carries. Not finite: 0.
Cents ToCents(double value);

// The exact double of a cents figure: what is written to a REAL column.
inline double CentsToDouble(Cents cents) { return static_cast<double>(cents) / 100.0; }

// A stored or computed figure kept to the cent: CentsToDouble(ToCents(v)).
inline double RoundToCents(double value) { return CentsToDouble(ToCents(value)); }

// "-1234.50": two decimals, a minus for negatives, no grouping.
QString FormatCents(Cents cents);
// The plain form: "1234.5", "12", "-0.07" (no trailing zeros, no point for a
// whole amount).
QString PlainCents(Cents cents);

// Writes FormatCents into buf (room for 32 characters) and returns the length:
// for grids that fill many cells without a QString each.
int FormatCentsTo(Cents cents, char* buf);

// SQL for the cents of a numeric expression, as a whole integer that sum()
// adds exactly, rounded as ToCents rounds:
// "cast(round((expr)*100*(1+8e-16)) as integer)".
QString SqlCents(const QString& expr);

// A running sum of figures, each counted to the cent.
class CentSum {
public:
    void add(double value) { cents_ += ToCents(value); }
    void addCents(Cents cents) { cents_ += cents; }
    Cents cents() const { return cents_; }
    double value() const { return CentsToDouble(cents_); }

private:
    Cents cents_ = 0;
};

} // namespace pellory
