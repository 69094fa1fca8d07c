#pragma once
// Rows read from the pages of a damaged file, written into one table of the
// rebuilt file: each value bound as it was stored, under its own rowid, so
// that no kept row changes.
#include "backuptool/PageSalvage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

struct sqlite3;

namespace pellory::backuptool {

class Statement;

class TableCopy {
public:
    TableCopy();
    ~TableCopy();
    TableCopy(TableCopy&&) noexcept;
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;

    // Reads the table's columns as the new file declares them; false (with
    // the engine's text) when it cannot.
    bool open(sqlite3* to, const QString& table, QString& error);
    // Per column, as RowsFit reads them.
    const QByteArray& affinities() const { return affinities_; }

    // Inserts the rows under their rowids; `added` counts them. A record
    // shorter than the table (written before columns were added) leaves the
    // later columns at their defaults; a longer one is not this table's and
    // is left out (misfits() counts them). With `newRowids` the rows take
    // new rowids and a row whose key the table already holds is left out.
    // False, with the engine's text, when the new file refuses a row.
    bool insert(const std::vector<StoredRow>& rows, qint64& added, QString& error, bool newRowids = false);
    qint64 misfits() const { return misfits_; }

private:
    Statement* statementFor(int width, bool newRowids, QString& error);

    sqlite3* to_ = nullptr;
    QString table_;
    QStringList columns_;
    QByteArray affinities_;
    int rowidColumn_ = -1;
    qint64 misfits_ = 0;  // the INTEGER PRIMARY KEY column, which is the rowid
    std::map<int, Statement> statements_;  // by record width, negative for new rowids
};

} // namespace pellory::backuptool
