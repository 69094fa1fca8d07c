#include "backuptool/PageSalvage.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstring>

namespace pellory::backuptool {

namespace {

// The keyed file's page layout: a 16-byte salt opens the file in place of
// the header's first 16 bytes; every page ends in a reserve of its IV, its
// MAC and padding. The reserve is the cipher's, whatever a header claims.
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kMacSize = 20;
constexpr int kReserve = 48;  // IV + MAC, rounded up to the cipher block
constexpr int kKdfIterations = 64000;
constexpr int kMacKdfIterations = 2;
constexpr unsigned char kMacSaltMask = 0x3a;

constexpr unsigned char kLeafTable = 0x0D;
constexpr unsigned char kInnerTable = 0x05;
constexpr unsigned char kLeafIndex = 0x0A;
constexpr unsigned char kInnerIndex = 0x02;

constexpr int kFree = -1;     // owner of the free list's pages
constexpr int kOrphan = -2;   // owner of the overflow pages of leaves no tree reaches

quint32 get4(const QByteArray& p, int at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p.constData()) + at;
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

int get2(const QByteArray& p, int at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p.constData()) + at;
    return (int(u[0]) << 8) | u[1];
}

int pageNumber(quint32 raw)
{
    return raw > 0x7fffffffu ? -1 : static_cast<int>(raw);
}

bool isInner(unsigned char kind) { return kind == kInnerTable || kind == kInnerIndex; }
bool isLeaf(unsigned char kind) { return kind == kLeafTable || kind == kLeafIndex; }

// The bytes of a payload of `size` that its cell holds on its own page; the
// rest runs on into overflow pages.
qint64 localPayload(qint64 size, bool tableLeaf, int usable)
{
    const qint64 maxLocal = tableLeaf ? usable - 35 : (qint64(usable - 12) * 64 / 255) - 23;
    if (size <= maxLocal)
        return size;
    const qint64 minLocal = (qint64(usable - 12) * 32 / 255) - 23;
    const qint64 k = minLocal + (size - minLocal) % (usable - 4);
    return k <= maxLocal ? k : minLocal;
}

// A varint at `at`; false when it runs past `end`.
bool varint(QByteArrayView p, int& at, int end, qint64& value)
{
    quint64 v = 0;
    const auto* u = reinterpret_cast<const unsigned char*>(p.constData());
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        const unsigned char b = u[at++];
        if (i == 8) {
            v = (v << 8) | b;
            value = static_cast<qint64>(v);
            return true;
        }
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            value = static_cast<qint64>(v);
            return true;
        }
    }
    return false;
}

// Parses one record into its values; false when the record is malformed.
bool parseRecord(QByteArrayView payload, std::vector<StoredValue>& values)
{
    values.clear();
    const int end = static_cast<int>(payload.size());
    int at = 0;
    qint64 headerSize = 0;
    if (!varint(payload, at, end, headerSize) || headerSize < at || headerSize > end)
        return false;
    int body = static_cast<int>(headerSize);
    const auto* u = reinterpret_cast<const unsigned char*>(payload.constData());
    while (at < headerSize) {
        qint64 type = 0;
        if (!varint(payload, at, static_cast<int>(headerSize), type) || type < 0 || type == 10 || type == 11)
            return false;
        StoredValue v;
        static constexpr int intSizes[] = {0, 1, 2, 3, 4, 6, 8};
        if (type == 0) {
            v.kind = StoredValue::Null;
        } else if (type <= 6) {
            const int n = intSizes[type];
            if (body + n > end)
                return false;
            qint64 x = (u[body] & 0x80) ? -1 : 0;
            for (int i = 0; i < n; ++i)
                x = static_cast<qint64>((static_cast<quint64>(x) << 8) | u[body + i]);
            body += n;
            v.kind = StoredValue::Integer;
            v.integer = x;
        } else if (type == 7) {
            if (body + 8 > end)
                return false;
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | u[body + i];
            body += 8;
            v.kind = StoredValue::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
        } else if (type == 8 || type == 9) {
            v.kind = StoredValue::Integer;
            v.integer = type - 8;
        } else {
            const qint64 n = (type - 12) / 2;
            if (n > end - body)
                return false;
            v.kind = type % 2 ? StoredValue::Text : StoredValue::Blob;
            v.bytes = payload.sliced(body, static_cast<qsizetype>(n));
            body += static_cast<int>(n);
        }
        values.push_back(std::move(v));
    }
    return body == end;
}

