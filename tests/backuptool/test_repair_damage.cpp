// The repair on every kind of damage a file meets: each case damages a
// keyed file of the real schema (records over many pages, long notes that
// run into overflow pages, users beside the administrator), repairs it and
// checks the box's headline, the count of rows lost per table, every kept
// row against the original (by rowid and every column, type and bytes) and
// that the original is kept or left untouched.
//
// Pages are read and written here with the key, independently of the
// repair's own reader: hostile pages pass their MAC and only their
// structure lies.
#include "backuptool/DbRepair.h"
#include "backuptool/KeyedFile.h"
#include "backuptool_fixture.h"
#include "core/ModMain.h"
#include "platform/DbCause.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <map>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellory;
using namespace pellory::backuptool;
using namespace pellory::test;

namespace {

const QDateTime kWhen(QDate(2026, 5, 6), QTime(7, 8, 9));
const QString kDamagedName = QStringLiteral("Money.DLL.damaged-20260506070809");

// The pages of a keyed file, decrypted and written back with the key: the
// cipher's layout (salt in place of the header's first 16 bytes; per page
// the content, a 16-byte IV, a 20-byte HMAC-SHA1 over content, IV and page
// number, padding to 48 bytes).
class KeyedPages {
public:
    KeyedPages(const QString& path, int pageSize) : path_(path), size_(pageSize)
    {
        bytes_ = readAll(path);
        const QByteArray pass(schema::kDbPassword);
        const auto* salt = reinterpret_cast<const unsigned char*>(bytes_.constData());
        PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), static_cast<int>(pass.size()), salt, 16, 64000, 32, key_);
        unsigned char macSalt[16];
        for (int i = 0; i < 16; ++i)
            macSalt[i] = salt[i] ^ 0x3a;
        PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(key_), 32, macSalt, 16, 2, 32, macKey_);
    }

    int count() const { return static_cast<int>(bytes_.size() / size_); }

    QByteArray plain(int number) const
    {
        const int offset = number == 1 ? 16 : 0;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes_.constData()) + qint64(number - 1) * size_ + offset;
        const int length = size_ - offset - 48;
        QByteArray out(size_, '\0');
        crypt(false, in, length, in + length, reinterpret_cast<unsigned char*>(out.data()) + offset);
        return out;
    }

    // Writes the page encrypted with a fresh IV and a valid MAC.
    void write(int number, const QByteArray& plain)
    {
        const int offset = number == 1 ? 16 : 0;
        const int length = size_ - offset - 48;
        auto* page = reinterpret_cast<unsigned char*>(bytes_.data()) + qint64(number - 1) * size_;
        unsigned char* out = page + offset;
        unsigned char* iv = out + length;
        RAND_bytes(iv, 16);
        crypt(true, reinterpret_cast<const unsigned char*>(plain.constData()) + offset, length, iv, out);
        QByteArray signedPart(reinterpret_cast<const char*>(out), length + 16);
        const char pgno[4] = {char(number & 0xff), char((number >> 8) & 0xff), char((number >> 16) & 0xff), 0};
        signedPart.append(pgno, 4);
        unsigned int macLength = 0;
        HMAC(EVP_sha1(), macKey_, 32, reinterpret_cast<const unsigned char*>(signedPart.constData()),
             static_cast<size_t>(signedPart.size()), iv + 16, &macLength);
    }

    void save() const { writeAll(path_, bytes_); }

private:
    static void crypt(bool encrypt, const unsigned char* in, int length, const unsigned char* iv, unsigned char* out,
                      const unsigned char* key)
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0, tail = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out, &n, in, length);
        EVP_CipherFinal_ex(ctx, out + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
    }
    void crypt(bool encrypt, const unsigned char* in, int length, const unsigned char* iv, unsigned char* out) const
    {
        crypt(encrypt, in, length, iv, out, key_);
    }

    QString path_;
    int size_;
    QByteArray bytes_;
    unsigned char key_[32] = {};
    unsigned char macKey_[32] = {};
};

int get2(const QByteArray& p, int at)
{
    return (static_cast<unsigned char>(p[at]) << 8) | static_cast<unsigned char>(p[at + 1]);
}

int get4(const QByteArray& p, int at)
{
    return (get2(p, at) << 16) | get2(p, at + 2);
}

void put2(QByteArray& p, int at, int v)
{
    p[at] = char((v >> 8) & 0xff);
    p[at + 1] = char(v & 0xff);
}

