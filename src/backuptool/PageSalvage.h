#pragma once
// A keyed database file read page by page, without the engine: the check
// of every page in use and the rows the pages still hold.
//
// Every page carries its own IV and MAC, so each page is decrypted and
// checked on its own. The engine cannot give that verdict: it hands an
// all-zero page back as zeros without checking its MAC, and it reaches a
// table's rows only through the table's tree, so a damaged root or inner
// page hides every intact leaf below it, and a damaged first page hides the
// whole file. Here the trees of the schema are walked page by page, the
// leaves no tree reaches are given to the damaged table whose columns they
// fit, and a row is lost only when its own leaf or overflow page is damaged
// or missing.
//
// The pages are read as hostile input: they may pass their MAC and still be
// malformed (written with the key by a faulty program). Every read stays
// inside its page, no page is visited twice in one walk or overflow chain,
// and a chain is never followed further than its payload needs.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pellory::backuptool {

// One stored value as the record format holds it.
struct StoredValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    // Text (UTF-8) or Blob: the bytes in the pages of the PageSalvage that
    // read them, valid while it lives.
    QByteArrayView bytes;
};

struct StoredRow {
    qint64 rowid = 0;
    std::vector<StoredValue> values;
};

// One row of the schema table.
struct SchemaObject {
    QString type, name, table, sql;
    int rootPage = 0;
};

// What the pages hold of one table.
struct SalvagedRows {
    std::vector<StoredRow> rows;     // sorted by rowid, no rowid twice
    std::vector<qint64> unreadable;  // rows whose record runs into a damaged overflow page
};

// Whether every row fits a table of the affinities (per column: 'K' the
// rowid's own column, 'I' integer, 'R' real, 'N' numeric, 'T' text, 'B'
// none; in lower case for a NOT NULL column): values the columns can hold,
// no more values than columns (fewer when columns were added after the row
// was written). `exact`: every row has as many values as the table has
// columns.
bool RowsFit(const std::vector<StoredRow>& rows, const QByteArray& affinities, bool* exact = nullptr);

class PageSalvage {
public:
    PageSalvage();
    ~PageSalvage();
    PageSalvage(const PageSalvage&) = delete;
    PageSalvage& operator=(const PageSalvage&) = delete;

    // Reads the file and derives its keys; false when no page of it can be
    // decrypted with the key (another key, not a keyed file).
    bool open(const QString& path, const QByteArray& passphrase);
    int pageSize() const { return pageSize_; }
    // The pages the file holds (a file cut short holds fewer than its
    // header counts).
    int pageCount() const { return pageCount_; }
    qint64 userVersion() const;

    // Walks the schema's own tree and the free list, and returns the schema
    // rows its intact pages hold; schemaComplete() tells whether that is all
    // of them.
    std::vector<SchemaObject> readSchema();
    bool schemaComplete() const;

    // Walks one tree of the schema and the overflow chains of its cells.
    void walk(const QString& name, int root, bool isTable);
    // Whether a page can be the root of a tree not walked yet: intact, of
    // the tree's kind and part of no tree walked so far.
    bool freeRoot(int number, bool isTable);
    // The rows of the leftmost leaf below a table root: what the tree's
    // records look like. Empty when they cannot be read.
    std::vector<StoredRow> firstLeafRows(int root);

    // True when every page the walked trees, their overflow chains and the
    // free list use passed its MAC, no tree was malformed and the file is as
    // long as its header says.
    bool sound() const;
    bool damaged(const QString& tree) const;

    // Gives every leaf page no tree reaches to the one table among
    // `candidates` (name and column affinities) whose columns its records
    // fit; a leaf two tables could own goes to neither, and both then count
    // as having lost rows.
    void assignOrphans(const std::map<QString, QByteArray>& candidates);
    // Every row of the table an intact leaf page holds; once per table
    // (the orphans' rows are handed over).
    SalvagedRows rows(const QString& table);
    // The entries of an index whose every page is intact, each its key
    // values followed by the rowid, those whose rowid is `wanted`; nullopt
    // for a damaged index.
    std::optional<std::vector<std::vector<StoredValue>>> indexEntries(const QString& index,
                                                                     const std::function<bool(qint64)>& wanted);
    // Whether the damage may have cost the table rows other than its
    // unreadable ones: one of its leaves is lost, or one of its inner pages
    // is lost while a damaged page no intact page names could have been a
    // leaf below it.
    bool lossUncounted(const QString& table);

    // The b-tree kind byte of a page (0x0D table leaf, 0x05 inner table page,
    // 0x0A and 0x02 their index twins, anything else for other pages); 0
    // when the page cannot be read.
    int pageKind(int number);

private:
    struct Tree;
    struct Cell;
    const QByteArray* page(int number);
    Tree& tree(const QString& name);
    int treeId(const QString& name);
    bool cellAt(const QByteArray& p, int number, int index, Cell& cell) const;
    bool followChain(int first, qint64 remaining, qint64 key, int owner, QByteArray* out);
    bool payloadOf(const QByteArray& p, int number, int index, const Cell& cell, int owner, QByteArrayView& payload);
    void leafRows(int number, int owner, std::vector<StoredRow>& rows, std::vector<qint64>& unreadable);
    void walkFreeList();
    bool unplacedDamage();

    QByteArray file_;
    QByteArray key_, hmacKey_;
    int pageSize_ = 0;
    int usable_ = 0;
    int pageCount_ = 0;  // pages in the file
    int lastPage_ = 0;   // pages the file should have (at least pageCount_)
    bool headerSound_ = false;
    bool freeListBroken_ = false;
    std::vector<QByteArray> plain_;     // per page: its content once read
    std::vector<signed char> state_;    // per page: 0 not read, 1 intact, -1 damaged or missing
    std::vector<int> owner_;            // per page: 0 none, else a tree id (kFree for the free list)
    std::vector<char> named_;           // per page: an intact page or the schema names it
    std::vector<qint64> claim_;         // per overflow page: the cell whose chain holds it
    std::vector<int> pass_;             // per overflow page: the last chain pass that read it
    int passes_ = 0;
    std::vector<QString> treeNames_;
    std::map<QString, Tree> trees_;
    std::map<int, std::pair<std::vector<StoredRow>, std::vector<qint64>>> orphanRows_;
    std::optional<bool> unplaced_;
    std::deque<QByteArray> spill_;  // payloads put together from overflow pages
};

} // namespace pellory::backuptool