// Whether a value can sit in a column of the affinity: a text column turns
// numbers into text and a numeric one text into numbers, so a value of the
// other kind means another table's row; the rowid's own column ('K') holds
// NULL in the record, a NOT NULL column never does.
bool fits(const StoredValue& v, char affinity)
{
    // A lower-case letter: the column is NOT NULL.
    if (affinity >= 'a' && affinity <= 'z')
        return v.kind != StoredValue::Null && fits(v, static_cast<char>(affinity - 'a' + 'A'));
    switch (affinity) {
    case 'K': return v.kind == StoredValue::Null;
    case 'T': return v.kind == StoredValue::Null || v.kind == StoredValue::Text || v.kind == StoredValue::Blob;
    case 'I':
    case 'R':
    case 'N': return v.kind == StoredValue::Null || v.kind == StoredValue::Integer || v.kind == StoredValue::Real;
    default: return true;
    }
}

void sortRows(SalvagedRows& out)
{
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const StoredRow& a, const StoredRow& b) { return a.rowid < b.rowid; });
    out.rows.erase(std::unique(out.rows.begin(), out.rows.end(),
                               [](const StoredRow& a, const StoredRow& b) { return a.rowid == b.rowid; }),
                   out.rows.end());
    std::sort(out.unreadable.begin(), out.unreadable.end());
    out.unreadable.erase(std::unique(out.unreadable.begin(), out.unreadable.end()), out.unreadable.end());
    // A row an intact leaf holds whole is not lost (a stale copy elsewhere).
    const auto held = [&](qint64 rowid) {
        const auto it = std::lower_bound(out.rows.begin(), out.rows.end(), rowid,
                                         [](const StoredRow& r, qint64 v) { return r.rowid < v; });
        return it != out.rows.end() && it->rowid == rowid;
    };
    out.unreadable.erase(std::remove_if(out.unreadable.begin(), out.unreadable.end(), held), out.unreadable.end());
}

} // namespace

bool RowsFit(const std::vector<StoredRow>& rows, const QByteArray& affinities, bool* exact)
{
    bool same = true;
    for (const StoredRow& r : rows) {
        if (r.values.empty() || r.values.size() > static_cast<size_t>(affinities.size()))
            return false;
        same = same && r.values.size() == static_cast<size_t>(affinities.size());
        for (size_t i = 0; i < r.values.size(); ++i)
            if (!fits(r.values[i], affinities.at(static_cast<int>(i))))
                return false;
    }
    if (exact)
        *exact = same;
    return !rows.empty();
}

struct PageSalvage::Tree {
    bool isTable = false;
    bool walked = false;
    bool broken = false;     // a page of it is damaged, missing or malformed
    bool rootLost = false;   // its root page is damaged or missing
    bool leafLost = false;   // a page it lost was, or may have been, a leaf
    bool innerLost = false;  // a page it lost was an inner page
    bool orphans = false;    // leaves no tree reaches were given to it
    std::vector<int> pages;  // its pages that were read, in walk order
    std::vector<int> leaves; // table leaves: its own, then the orphans given to it
    std::vector<qint64> unreadable;
};

struct PageSalvage::Cell {
    qint64 rowid = 0;  // table cells: the rowid (inner cells: the key)
    qint64 size = 0;   // the payload's whole size
    int payloadAt = 0;
    int local = 0;     // the payload's bytes on the cell's own page
    int overflow = 0;  // the first overflow page, 0 for none
    int child = 0;     // inner cells: the left child
};

PageSalvage::PageSalvage() = default;
PageSalvage::~PageSalvage() = default;

