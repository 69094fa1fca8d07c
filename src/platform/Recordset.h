#pragma once
// The result of one query, loaded whole: the row count is known at once and
// the rows can be walked with a cursor or read by index.
#include "platform/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace pellory {

class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList names, std::vector<bool> numeric, std::vector<Value> cells);

    int RecordCount() const { return rows_; }
    int FieldCount() const { return static_cast<int>(names_.size()); }
    QString FieldName(int field) const { return names_.value(field); }
    // Index of a field by name, case-insensitive; -1 if absent.
    int FieldIndex(const QString& name) const;
    // True when the field holds numbers (by its declared type, or for computed
    // fields by the values it returned): grids format such fields as amounts.
    bool IsNumericField(int field) const { return field >= 0 && field < FieldCount() && numeric_[field]; }

    const Value& at(int row, int field) const { return cells_[static_cast<std::size_t>(row) * names_.size() + field]; }
    const Value& at(int row, const QString& field) const;

    // Cursor over the rows.
    bool EOF_() const { return cursor_ >= rows_; }
    void MoveFirst() { cursor_ = 0; }
    void MoveNext() { if (cursor_ < rows_) ++cursor_; }
    int AbsolutePosition() const { return cursor_; }
    void Move(int row) { cursor_ = row; }
    const Value& Fields(int field) const { return at(cursor_, field); }
    const Value& Fields(const QString& field) const { return at(cursor_, field); }

    // Lets go of a row's values (they read as Empty afterwards): a reader
    // that has copied a long result elsewhere keeps it only once.
    void ReleaseRow(int row);

private:
    QStringList names_;
    std::vector<bool> numeric_;
    std::vector<Value> cells_;
    int rows_ = 0;
    int cursor_ = 0;
    static const Value missing_;
};

} // namespace pellory