void put4(QByteArray& p, int at, int v)
{
    put2(p, at, (v >> 16) & 0xffff);
    put2(p, at + 2, v & 0xffff);
}

// The child pages an inner b-tree page names (cells' left children, then
// the right-most one).
std::vector<int> children(const QByteArray& p, int number)
{
    const int h = number == 1 ? 100 : 0;
    std::vector<int> out;
    for (int i = 0; i < get2(p, h + 3); ++i)
        out.push_back(get4(p, get2(p, h + 12 + 2 * i)));
    out.push_back(get4(p, h + 8));
    return out;
}

// Every table's rows by rowid, each column as its type and its exact bytes.
using Rows = std::map<qint64, QByteArray>;
std::map<QString, Rows> dump(const QString& path)
{
    std::map<QString, Rows> out;
    KeyedFile file;
    if (!file.open(path, KeyedFile::Mode::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << file.errorText().toStdString();
        return out;
    }
    const auto tables = file.column(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%'"));
    for (const QString& table : tables.value_or(QStringList())) {
        Statement s;
        EXPECT_TRUE(s.prepare(file.handle(), QStringLiteral("select rowid, * from \"%1\"").arg(table)));
        Rows& rows = out[table];
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 1; c < sqlite3_column_count(s.get()); ++c) {
                const int type = sqlite3_column_type(s.get(), c);
                row += char('0' + type);
                if (type == SQLITE_FLOAT) {
                    const double d = sqlite3_column_double(s.get(), c);
                    row += QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
                } else if (type == SQLITE_INTEGER) {
                    row += QByteArray::number(sqlite3_column_int64(s.get(), c));
                } else if (type != SQLITE_NULL) {
                    row += QByteArray(static_cast<const char*>(sqlite3_column_blob(s.get(), c)), sqlite3_column_bytes(s.get(), c));
                }
                row += '\x1f';
            }
            rows[sqlite3_column_int64(s.get(), 0)] = row;
        }
    }
    return out;
}

struct Damage;

class DamageTest : public BackupToolTest {
protected:
    void SetUp() override
    {
        BackupToolTest::SetUp();
        deliveredPages = fill(600).first - 1;
        {
            Transaction tx(db());
            db().ExecuteNonQuery(QStringLiteral("insert into IUser (USERID,USERNAME,PSWORD,GROUPID) values "
                                                "('ZHANG','张三','7','0002'), ('LI','李四','8','0002')"));
            for (int i = 1; i <= 20; ++i)
                db().ExecuteNonQuery(QStringLiteral("insert into PMEMO (PlanDate,PRemark,PIsOK,PisAlarm) values "
                                                    "('2026-05-06',?,'N','Y')"),
                                     {QStringLiteral("备忘 %1").arg(i)});
            // Long notes, written last: they run into overflow pages, and
            // the file's last page is the end of the last one.
            for (int sno = 1; sno <= 200; ++sno)
                db().ExecuteNonQuery(QStringLiteral("insert into PNote (NoteDate,Remark) values ('2026-05-06',?)"),
                                     {QString::number(sno) + QString(1200, QChar(char16_t(u'a' + sno % 26)))});
            tx.commit();
        }
        size = pageSize();
        for (const QString& name : {QStringLiteral("Tbl_InExData"), QStringLiteral("PNote"), QStringLiteral("IUser"),
                                    QStringLiteral("Para"), QStringLiteral("ix_inex_user_date")})
            roots[name] = rootPage(name);
        DbConnection.Close();
        path = env->dbPath();
        original = dump(path);
        KeyedFile file;
        ASSERT_TRUE(file.open(path, KeyedFile::Mode::ReadOnly));
        objects = file.column(QStringLiteral("select group_concat(name) from (select name from sqlite_master "
                                             "where type in ('index','view') order by name)"))->value(0);
    }

public:
    QStringList filesBeside() { return QDir(env->systemDir()).entryList(QDir::Files, QDir::Name); }

    // Changes bytes in the middle of the page: it fails its MAC.
    void flip(int page) { damageFilePage(path, page, size); }

    int size = 0;
    QString path;
    std::map<QString, int> roots;
    std::map<QString, Rows> original;
    QString objects;  // the indexes and views, by name
    int deliveredPages = 0;  // the pages of the file as delivered
};

struct Damage {
    const char* name;
    std::function<void(DamageTest&)> apply;
    RepairResult::Kind kind;
    const char* headline;
    // Rows lost per table (-1: the box says it cannot tell); every other
    // table loses none. Empty for a refused file.
    std::map<QString, qint64> lost;
};