bool PageSalvage::open(const QString& path, const QByteArray& passphrase)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    file_ = f.readAll();
    if (file_.size() < 1024)
        return false;
    const auto* salt = reinterpret_cast<const unsigned char*>(file_.constData());
    key_.resize(kKeySize);
    hmacKey_.resize(kKeySize);
    if (!PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), static_cast<int>(passphrase.size()), salt, kSaltSize,
                                kKdfIterations, kKeySize, reinterpret_cast<unsigned char*>(key_.data())))
        return false;
    unsigned char macSalt[kSaltSize];
    for (int i = 0; i < kSaltSize; ++i)
        macSalt[i] = salt[i] ^ kMacSaltMask;
    if (!PKCS5_PBKDF2_HMAC_SHA1(key_.constData(), kKeySize, macSalt, kSaltSize, kMacKdfIterations, kKeySize,
                                reinterpret_cast<unsigned char*>(hmacKey_.data())))
        return false;
    const auto reset = [this](int size, int pages, int last) {
        pageSize_ = size;
        usable_ = size - kReserve;
        pageCount_ = pages;
        lastPage_ = last;
        plain_.assign(static_cast<size_t>(pages) + 1, QByteArray());
        state_.assign(static_cast<size_t>(last) + 1, 0);
    };
    // The page size sits in the encrypted header: try the sizes the engine
    // allows until a page's MAC holds, page 1 first, then (when the first
    // page is damaged) the next few.
    for (int size = 1024; size <= 65536; size *= 2) {
        const int pages = static_cast<int>(std::min<qint64>(file_.size() / size, 0x7ffffff0));
        if (pages < 1)
            break;
        reset(size, pages, pages);
        bool found = false;
        for (int n = 1; n <= std::min(pages, 16) && !found; ++n)
            found = page(n) != nullptr;
        if (!found)
            continue;
        if (const QByteArray* first = page(1)) {
            const auto* u = reinterpret_cast<const unsigned char*>(first->constData());
            const int declared = get2(*first, 16);
            headerSound_ = (declared == size || (size == 65536 && declared == 1)) && u[20] == kReserve && u[21] == 64
                && u[22] == 32 && u[23] == 32 && get4(*first, 56) == 1;
        }
        int last = pages;
        if (headerSound_ && get4(plain_[1], 24) == get4(plain_[1], 92) && get4(plain_[1], 28) > 0) {
            // The header counts the pages the file should have: more when it
            // was cut short (bounded: a header may lie), fewer when bytes were
            // added after its end.
            const qint64 counted = get4(plain_[1], 28);
            last = static_cast<int>(std::clamp<qint64>(counted, 1, qint64(pages) + (1 << 20)));
        }
        const QByteArray firstPlain = plain_[1];
        const signed char firstState = state_[1];
        reset(size, std::min(pages, last), last);
        plain_[1] = firstPlain;
        state_[1] = firstState;
        owner_.assign(static_cast<size_t>(last) + 1, 0);
        named_.assign(static_cast<size_t>(last) + 1, 0);
        claim_.assign(static_cast<size_t>(last) + 1, 0);
        pass_.assign(static_cast<size_t>(last) + 1, 0);
        return true;
    }
    pageSize_ = usable_ = pageCount_ = lastPage_ = 0;
    plain_.clear();
    state_.clear();
    return false;
}

qint64 PageSalvage::userVersion() const
{
    return headerSound_ ? static_cast<qint32>(get4(plain_[1], 60)) : 0;
}

const QByteArray* PageSalvage::page(int number)
{
    if (number < 1 || number > lastPage_)
        return nullptr;
    signed char& state = state_[static_cast<size_t>(number)];
    if (state)
        return state > 0 ? &plain_[static_cast<size_t>(number)] : nullptr;
    state = -1;
    if (number > pageCount_)
        return nullptr;  // cut off the end of the file
    const int offset = number == 1 ? kSaltSize : 0;
    const auto* in = reinterpret_cast<const unsigned char*>(file_.constData()) + qint64(number - 1) * pageSize_ + offset;
    const int size = pageSize_ - offset - kReserve;
    const unsigned char* iv = in + size;

    // The MAC covers the encrypted content, the IV and the page number.
    // (An all-zero page fails here, where the engine would take it as read.)
    QByteArray signedPart(reinterpret_cast<const char*>(in), size + kIvSize);
    const quint32 n = static_cast<quint32>(number);
    const char pgno[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
    signedPart.append(pgno, 4);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha1(), hmacKey_.constData(), kKeySize, reinterpret_cast<const unsigned char*>(signedPart.constData()),
              static_cast<size_t>(signedPart.size()), mac, &macLength)
        || std::memcmp(mac, in + size + kIvSize, kMacSize) != 0)
        return nullptr;

    QByteArray plain(pageSize_, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data()) + offset;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                              reinterpret_cast<const unsigned char*>(key_.constData()), iv)
        && EVP_CIPHER_CTX_set_padding(ctx, 0) && EVP_DecryptUpdate(ctx, out, &written, in, size)
        && EVP_DecryptFinal_ex(ctx, out + written, &tail);
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return nullptr;
    if (number == 1)
        std::memcpy(plain.data(), "SQLite format 3", 16);
    plain_[static_cast<size_t>(number)] = std::move(plain);
    state = 1;
    return &plain_[static_cast<size_t>(number)];
}

