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
// MAC and padding.
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kMacSize = 20;
constexpr int kReserve = 48;  // IV + MAC, rounded up to the cipher block
constexpr int kKdfIterations = 64000;
constexpr int kMacKdfIterations = 2;
constexpr unsigned char kMacSaltMask = 0x3a;

constexpr char kLeafTable = 0x0D;
constexpr char kInnerTable = 0x05;
constexpr char kLeafIndex = 0x0A;
constexpr char kInnerIndex = 0x02;

const QString kFreeList = QStringLiteral("\x01");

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

// A varint at `at`; false when it runs past `end`.
bool varint(const QByteArray& p, int& at, int end, qint64& value)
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
bool parseRecord(const QByteArray& payload, std::vector<StoredValue>& values)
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
            v.bytes = payload.mid(body, static_cast<int>(n));
            body += static_cast<int>(n);
        }
        values.push_back(std::move(v));
    }
    return body == end;
}

// Whether a value can sit in a column of the affinity: a text column turns
// numbers into text, so a number there means another table's row.
bool fits(const StoredValue& v, char affinity)
{
    if (affinity == 'T')
        return v.kind == StoredValue::Null || v.kind == StoredValue::Text || v.kind == StoredValue::Blob;
    if (affinity == 'I' || affinity == 'R' || affinity == 'N')
        return v.kind != StoredValue::Blob;
    return true;
}

} // namespace

bool PageSalvage::open(const QString& path, const QByteArray& passphrase)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    file_ = f.readAll();
    if (file_.size() < 512)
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
    // The page size sits in the encrypted header: try the sizes the engine
    // allows until the first page's MAC holds.
    for (int size = 1024; size <= 65536; size *= 2) {
        if (file_.size() < size)
            break;
        pageSize_ = size;
        pageCount_ = static_cast<int>(file_.size() / size);
        pages_.assign(pageCount_ + 1, Page{});
        const QByteArray* first = page(1);
        if (first && (get2(*first, 16) == size || (size == 65536 && get2(*first, 16) == 1))) {
            usable_ = size - static_cast<unsigned char>(first->at(20));
            owner_.assign(pageCount_ + 1, QString());
            return true;
        }
    }
    pageSize_ = 0;
    pageCount_ = 0;
    pages_.clear();
    return false;
}

const QByteArray* PageSalvage::page(int number)
{
    if (number < 1 || number > pageCount_)
        return nullptr;
    Page& pg = pages_[number];
    if (pg.checked)
        return pg.ok ? &pg.plain : nullptr;
    pg.checked = true;
    const int offset = number == 1 ? kSaltSize : 0;
    const auto* in = reinterpret_cast<const unsigned char*>(file_.constData()) + qint64(number - 1) * pageSize_ + offset;
    const int size = pageSize_ - offset - kReserve;
    const unsigned char* iv = in + size;

    // The MAC covers the encrypted content, the IV and the page number.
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

    pg.plain = QByteArray(pageSize_, '\0');
    auto* out = reinterpret_cast<unsigned char*>(pg.plain.data()) + offset;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                              reinterpret_cast<const unsigned char*>(key_.constData()), iv)
        && EVP_CIPHER_CTX_set_padding(ctx, 0) && EVP_DecryptUpdate(ctx, out, &written, in, size)
        && EVP_DecryptFinal_ex(ctx, out + written, &tail);
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        pg.plain.clear();
        return nullptr;
    }
    if (number == 1)
        std::memcpy(pg.plain.data(), "SQLite format 3", 16);
    pg.ok = true;
    return &pg.plain;
}

int PageSalvage::pageKind(int number)
{
    const QByteArray* p = page(number);
    return p ? static_cast<unsigned char>(p->at(number == 1 ? 100 : 0)) : 0;
}

int PageSalvage::badPages() const
{
    int n = 0;
    for (int i = 1; i <= pageCount_; ++i)
        if (pages_[i].checked && !pages_[i].ok)
            ++n;
    return n;
}

