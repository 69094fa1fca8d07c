#pragma once
// Money in one place. Amounts are held as whole cents (qint64): typed text is
// read by one strict parser, a computed figure is rounded once to the cent
// (half away from zero, as a person rounds the decimal figure), sums are
// taken over whole cents, and every figure shown comes from one formatter.
// Nothing here goes through the C library, so it reads and writes the same in
// every locale.
//
// The database keeps its REAL columns for stored files' sake; what is written
// there is always CentsToDouble of a cents figure, and every figure SQL reads
// as money goes through SqlCents: the engine calls ToCents itself, so a
// statement, a view and a window count a stored figure to the same cent.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pellory {

using Cents = qint64;

// The largest amount one record, loan or repayment takes. No real ledger
// reaches it; a few of them still fit in one balance.
inline constexpr double kMaxAmount = 1e12;

// The largest balance the program keeps: 9,999,999,999,999.99 either way,
// fifteen digits, as many as every older figure was written with. Each cents
// figure up to it, and any total of up to seven such balances (below 2^46),
// has a double of its own that ToCents reads back as that very figure; a
// move that would take a balance past it is refused (MoveBalance).
inline constexpr Cents kMaxBalanceCents = 999'999'999'999'999;

// The number a typed or pasted text states, 0 for an empty (or blank) text,
// nothing for text that is not a plain non-negative decimal number or that
// exceeds kMaxAmount ("1.2.3", "-5", "1e3", "12abc", "1,000", "１２", "0x10").
// The full-width stop "。" that a Chinese input method types stands for the
// point. Used as it is by boxes that take more decimals than money (prices,
// rates).
std::optional<double> ParseAmount(const QString& typed);

// The same reading for a money box: at most two decimals ("0.125" is refused
// like any other malformed amount), in whole cents; more than most cents
// (kMaxAmount unless a balance box says otherwise) is refused too.
std::optional<Cents> ParseCents(const QString& typed, Cents most = static_cast<Cents>(kMaxAmount) * 100);

// The cent a stored or computed double stands for. The figure a double stands
// for is the shortest decimal that reads back as that same double (what
// std::to_chars and Python's repr() write: 1.005 for the double nearest
// 1.005, 14.0845070422535 for that figure as older files stored it); that
// decimal is rounded exactly to the cent, half away from zero. So 1.005 is
// 1.01, -1.005 is -1.01, 1.0049999999999997 (the next double down) is 1.00,
// and CentsToDouble(c) reads back as c for every |c| below 2^46 yuan.
// Not finite, or 9e16 or more either way (no cents figure of a qint64): 0.
Cents ToCents(double value);

// The exact double of a cents figure: what is written to a REAL column.
inline double CentsToDouble(Cents cents) { return static_cast<double>(cents) / 100.0; }

// "-1234.50": two decimals, a minus for negatives, no grouping.
QString FormatCents(Cents cents);
// The plain form: "1234.5", "12", "-0.07" (no trailing zeros, no point for a
// whole amount).
QString PlainCents(Cents cents);

// Writes FormatCents into buf (room for 32 characters) and returns the length:
// for grids that fill many cells without a QString each.
int FormatCentsTo(Cents cents, char* buf);

// SQL for the cents of a numeric expression, as a whole integer that sum()
// adds exactly: "cents(expr)", the function every Connection registers
// (sqldialect::registerFunctions), which is ToCents itself. NULL stays NULL.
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