int PageSalvage::pageKind(int number)
{
    const QByteArray* p = page(number);
    return p ? static_cast<unsigned char>(p->at(number == 1 ? 100 : 0)) : 0;
}

int PageSalvage::treeId(const QString& name)
{
    for (size_t i = 0; i < treeNames_.size(); ++i)
        if (treeNames_[i] == name)
            return static_cast<int>(i) + 1;
    treeNames_.push_back(name);
    return static_cast<int>(treeNames_.size());
}

PageSalvage::Tree& PageSalvage::tree(const QString& name)
{
    return trees_[name];
}

bool PageSalvage::cellAt(const QByteArray& p, int number, int index, Cell& cell) const
{
    const int h = number == 1 ? 100 : 0;
    const auto kind = static_cast<unsigned char>(p.at(h));
    const int cells = get2(p, h + 3);
    const int pointers = h + (isInner(kind) ? 12 : 8);
    if (index >= cells || pointers + 2 * cells > usable_)
        return false;
    int at = get2(p, pointers + 2 * index);
    if (at < pointers + 2 * cells || at >= usable_)
        return false;
    cell = Cell{};
    if (isInner(kind)) {
        if (at + 4 > usable_)
            return false;
        cell.child = pageNumber(get4(p, at));
        at += 4;
    }
    if (kind == kInnerTable)
        return varint(p, at, usable_, cell.rowid);
    if (!varint(p, at, usable_, cell.size) || cell.size < 0)
        return false;
    if (kind == kLeafTable && !varint(p, at, usable_, cell.rowid))
        return false;
    const qint64 local = localPayload(cell.size, kind == kLeafTable, usable_);
    if (local < 0 || at + local > usable_)
        return false;
    cell.payloadAt = at;
    cell.local = static_cast<int>(local);
    if (local < cell.size) {
        if (at + local + 4 > usable_)
            return false;
        cell.overflow = pageNumber(get4(p, static_cast<int>(at + local)));
        if (cell.overflow < 1)
            return false;
    }
    return true;
}

bool PageSalvage::followChain(int first, qint64 remaining, qint64 key, int owner, QByteArray* out)
{
    const int step = usable_ - 4;
    // More than the whole file could hold is a lie: follow nothing.
    if (remaining <= 0 || remaining > qint64(lastPage_) * step)
        return false;
    const int pass = ++passes_;
    int next = first;
    while (remaining > 0) {
        // Each page once per chain, and in one chain only.
        if (next < 1 || next > lastPage_ || pass_[static_cast<size_t>(next)] == pass)
            return false;
        pass_[static_cast<size_t>(next)] = pass;
        named_[static_cast<size_t>(next)] = 1;
        qint64& claim = claim_[static_cast<size_t>(next)];
        int& pageOwner = owner_[static_cast<size_t>(next)];
        if (claim != key) {
            if (claim != 0 || (pageOwner != 0 && pageOwner != owner))
                return false;
            claim = key;
            pageOwner = owner;
        }
        const QByteArray* p = page(next);
        if (!p)
            return false;
        const int take = static_cast<int>(std::min<qint64>(remaining, step));
        if (out)
            out->append(p->constData() + 4, take);
        remaining -= take;
        next = pageNumber(get4(*p, 0));
    }
    return true;
}

