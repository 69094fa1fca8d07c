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

// What a failed database action threw: a DbError's number and text, or -1
// and the text of any other exception.
struct DbFailure {
    int number = 0;
    QString description;
};

// The DbFailure of the exception being handled; call it only inside a catch
// block for std::exception.
inline DbFailure CaughtDbFailure()
{
    try {
        throw;
    } catch (const DbError& e) {
        return {e.number(), e.description()};
    } catch (const std::exception& e) {
        return {-1, QString::fromLocal8Bit(e.what())};
    }
}

} // namespace pellory
