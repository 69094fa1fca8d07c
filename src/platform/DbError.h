#pragma once
#include <QString>
#include <stdexcept>

namespace pellory {

// A failure reported by the database engine: its number and its own text, so
// that a window can show the user exactly what the database said.
class DbError : public std::runtime_error {
public:
    DbError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

} // namespace pellory