// The file's last page: the end of the last note, an overflow page.
int lastPage(DamageTest& t)
{
    const int last = static_cast<int>(QFileInfo(t.path).size() / t.size);
    const char kind = KeyedPages(t.path, t.size).plain(last)[0];
    EXPECT_TRUE(kind != 0x0D && kind != 0x05) << "the last page is no overflow page";
    return last;
}

void zeroPage(DamageTest& t, int page)
{
    QByteArray bytes = readAll(t.path);
    std::memset(bytes.data() + qint64(page - 1) * t.size, 0, static_cast<size_t>(t.size));
    writeAll(t.path, bytes);
}

void cut(DamageTest& t, int pages)
{
    QFile f(t.path);
    ASSERT_TRUE(f.resize(f.size() - qint64(pages) * t.size));
}

// A leaf below the records' root (the records' tree has two levels here).
int recordLeaf(DamageTest& t, KeyedPages& pages)
{
    const QByteArray root = pages.plain(t.roots["Tbl_InExData"]);
    EXPECT_EQ(root[0], 0x05);
    const int leaf = children(root, t.roots["Tbl_InExData"])[3];
    EXPECT_EQ(pages.plain(leaf)[0], 0x0D);
    return leaf;
}

// The leaves of the notes; the first of them becomes a page whose first
// four bytes name itself, the overflow page every hostile cell loops on.
void hostileLeaves(DamageTest& t)
{
    KeyedPages pages(t.path, t.size);
    const std::vector<int> leaves = children(pages.plain(t.roots["PNote"]), t.roots["PNote"]);
    ASSERT_GT(leaves.size(), 20u);
    const int loop = leaves.front();
    QByteArray looping(t.size, '\0');
    put4(looping, 0, loop);
    pages.write(loop, looping);
    const int usable = t.size - 48;
    // A payload far longer than one page and shorter than the file.
    const qint64 payload = qint64(pages.count() / 2) * (usable - 4);
    const qint64 minLocal = (qint64(usable - 12) * 32 / 255) - 23;
    const qint64 maxLocal = usable - 35;
    qint64 local = minLocal + (payload - minLocal) % (usable - 4);
    if (local > maxLocal)
        local = minLocal;
    for (size_t i = 1; i < leaves.size(); ++i) {
        QByteArray leaf(t.size, '\0');
        leaf[0] = 0x0D;
        const int cellSize = 4 + 3 + static_cast<int>(local) + 4;  // sizes, rowid, local part, overflow
        const int cells = std::min(40, (usable - 8) / (cellSize + 2));
        int at = usable;
        for (int c = 0; c < cells; ++c) {
            at -= cellSize;
            put2(leaf, 8 + 2 * c, at);
            // The payload size as a four-byte varint, the rowid as three.
            const quint32 v = static_cast<quint32>(payload);
            leaf[at] = char(0x80 | ((v >> 21) & 0x7f));
            leaf[at + 1] = char(0x80 | ((v >> 14) & 0x7f));
            leaf[at + 2] = char(0x80 | ((v >> 7) & 0x7f));
            leaf[at + 3] = char(v & 0x7f);
            const int rowid = 100000 + static_cast<int>(i) * 64 + c;
            leaf[at + 4] = char(0x80 | ((rowid >> 14) & 0x7f));
            leaf[at + 5] = char(0x80 | ((rowid >> 7) & 0x7f));
            leaf[at + 6] = char(rowid & 0x7f);
            put4(leaf, at + 7 + static_cast<int>(local), loop);
        }
        put2(leaf, 3, cells);
        put2(leaf, 5, at);
        pages.write(leaves[i], leaf);
    }
    pages.save();
    // And the notes' root: the hostile leaves are then read as orphans too.
    t.flip(t.roots["PNote"]);
}