bool PageSalvage::payloadOf(const QByteArray& p, int number, int index, const Cell& cell, int owner,
                            QByteArrayView& payload)
{
    payload = QByteArrayView(p.constData() + cell.payloadAt, cell.local);
    if (!cell.overflow)
        return true;
    // A payload that runs on is put together once, and kept: the values
    // read from it point into it.
    QByteArray whole(payload.data(), payload.size());
    const qint64 key = (qint64(number) << 16) | index;
    if (!followChain(cell.overflow, cell.size - cell.local, key, owner, &whole))
        return false;
    spill_.push_back(std::move(whole));
    payload = spill_.back();
    return true;
}

void PageSalvage::leafRows(int number, int owner, std::vector<StoredRow>& rows, std::vector<qint64>& unreadable)
{
    const QByteArray* p = page(number);
    if (!p || static_cast<unsigned char>(p->at(number == 1 ? 100 : 0)) != kLeafTable)
        return;
    const int cells = get2(*p, (number == 1 ? 100 : 0) + 3);
    for (int i = 0; i < cells; ++i) {
        Cell cell;
        if (!cellAt(*p, number, i, cell))
            break;  // the cell list itself is malformed
        StoredRow row;
        row.rowid = cell.rowid;
        QByteArrayView payload;
        if (!payloadOf(*p, number, i, cell, owner, payload) || !parseRecord(payload, row.values)) {
            unreadable.push_back(cell.rowid);
            continue;
        }
        rows.push_back(std::move(row));
    }
}

void PageSalvage::walkFreeList()
{
    if (!headerSound_)
        return;
    // The free list's pages hold rows deleted long ago: never salvage them.
    int trunk = pageNumber(get4(plain_[1], 32));
    while (trunk != 0) {
        if (trunk < 1 || trunk > lastPage_ || owner_[static_cast<size_t>(trunk)] != 0) {
            freeListBroken_ = true;
            return;
        }
        owner_[static_cast<size_t>(trunk)] = kFree;
        named_[static_cast<size_t>(trunk)] = 1;
        const QByteArray* t = page(trunk);
        if (!t) {
            freeListBroken_ = true;
            return;
        }
        const quint32 count = get4(*t, 4);
        if (count > quint32((usable_ - 8) / 4)) {
            freeListBroken_ = true;
            return;
        }
        for (int i = 0; i < static_cast<int>(count); ++i) {
            const int leaf = pageNumber(get4(*t, 8 + 4 * i));
            if (leaf < 1 || leaf > lastPage_ || owner_[static_cast<size_t>(leaf)] != 0) {
                freeListBroken_ = true;
                continue;
            }
            owner_[static_cast<size_t>(leaf)] = kFree;
            named_[static_cast<size_t>(leaf)] = 1;
        }
        trunk = pageNumber(get4(*t, 0));
    }
}

std::vector<SchemaObject> PageSalvage::readSchema()
{
    walkFreeList();
    std::vector<SchemaObject> objects;
    const QString master = QStringLiteral("sqlite_master");
    if (!headerSound_) {
        // A first page that fails, or whose header this program never
        // writes, is not read at all: the schema comes from elsewhere.
        Tree& t = tree(master);
        t.isTable = t.walked = t.broken = t.rootLost = true;
        owner_[1] = treeId(master);
        named_[1] = 1;
        return objects;
    }
    walk(master, 1, true);
    const auto text = [](const StoredValue& v) {
        return v.kind == StoredValue::Text ? QString::fromUtf8(v.bytes) : QString();
    };
    for (const StoredRow& row : rows(master).rows) {
        if (row.values.size() < 5)
            continue;
        SchemaObject o{text(row.values[0]), text(row.values[1]), text(row.values[2]), text(row.values[4]), 0};
        if (row.values[3].kind == StoredValue::Integer && row.values[3].integer > 0 && row.values[3].integer <= lastPage_)
            o.rootPage = static_cast<int>(row.values[3].integer);
        if (!o.type.isEmpty() && !o.name.isEmpty())
            objects.push_back(o);
    }
    return objects;
}

bool PageSalvage::schemaComplete() const
{
    const auto it = trees_.find(QStringLiteral("sqlite_master"));
    return it != trees_.end() && it->second.walked && !it->second.broken;
}

