#pragma once
// A database value as the windows see it: Null, Empty (no value at all, as a
// lookup that found no row returns), an integer, a real number or text.
// Every kind reads both as text and as a number, the way the ledger code
// expects: Null and Empty read as "" and 0.
#include <QString>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace pellory {

class Value {
public:
    enum class Type { Empty, Null, Integer, Real, Text };

    Value() = default;                       // Empty
    static Value null() { Value v; v.data_ = NullTag{}; return v; }
    Value(std::int64_t i) : data_(i) {}
    Value(int i) : data_(static_cast<std::int64_t>(i)) {}
    // qint64 is long long, a type apart from std::int64_t on this platform.
    template <typename T>
        requires(std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>)
    Value(T i) : data_(static_cast<std::int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(QString s) : data_(std::move(s)) {}
    Value(const char* s) : data_(QString::fromUtf8(s)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }

    // Text form: Null and Empty give "", numbers their shortest exact text.
    QString toString() const;
    // Numeric form: Null and Empty give 0; text is read as far as it forms a
    // number from its start ("12.5" -> 12.5, "3abc" -> 3, "" -> 0).
    double toDouble() const;
    std::int64_t toInt64() const;

    bool operator==(const Value& o) const { return data_ == o.data_; }

    // Leading-number read used by toDouble(); exposed for the value helpers.
    static double leadingNumber(const QString& text);

private:
    struct EmptyTag { bool operator==(const EmptyTag&) const { return true; } };
    struct NullTag { bool operator==(const NullTag&) const { return true; } };
    std::variant<EmptyTag, NullTag, std::int64_t, double, QString> data_;
};

} // namespace pellory
