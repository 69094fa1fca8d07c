/*
 * Holds one query result as a flat, row-major vector of cells beside the field names. By-name
 * reads scan the names on each call, and an out-of-range read by name returns one shared Null.
 */
#include "platform/Recordset.h"

namespace pellory {

const Value Recordset::missing_ = Value::null();

Recordset::Recordset(QStringList names, std::vector<bool> numeric, std::vector<Value> cells)
    : names_(std::move(names)), numeric_(std::move(numeric)), cells_(std::move(cells))
{
    // No fields gives 0 rows instead of dividing by zero; 7 cells over 3 fields give 2 rows, so a
    // partial last row is never counted.
    rows_ = names_.isEmpty() ? 0 : static_cast<int>(cells_.size() / names_.size());
}

int Recordset::FieldIndex(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Value& Recordset::at(int row, const QString& field) const
{
    const int f = FieldIndex(field);
    if (f < 0 || row < 0 || row >= rows_)
        return missing_;
    return at(row, f);
}

void Recordset::ReleaseRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    const std::size_t first = static_cast<std::size_t>(row) * names_.size();
    for (std::size_t i = first; i < first + names_.size(); ++i)
        cells_[i] = Value();
}

} // namespace pellory