void PageSalvage::walk(const QString& name, int root, bool isTable)
{
    const int id = treeId(name);
    Tree& t = tree(name);
    t.isTable = isTable;
    t.walked = true;
    unplaced_.reset();
    if (root < 1 || root > lastPage_) {
        t.broken = t.rootLost = true;
        return;
    }
    named_[static_cast<size_t>(root)] = 1;
    if (!page(root))
        t.rootLost = true;
    std::vector<int> todo{root};
    while (!todo.empty()) {
        const int number = todo.back();
        todo.pop_back();
        // A page out of the file or already part of a tree: what it stood
        // for is unknown.
        if (number < 1 || number > lastPage_ || owner_[static_cast<size_t>(number)] != 0) {
            t.broken = t.leafLost = true;
            continue;
        }
        owner_[static_cast<size_t>(number)] = id;
        const QByteArray* p = page(number);
        if (!p) {
            t.broken = true;
            continue;
        }
        const int h = number == 1 ? 100 : 0;
        const auto kind = static_cast<unsigned char>(p->at(h));
        const bool wanted = isTable ? (kind == kLeafTable || kind == kInnerTable) : (kind == kLeafIndex || kind == kInnerIndex);
        const int cells = get2(*p, h + 3);
        const bool inner = isInner(kind);
        if (!wanted || h + (inner ? 12 : 8) + 2 * cells > usable_) {
            t.broken = t.leafLost = true;
            continue;
        }
        t.pages.push_back(number);
        if (kind == kLeafTable)
            t.leaves.push_back(number);
        std::vector<int> children;
        for (int i = 0; i < cells; ++i) {
            Cell cell;
            if (!cellAt(*p, number, i, cell)) {
                t.broken = t.leafLost = true;
                continue;
            }
            if (inner)
                children.push_back(cell.child);
            if (cell.overflow
                && !followChain(cell.overflow, cell.size - cell.local, (qint64(number) << 16) | i, id, nullptr)) {
                t.broken = true;
                if (kind == kLeafTable)
                    t.unreadable.push_back(cell.rowid);
            }
        }
        if (!inner)
            continue;
        children.push_back(pageNumber(get4(*p, h + 8)));
        // The children of one page are all leaves or all inner pages: an
        // intact one tells what a lost one was.
        int level = 0;  // 1 leaves, 2 inner pages
        for (const int c : children) {
            if (c < 1 || c > lastPage_)
                continue;
            named_[static_cast<size_t>(c)] = 1;
            if (const QByteArray* q = page(c)) {
                const auto k = static_cast<unsigned char>(q->at(c == 1 ? 100 : 0));
                level = isLeaf(k) ? 1 : (isInner(k) && level == 0 ? 2 : level);
            }
        }
        for (const int c : children) {
            if (c >= 1 && c <= lastPage_ && !page(c)) {
                t.innerLost = t.innerLost || level == 2;
                t.leafLost = t.leafLost || level != 2;
            }
            todo.push_back(c);
        }
    }
}

bool PageSalvage::freeRoot(int number, bool isTable)
{
    if (number < 1 || number > lastPage_ || owner_[static_cast<size_t>(number)] != 0)
        return false;
    const int kind = pageKind(number);
    return isTable ? (kind == kLeafTable || kind == kInnerTable) : (kind == kLeafIndex || kind == kInnerIndex);
}

std::vector<StoredRow> PageSalvage::firstLeafRows(int root)
{
    std::vector<StoredRow> rows;
    std::vector<qint64> unreadable;
    int number = root;
    for (int depth = 0; depth < 32; ++depth) {
        const QByteArray* p = page(number);
        if (!p)
            break;
        const auto kind = static_cast<unsigned char>(p->at(number == 1 ? 100 : 0));
        if (kind == kLeafTable) {
            leafRows(number, kOrphan, rows, unreadable);
            break;
        }
        Cell cell;
        if (kind != kInnerTable || !cellAt(*p, number, 0, cell))
            break;
        number = cell.child;
    }
    return rows;
}

bool PageSalvage::sound() const
{
    if (!headerSound_ || freeListBroken_ || pageCount_ < lastPage_ || !schemaComplete())
        return false;
    return std::none_of(trees_.begin(), trees_.end(), [](const auto& t) { return !t.second.walked || t.second.broken; });
}