const Damage kDamages[] = {
    {"ZeroedLastOverflowPage", [](DamageTest& t) { zeroPage(t, lastPage(t)); },
     RepairResult::Repaired, "修复完成，但有数据无法读取而丢失：\nPNote：丢失 1 行，保留 199 行", {{"PNote", 1}}},
    {"CutAtAPageBoundary", [](DamageTest& t) { lastPage(t); cut(t, 1); }, RepairResult::Repaired,
     "修复完成，但有数据无法读取而丢失：\nPNote：丢失 1 行，保留 199 行", {{"PNote", 1}}},
    {"CutIntoTheNotes", [](DamageTest& t) { cut(t, 60); }, RepairResult::Repaired,
     "修复完成，但有数据无法读取而丢失：\nPNote：部分数据无法读取（丢失行数不明）", {{"PNote", -1}}},
    {"FirstPagePastTheSalt",
     [](DamageTest& t) {
         QByteArray bytes = readAll(t.path);
         bytes[512] = static_cast<char>(~bytes[512]);
         writeAll(t.path, bytes);
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"SchemaLeaf",
     [](DamageTest& t) {
         KeyedPages pages(t.path, t.size);
         const QByteArray first = pages.plain(1);
         ASSERT_EQ(first[100], 0x05) << "the schema fits one page";
         t.flip(children(first, 1).back());
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"SchemaOverflowPage",
     [](DamageTest& t) {
         // The views' long statements run on into overflow pages; the
         // delivered file holds no other long value.
         KeyedPages pages(t.path, t.size);
         int page = 0;
         for (int p = 2; p <= t.deliveredPages && !page; ++p)
             if (pages.plain(p)[0] == 0)
                 page = p;
         ASSERT_GT(page, 0);
         t.flip(page);
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"UserPage", [](DamageTest& t) { t.flip(t.roots["IUser"]); }, RepairResult::Repaired,
     "修复完成，但有数据无法读取而丢失：\nIUser：丢失 3 行，保留 0 行", {{"IUser", 3}}},
    {"NoteRoot", [](DamageTest& t) { t.flip(t.roots["PNote"]); }, RepairResult::Repaired, "修复成功！", {}},
    // Two damaged tables of six columns: the notes' leaves are the notes'
    // (a user's id is never NULL).
    {"NoteRootAndUserPage",
     [](DamageTest& t) {
         t.flip(t.roots["PNote"]);
         t.flip(t.roots["IUser"]);
     },
     RepairResult::Repaired, "修复完成，但有数据无法读取而丢失：\nIUser：丢失 3 行，保留 0 行\n\n", {{"IUser", 3}}},
    {"RecordLeafAndTheNarrowestIndex",
     [](DamageTest& t) {
         KeyedPages pages(t.path, t.size);
         const int leaf = recordLeaf(t, pages);
         t.flip(leaf);
         t.flip(t.roots["ix_inex_user_date"]);
     },
     RepairResult::Repaired, "修复完成，但有数据无法读取而丢失：\nTbl_InExData：丢失 ", {{"Tbl_InExData", 0}}},
    // The records' root is their inner page: every leaf is still read, and
    // an index the engine would not have used counts them.
    {"RecordRootAndTheNarrowestIndex",
     [](DamageTest& t) {
         t.flip(t.roots["Tbl_InExData"]);
         t.flip(t.roots["ix_inex_user_date"]);
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"ParaPage", [](DamageTest& t) { t.flip(t.roots["Para"]); }, RepairResult::Unusable, "修复失败！\nPara 表", {}},
    {"EmptyFile", [](DamageTest& t) { writeAll(t.path, QByteArray()); }, RepairResult::Refused,
     "数据库文件是空的（0 字节），不是本系统的数据库: ", {}},
    {"HostileFirstPageIsItsOwnChild",
     [](DamageTest& t) {
         KeyedPages pages(t.path, t.size);
         QByteArray first = pages.plain(1);
         first[100] = 0x05;
         put2(first, 103, 0);
         put4(first, 108, 1);
         pages.write(1, first);
         pages.save();
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"HostileReservedSpace",
     [](DamageTest& t) {
         KeyedPages pages(t.path, t.size);
         QByteArray first = pages.plain(1);
         first[20] = 0;
         pages.write(1, first);
         pages.save();
     },
     RepairResult::Repaired, "修复成功！", {}},
    {"HostileOverflowLoops", hostileLeaves, RepairResult::Repaired, "修复完成，但有数据无法读取而丢失：", {{"PNote", -2}}},
};

class DamageCase : public DamageTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamageCase, KeepsWhatThePagesHoldAndSaysWhatWasLost)
{
    const Damage& damage = GetParam();
    // The one leaf of records lost: its rows are the loss the box must count.
    qint64 leafRows = 0;
    if (QLatin1String(damage.name) == QLatin1String("RecordLeafAndTheNarrowestIndex")) {
        KeyedPages pages(path, size);
        leafRows = get2(pages.plain(recordLeaf(*this, pages)), 3);
        ASSERT_GT(leafRows, 0);
    }
    damage.apply(*this);
    const QByteArray damaged = readAll(path);

    const RepairResult r = RepairDb(path, kWhen);
    ASSERT_EQ(r.kind, damage.kind) << RepairMessage(r).toStdString();
    const QString text = RepairMessage(r);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(damage.headline))) << text.toStdString();

    if (r.kind != RepairResult::Repaired) {
        EXPECT_EQ(readAll(path), damaged);
        EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")});
        return;
    }
    // The damaged original is kept byte for byte.
    EXPECT_EQ(readAll(env->systemDir() + u'/' + kDamagedName), damaged);
    EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("Money.DLL"), kDamagedName}));
    EXPECT_TRUE(text.contains(kDamagedName));

    const std::map<QString, Rows> now = dump(path);
    ASSERT_EQ(now.size(), original.size());
    for (const TableRows& t : r.tables) {
        SCOPED_TRACE(t.table.toStdString());
        const Rows& before = original.at(t.table);
        const Rows& after = now.at(t.table);
        ASSERT_EQ(static_cast<qint64>(after.size()), t.kept + t.putBack);
        // No kept row is altered; the rows missing are the rows counted lost.
        qint64 missing = 0;
        for (const auto& [rowid, row] : before) {
            const auto it = after.find(rowid);
            if (it == after.end())
                ++missing;
            else
                EXPECT_EQ(it->second, row) << "rowid " << rowid;
        }
        for (const auto& [rowid, row] : after)
            EXPECT_TRUE(before.count(rowid)) << "a row that was not there: " << rowid;
        const auto expected = damage.lost.find(t.table);
        qint64 lost = expected == damage.lost.end() ? 0 : expected->second;
        if (t.table == QLatin1String("Tbl_InExData") && leafRows)
            lost = leafRows;
        if (t.table == QLatin1String("IUser") && lost > 0)
            missing = lost;  // ADMIN comes back as delivered, under a new rowid or its own
        if (lost == -2) {
            // Pages that pass their MAC yet lie: rows cannot all be counted.
            EXPECT_NE(t.lost, 0);
            continue;
        }
        EXPECT_EQ(t.lost, lost);
        if (lost >= 0)
            EXPECT_EQ(missing, lost);
        else
            EXPECT_GT(missing, 0);
    }
    KeyedFile check;
    ASSERT_TRUE(check.open(path, KeyedFile::Mode::ReadOnly));
    EXPECT_TRUE(check.integrityOk());
    // The views and every index are there again.
    EXPECT_EQ(check.column(QStringLiteral("select group_concat(name) from (select name from sqlite_master "
                                          "where type in ('index','view') order by name)"))->value(0),
              objects);
}