bool PageSalvage::readPayload(const QByteArray& p, int at, qint64 size, QByteArray& payload)
{
    const int u = usable_;
    const qint64 maxLocal = u - 35;
    const qint64 minLocal = ((u - 12) * 32 / 255) - 23;
    qint64 local = size;
    if (size > maxLocal) {
        const qint64 k = minLocal + ((size - minLocal) % (u - 4));
        local = k <= maxLocal ? k : minLocal;
    }
    if (size < 0 || at + local > u)
        return false;
    payload = p.mid(at, static_cast<int>(local));
    if (local == size)
        return true;
    if (at + local + 4 > u)
        return false;
    int next = static_cast<int>(get4(p, static_cast<int>(at + local)));
    int hops = 0;
    while (payload.size() < size) {
        const QByteArray* over = page(next);
        if (!over || ++hops > pageCount_)
            return false;
        const qint64 want = std::min<qint64>(size - payload.size(), u - 4);
        payload.append(over->mid(4, static_cast<int>(want)));
        next = static_cast<int>(get4(*over, 0));
    }
    return true;
}

// The rows of one table leaf page; false when the page is no table leaf or
// its cell list is malformed. A row whose payload cannot be read is left
// out. `width` is the number of values in its first record.
bool PageSalvage::leafRows(int number, std::vector<StoredRow>& out, bool keepRows, int* width,
                           std::vector<qint64>* unreadable)
{
    const QByteArray* p = page(number);
    if (!p)
        return false;
    const int h = number == 1 ? 100 : 0;
    if (p->at(h) != kLeafTable)
        return false;
    const int cells = get2(*p, h + 3);
    if (h + 8 + 2 * cells > usable_)
        return false;
    std::vector<StoredRow> rows;
    for (int i = 0; i < cells; ++i) {
        int at = get2(*p, h + 8 + 2 * i);
        qint64 size = 0, rowid = 0;
        QByteArray payload;
        StoredRow row;
        if (at < h + 8 || at >= usable_ || !varint(*p, at, usable_, size) || !varint(*p, at, usable_, rowid))
            return false;
        // A row whose overflow pages are damaged is lost alone.
        if (!readPayload(*p, at, size, payload) || !parseRecord(payload, row.values)) {
            if (unreadable)
                unreadable->push_back(rowid);
            continue;
        }
        row.rowid = rowid;
        if (width && rows.empty())
            *width = static_cast<int>(row.values.size());
        if (keepRows)
            rows.push_back(std::move(row));
    }
    if (width && cells == 0)
        *width = 0;
    out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return true;
}

bool PageSalvage::markOverflow(int first, const QString& owner)
{
    int next = first;
    int hops = 0;
    while (next != 0) {
        if (next < 1 || next > pageCount_ || ++hops > pageCount_ || !owner_[next].isEmpty())
            return false;
        owner_[next] = owner;
        const QByteArray* over = page(next);
        if (!over)
            return false;
        next = static_cast<int>(get4(*over, 0));
    }
    return true;
}

void PageSalvage::walkTree(int root, const QString& owner, bool isTable)
{
    bool broken = false;
    std::vector<int> todo{root};
    while (!todo.empty()) {
        const int number = todo.back();
        todo.pop_back();
        if (number < 1 || number > pageCount_ || (!owner_[number].isEmpty() && number != 1)) {
            broken = true;
            continue;
        }
        owner_[number] = owner;
        const QByteArray* p = page(number);
        if (!p) {
            broken = true;
            continue;
        }
        const int h = number == 1 ? 100 : 0;
        const char type = p->at(h);
        const bool inner = type == kInnerTable || type == kInnerIndex;
        const bool wanted = isTable ? (type == kLeafTable || type == kInnerTable) : (type == kLeafIndex || type == kInnerIndex);
        const int cells = get2(*p, h + 3);
        const int pointers = h + (inner ? 12 : 8);
        if (!wanted || pointers + 2 * cells > usable_) {
            broken = true;
            continue;
        }
        if (type == kLeafTable)
            leaves_[owner].push_back(number);
        if (inner)
            todo.push_back(static_cast<int>(get4(*p, h + 8)));
        for (int i = 0; i < cells; ++i) {
            int at = get2(*p, pointers + 2 * i);
            if (at < pointers || at >= usable_) {
                broken = true;
                continue;
            }
            if (inner) {
                todo.push_back(static_cast<int>(get4(*p, at)));
                at += 4;
            }
            if (type == kInnerTable)
                continue;  // an inner table cell holds a key, never a payload
            qint64 size = 0, rowid = 0;
            if (!varint(*p, at, usable_, size) || (type == kLeafTable && !varint(*p, at, usable_, rowid))) {
                broken = true;
                continue;
            }
            // Overflow pages belong to the tree too.
            const int u = usable_;
            const qint64 maxLocal = type == kLeafTable ? u - 35 : ((u - 12) * 64 / 255) - 23;
            const qint64 minLocal = ((u - 12) * 32 / 255) - 23;
            if (size > maxLocal) {
                const qint64 k = minLocal + ((size - minLocal) % (u - 4));
                const qint64 local = k <= maxLocal ? k : minLocal;
                if (at + local + 4 > u || !markOverflow(static_cast<int>(get4(*p, static_cast<int>(at + local))), owner))
                    broken = true;
            }
        }
    }
    if (broken && isTable)
        damagedTables_.insert(owner);
}