bool PageSalvage::damaged(const QString& name) const
{
    const auto it = trees_.find(name);
    return it == trees_.end() || !it->second.walked || it->second.broken;
}

void PageSalvage::assignOrphans(const std::map<QString, QByteArray>& candidates)
{
    if (candidates.empty())
        return;
    for (int number = 2; number <= pageCount_; ++number) {
        if (owner_[static_cast<size_t>(number)] != 0 || pageKind(number) != kLeafTable)
            continue;
        std::pair<std::vector<StoredRow>, std::vector<qint64>> parsed;
        leafRows(number, kOrphan, parsed.first, parsed.second);
        // The table whose columns the records fit; one whose width they
        // match exactly before one that gained columns later.
        std::vector<QString> exact, loose;
        for (const auto& [name, affinities] : candidates) {
            bool same = false;
            if (RowsFit(parsed.first, affinities, &same))
                (same ? exact : loose).push_back(name);
        }
        const std::vector<QString>& fitting = exact.empty() ? loose : exact;
        if (fitting.size() != 1) {
            // Two tables could own it: neither may claim to have lost nothing.
            for (const QString& name : fitting)
                tree(name).leafLost = true;
            continue;
        }
        owner_[static_cast<size_t>(number)] = treeId(fitting.front());
        Tree& t = tree(fitting.front());
        t.leaves.push_back(number);
        t.orphans = true;
        orphanRows_[number] = std::move(parsed);
    }
}

SalvagedRows PageSalvage::rows(const QString& table)
{
    SalvagedRows out;
    const auto it = trees_.find(table);
    if (it == trees_.end())
        return out;
    const int id = treeId(table);
    for (const int number : it->second.leaves) {
        if (const auto o = orphanRows_.find(number); o != orphanRows_.end()) {
            std::move(o->second.first.begin(), o->second.first.end(), std::back_inserter(out.rows));
            out.unreadable.insert(out.unreadable.end(), o->second.second.begin(), o->second.second.end());
            orphanRows_.erase(o);
            continue;
        }
        leafRows(number, id, out.rows, out.unreadable);
    }
    out.unreadable.insert(out.unreadable.end(), it->second.unreadable.begin(), it->second.unreadable.end());
    sortRows(out);
    return out;
}

std::optional<std::vector<std::vector<StoredValue>>> PageSalvage::indexEntries(
    const QString& index, const std::function<bool(qint64)>& wanted)
{
    const auto it = trees_.find(index);
    if (it == trees_.end() || !it->second.walked || it->second.broken || it->second.isTable)
        return std::nullopt;
    const int id = treeId(index);
    std::vector<std::vector<StoredValue>> entries;
    std::vector<StoredValue> values;
    for (const int number : it->second.pages) {
        const QByteArray* p = page(number);
        if (!p)
            return std::nullopt;
        // Inner index pages hold entries too.
        const int cells = get2(*p, (number == 1 ? 100 : 0) + 3);
        for (int i = 0; i < cells; ++i) {
            Cell cell;
            QByteArrayView payload;
            if (!cellAt(*p, number, i, cell) || !payloadOf(*p, number, i, cell, id, payload)
                || !parseRecord(payload, values) || values.empty() || values.back().kind != StoredValue::Integer)
                return std::nullopt;
            if (wanted(values.back().integer))
                entries.push_back(values);
        }
    }
    return entries;
}

bool PageSalvage::unplacedDamage()
{
    if (!unplaced_) {
        bool any = false;
        for (int n = 2; n <= lastPage_ && !any; ++n)
            any = owner_[static_cast<size_t>(n)] == 0 && !named_[static_cast<size_t>(n)] && !page(n);
        unplaced_ = any;
    }
    return *unplaced_;
}

bool PageSalvage::lossUncounted(const QString& table)
{
    const auto it = trees_.find(table);
    if (it == trees_.end() || !it->second.walked)
        return true;
    const Tree& t = it->second;
    // A lost root without leaves found elsewhere may have been the table's
    // only leaf.
    if (t.leafLost || (t.rootLost && !t.orphans))
        return true;
    return (t.innerLost || t.rootLost) && unplacedDamage();
}

} // namespace pellory::backuptool