std::string caseName(const ::testing::TestParamInfo<Damage>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Repair, DamageCase, ::testing::ValuesIn(kDamages), caseName);

// The users whose sign-in rows were lost are named, so that an
// administrator can add them again under the same id; the administrator
// and the groups come back as delivered.
TEST_F(DamageTest, LostUsersAreNamedAndTheAdministratorComesBack)
{
    flip(roots["IUser"]);
    const RepairResult r = RepairDb(path, kWhen);
    ASSERT_EQ(r.kind, RepairResult::Repaired) << RepairMessage(r).toStdString();
    EXPECT_EQ(r.lostSignIns, (QStringList{QStringLiteral("ADMIN"), QStringLiteral("LI"), QStringLiteral("ZHANG")}));
    EXPECT_EQ(r.putBack, QStringList{QStringLiteral("用户 ADMIN（初始密码）")});
    EXPECT_TRUE(RepairMessage(r).contains(QStringLiteral("以下用户的登录信息已丢失，请系统管理员以相同的用户名重新添加"
                                                         "（他们的账户、记录和笔记仍归他们所有）：ADMIN、LI、ZHANG")))
        << RepairMessage(r).toStdString();
    KeyedFile file;
    ASSERT_TRUE(file.open(path, KeyedFile::Mode::ReadOnly));
    EXPECT_EQ(file.column(QStringLiteral("select USERID || '/' || GROUPID || '/' || PSWORD || '/' || Sys from IUser")),
              QStringList{QStringLiteral("ADMIN/0001/6:9/0")});
    EXPECT_EQ(file.column(QStringLiteral("select count(*) from IGroup"))->value(0), QStringLiteral("2"));
}