void PageSalvage::walk(const std::vector<SalvageTree>& trees)
{
    if (!pageCount_)
        return;
    // The free list's pages hold rows deleted long ago: never salvage them.
    if (const QByteArray* first = page(1)) {
        int trunk = static_cast<int>(get4(*first, 32));
        int hops = 0;
        while (trunk > 0 && trunk <= pageCount_ && ++hops <= pageCount_ && owner_[trunk].isEmpty()) {
            owner_[trunk] = kFreeList;
            const QByteArray* t = page(trunk);
            if (!t)
                break;
            const int count = static_cast<int>(get4(*t, 4));
            for (int i = 0; i < count && 8 + 4 * i + 4 <= usable_; ++i) {
                const int leaf = static_cast<int>(get4(*t, 8 + 4 * i));
                if (leaf > 0 && leaf <= pageCount_)
                    owner_[leaf] = kFreeList;
            }
            trunk = static_cast<int>(get4(*t, 0));
        }
    }
    walkTree(1, QStringLiteral("sqlite_master"), true);
    for (const SalvageTree& tree : trees) {
        if (tree.isTable)
            tables_[tree.name] = tree;
        if (tree.rootPage > 1)
            walkTree(tree.rootPage, tree.name, tree.isTable);
    }
}

void PageSalvage::assignOrphans()
{
    orphansAssigned_ = true;
    if (damagedTables_.empty())
        return;
    for (int number = 2; number <= pageCount_; ++number) {
        if (!owner_[number].isEmpty())
            continue;
        const QByteArray* p = page(number);
        if (!p || p->at(0) != kLeafTable)
            continue;
        std::vector<StoredRow> rows;
        int width = 0;
        if (!leafRows(number, rows, true, &width) || rows.empty())
            continue;
        // The damaged table whose columns the page's records fit: the same
        // number of values (fewer when columns were added later) and values
        // its text columns can hold. A page two tables could own is left.
        QString owner;
        int candidates = 0;
        for (const QString& name : damagedTables_) {
            const auto it = tables_.find(name);
            if (it == tables_.end())
                continue;
            const QByteArray& aff = it->second.affinities;
            const bool fitsAll = std::all_of(rows.begin(), rows.end(), [&](const StoredRow& r) {
                if (r.values.empty() || r.values.size() > static_cast<size_t>(aff.size()))
                    return false;
                for (size_t i = 0; i < r.values.size(); ++i)
                    if (!fits(r.values[i], aff.at(static_cast<int>(i))))
                        return false;
                return true;
            });
            if (fitsAll) {
                owner = name;
                ++candidates;
            }
        }
        if (candidates == 1) {
            owner_[number] = owner;
            leaves_[owner].push_back(number);
        }
    }
}

std::vector<StoredRow> PageSalvage::rows(const QString& table)
{
    if (!orphansAssigned_)
        assignOrphans();
    std::vector<StoredRow> out;
    for (const int number : leaves_[table])
        leafRows(number, out, true, nullptr);
    std::stable_sort(out.begin(), out.end(), [](const StoredRow& a, const StoredRow& b) { return a.rowid < b.rowid; });
    out.erase(std::unique(out.begin(), out.end(), [](const StoredRow& a, const StoredRow& b) { return a.rowid == b.rowid; }),
              out.end());
    return out;
}

std::vector<qint64> PageSalvage::unreadableRows(const QString& table)
{
    if (!orphansAssigned_)
        assignOrphans();
    std::vector<StoredRow> readable;
    std::vector<qint64> bad;
    for (const int number : leaves_[table])
        leafRows(number, readable, true, nullptr, &bad);
    std::set<qint64> whole;
    for (const StoredRow& row : readable)
        whole.insert(row.rowid);
    std::sort(bad.begin(), bad.end());
    bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
    bad.erase(std::remove_if(bad.begin(), bad.end(), [&](qint64 rowid) { return whole.count(rowid) > 0; }), bad.end());
    return bad;
}

} // namespace pellory::backuptool
