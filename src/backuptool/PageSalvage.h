#pragma once
// Rows read straight from the pages of a keyed database file, for the
// repair of a table whose tree is broken.
//
// The engine reaches a table's rows only through the table's tree: a damaged
// root or inner page hides every leaf below it although those leaves are
// intact. Here every page is decrypted and checked on its own (each page
// carries its own IV and MAC), the trees of the intact tables, the indexes
// and the free list are walked to learn which pages they own, and the leaf
// pages that no tree reaches are given to the damaged table whose columns
// they fit. Only rows whose own leaf page is damaged stay lost.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pellory::backuptool {

// One stored value as the record format holds it.
struct StoredValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;  // Text (UTF-8) or Blob
};

struct StoredRow {
    qint64 rowid = 0;
    std::vector<StoredValue> values;
};

// What the salvage must know of one tree of the schema.
struct SalvageTree {
    QString name;
    int rootPage = 0;
    bool isTable = false;
    // Tables only: the declared columns' affinities ('I' integer, 'R' real,
    // 'N' numeric, 'T' text, 'B' none), which tell which table a lost leaf
    // belongs to.
    QByteArray affinities;
};

class PageSalvage {
public:
    // Reads the file and derives its keys; false when the file's first page
    // cannot be decrypted with the key (another key, not a keyed file).
    bool open(const QString& path, const QByteArray& passphrase);

    // Walks every tree and the free list. Tables whose tree hits a damaged
    // or malformed page are the damaged ones.
    void walk(const std::vector<SalvageTree>& trees);
    bool damaged(const QString& table) const { return damagedTables_.count(table) > 0; }

    // Every row of the table that an intact leaf page holds: the leaves its
    // own tree still reaches, and the leaves no tree reaches whose records
    // fit this table and no other damaged one. Sorted by rowid, no rowid
    // twice.
    std::vector<StoredRow> rows(const QString& table);
    // The rowids on the table's intact leaves whose record runs on into a
    // damaged overflow page, and that no intact leaf holds whole. The engine
    // may hand such a row out with the damaged part zeroed before it notices
    // the damage: no copy of it can be trusted.
    std::vector<qint64> unreadableRows(const QString& table);

    int pageCount() const { return pageCount_; }
    // The b-tree kind byte of a page (0x0D table leaf, 0x05 inner table page,
    // 0x0A and 0x02 their index twins, anything else for other pages); 0
    // when the page cannot be read.
    int pageKind(int number);
    int badPages() const;

private:
    struct Page {
        bool checked = false;
        bool ok = false;
        QByteArray plain;
    };
    const QByteArray* page(int number);
    void walkTree(int root, const QString& owner, bool isTable);
    bool markOverflow(int first, const QString& owner);
    bool leafRows(int number, std::vector<StoredRow>& out, bool keepRows, int* width,
                  std::vector<qint64>* unreadable = nullptr);
    bool readPayload(const QByteArray& p, int at, qint64 size, QByteArray& payload) ;
    void assignOrphans();

    QByteArray file_;
    QByteArray key_, hmacKey_;
    int pageSize_ = 0;
    int pageCount_ = 0;
    int usable_ = 0;
    std::vector<Page> pages_;
    std::vector<QString> owner_;  // per page: the tree or "" (free list: "\x01")
    std::map<QString, SalvageTree> tables_;
    std::map<QString, std::vector<int>> leaves_;  // per table: its intact leaf pages
    std::set<QString> damagedTables_;
    bool orphansAssigned_ = false;
};

} // namespace pellory::backuptool