// Pages written with the key whose structure is scrambled at random (the
// b-tree header, the cell pointers, bytes anywhere): the repair always
// ends, reads nothing outside a page (the sanitizer build checks that) and
// never replaces the file without keeping the original.
TEST_F(DamageTest, ScrambledPagesWithValidMacsNeverHangOrOverrun)
{
    const QByteArray intact = readAll(path);
    std::mt19937 random(29);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        for (const QString& f : filesBeside())
            QFile::remove(env->systemDir() + u'/' + f);
        writeAll(path, intact);
        KeyedPages pages(path, size);
        for (int n = 0; n < 6; ++n) {
            const int number = 1 + static_cast<int>(random() % static_cast<unsigned>(pages.count()));
            QByteArray plain = pages.plain(number);
            const int h = number == 1 ? 100 : 0;
            const int usable = size - 48;
            switch (random() % 3) {
            case 0:  // the b-tree header: kind, cell count, right-most child
                for (int i = 0; i < 12; ++i)
                    plain[h + i] = static_cast<char>(random());
                break;
            case 1:  // the cell pointers
                for (int i = 0; i < 16; ++i)
                    plain[h + 8 + i] = static_cast<char>(random());
                break;
            default:  // bytes anywhere in the content
                for (int i = 0; i < 32; ++i)
                    plain[h + static_cast<int>(random() % static_cast<unsigned>(usable - h))] = static_cast<char>(random());
            }
            pages.write(number, plain);
        }
        pages.save();
        const QByteArray damaged = readAll(path);
        const RepairResult r = RepairDb(path, kWhen);
        if (r.kind == RepairResult::Repaired)
            EXPECT_EQ(readAll(env->systemDir() + u'/' + kDamagedName), damaged);
        else
            EXPECT_EQ(readAll(path), damaged) << RepairMessage(r).toStdString();
    }
}

// Runs what as the user "nobody" when the tests run as root (root reads
// every file), in a child process; returns what it returns, or "" when the
// child could not become that user.
QByteArray asNormalUser(const QString& root, const QString& folder, const std::function<QByteArray()>& what)
{
    if (geteuid() != 0)
        return what();
    // The folders on the way may be passed, the system folder written (the
    // programs' locks lie there).
    for (QString dir = folder; dir.startsWith(root); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), dir == folder ? 0777 : 0755);
    int ends[2];
    if (pipe(ends) != 0)
        return QByteArray();
    const pid_t child = fork();
    if (child < 0)
        return QByteArray();
    if (child == 0) {
        close(ends[0]);
        const QByteArray out = setgid(65534) == 0 && setuid(65534) == 0 ? what() : QByteArray();
        (void)!write(ends[1], out.constData(), static_cast<size_t>(out.size()));
        _exit(0);
    }
    close(ends[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<int>(n));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return got;
}

// A file the user may not read is no damaged file: the repair and
// start-up name the missing permission, and nothing is written.
TEST_F(DamageTest, AnUnreadableFileNamesThePermission)
{
    const QString sentence = dbCauseSentence(DbCause::NoPermission);
    const QByteArray before = readAll(path);
    for (const QString& lock : QDir(env->systemDir()).entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden))
        QFile::remove(env->systemDir() + u'/' + lock);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const QByteArray got = asNormalUser(env->root(), env->systemDir(), [&] {
        const RepairResult r = RepairDb(path, kWhen);
        QByteArray out = QByteArray::number(int(r.kind)) + '\n' + RepairMessage(r).toUtf8() + '\0';
        boxes.boxes.clear();
        ModMain::Main({.showSplash = false});
        return out + boxes.lastText().toUtf8();
    });
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qsizetype eol = got.indexOf('\n'), end = got.indexOf('\0');
    ASSERT_GT(eol, 0) << "the child could not become another user";
    EXPECT_EQ(got.left(eol).toInt(), RepairResult::Refused);
    const QString repair = QString::fromUtf8(got.mid(eol + 1, end - eol - 1));
    EXPECT_TRUE(repair.startsWith(sentence)) << repair.toStdString();
    EXPECT_FALSE(repair.contains(QStringLiteral("损坏"))) << repair.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("Money.DLL")});
    // Start-up makes its single-instance lock once per process, as the
    // program does: after another test's start-up it lies in that test's
    // folder. ctest runs every test in a process of its own.
    const QString startUp = QString::fromUtf8(got.mid(end + 1));
    if (startUp.contains(QStringLiteral("单实例锁文件")))
        GTEST_SKIP() << "start-up ran earlier in this process; run the test alone";
    EXPECT_TRUE(startUp.startsWith(sentence + QStringLiteral("\r\n"))) << startUp.toStdString();
}

} // namespace
