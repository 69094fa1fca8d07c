// The update list reader, the version comparison and the checks on what a
// list may install, as tables of cases.
#include "updater/UpList.h"
#include "updater/UpdateItems.h"
#include "updater/VersionCompare.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pellory;

namespace {

UpList parse(const char* text)
{
    return UpList::Parse(QByteArray(text));
}

// Expects keys and values trimmed, section and key names matched without regard to case, only the
// first of two same-named keys or sections used, quotes removed only when they pair at both ends,
// and lines before any section or without "=" ignored. Empty yields "" rather than the default.
TEST(UpListReader, ValuesAsTheProfileReaderGaveThem)
{
    const UpList list = parse("; a comment\r\n"
                              "Orphan=before any section\r\n"
                              "[SystemVersion]\r\n"
                              "  Current  =  1.2.3  \r\n"
                              "current=second key of the same name\r\n"
                              "Quoted=\"a b\"\r\n"
                              "Single='c'\r\n"
                              "Half=\"d\r\n"
                              "Inner=e \"f\" g\r\n"
                              "Empty=\r\n"
                              "Equals=a=b\r\n"
                              "NoEqualsLine\r\n"
                              "[ systemversion ]\r\n"
                              "UpdateDate=in the second section of that name\r\n"
                              "[Other]\n"
                              "Key=unix line ends\n");
    // One lookup per row: section and key to ask for, and the string Value must return with
    // "default" as the fallback.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"SystemVersion", "Current", "1.2.3"},
        {"SYSTEMVERSION", "CURRENT", "1.2.3"},
        {"SystemVersion", "Quoted", "a b"},
        {"SystemVersion", "Single", "c"},
        {"SystemVersion", "Half", "\"d"},
        {"SystemVersion", "Inner", "e \"f\" g"},
        {"SystemVersion", "Empty", ""},
        {"SystemVersion", "Equals", "a=b"},
        {"SystemVersion", "UpdateDate", "default"},
        {"SystemVersion", "Orphan", "default"},
        {"SystemVersion", "NoEqualsLine", "default"},
        {"Other", "key", "unix line ends"},
        {"Missing", "Current", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Value(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("default")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

// Values are cut to 255 characters, not bytes. The 256 three-byte UTF-8 characters still give 255
// characters back.
TEST(UpListReader, LongValuesCountWithTheirFirst255Characters)
{
    // 300 characters overflow the limit. The 255-character value sits exactly on it, so its flag
    // must stay false.
    const QString longValue = QString(300, u'x');
    const QString exact = QString(255, u'y');
    const QByteArray text = "[No1]\nSQL=" + longValue.toUtf8() + "\nFileName=" + exact.toUtf8()
        + "\nChinese=" + QString(256, u'表').toUtf8() + "\n";
    const UpList list = UpList::Parse(text);
    // Value sets the flag on every call, so the same variable can be reused: true after the
    // 300-character value, false after the 255-character one.
    bool cut = false;
    EXPECT_EQ(list.Value(QStringLiteral("No1"), QStringLiteral("SQL"), QString(), &cut), longValue.left(255));
    EXPECT_TRUE(cut);
    EXPECT_EQ(list.Value(QStringLiteral("No1"), QStringLiteral("FileName"), QString(), &cut), exact);
    EXPECT_FALSE(cut);
    EXPECT_EQ(list.Value(QStringLiteral("No1"), QStringLiteral("Chinese"), QString(), &cut), QString(255, u'表'));
    EXPECT_TRUE(cut);
}

TEST(UpListReader, ReadsUtf8WithAMarkAndGb18030)
{
    // The UTF-8 byte-order mark must not become part of the first section name, or "[No1]" would
    // not be found.
    const QByteArray utf8 = "\xEF\xBB\xBF[No1]\nFileName=" + QStringLiteral("帮助.txt").toUtf8() + "\n";
    EXPECT_EQ(UpList::Parse(utf8).Value(QStringLiteral("No1"), QStringLiteral("FileName")), QStringLiteral("帮助.txt"));
    // "帮助" in GB18030.
    const QByteArray gb = QByteArray("[No1]\nFileName=") + QByteArray("\xB0\xEF\xD6\xFA") + ".txt\n";
    EXPECT_EQ(UpList::Parse(gb).Value(QStringLiteral("No1"), QStringLiteral("FileName")), QStringLiteral("帮助.txt"));
    // UTF-16 with its byte-order mark, both byte orders.
    const QString text = QStringLiteral("[SystemVersion]\r\nCurrent=2.0\r\n[No1]\r\nFileName=帮助.txt\r\n");
    // Each UTF-16 code unit is split by hand into its low and high bytes. For 'C' (0x0043), le
    // gets 43 00 and be gets 00 43, each after its own byte-order mark.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    }
    for (const QByteArray& bytes : {le, be}) {
        const UpList list = UpList::Parse(bytes);
        EXPECT_EQ(list.Value(QStringLiteral("SystemVersion"), QStringLiteral("Current")), QStringLiteral("2.0"));
        EXPECT_EQ(list.Value(QStringLiteral("No1"), QStringLiteral("FileName")), QStringLiteral("帮助.txt"));
    }
}

TEST(UpListReader, LoadFailsForAMissingFile)
{
    // A fresh QTemporaryDir is empty, so the path names a file that does not exist and Load must
    // return an empty optional.
    QTemporaryDir dir;
    EXPECT_FALSE(UpList::Load(dir.filePath(QStringLiteral("uplist.ini"))).has_value());
}

TEST(UpListReader, ItemCountIsTotalBoundedByTheSectionsPresent)
{
    // ItemCount is the number read from [ListCount] Total, limited to the highest NoN section
    // present.
    struct Case {
        const char* total;
        int sections;  // No1 ... NoN present
        int expected;
    };
    // "2.5" gives 2 and "3.5" gives 4, so halves round to the even number. Text after a leading
    // number is ignored: "4abc" is 4 and "1e9" is 1. Negative or unreadable totals give 0. The
    // 20-digit total is limited by the 2 sections, and "\"2\"" counts because the reader drops the
    // quotes.
    const Case cases[] = {
        {"3", 5, 3},    {"5", 3, 3},      {"abc", 3, 0},  {"", 3, 0},     {"2.5", 5, 2},
        {"3.5", 5, 4},  {"2.4", 5, 2},    {"2.6", 5, 3},  {"4abc", 5, 4}, {" 2", 5, 2},
        {"-3", 5, 0},   {"1e9", 5, 1},    {"99999999999999999999", 2, 2}, {"\"2\"", 5, 2},
    };
    for (const Case& c : cases) {
        QByteArray text = "[ListCount]\nTotal=" + QByteArray(c.total) + "\n";
        // Writes sections No1 to NoN, each with one key so the section is not empty.
        for (int i = 1; i <= c.sections; ++i)
            text += "[No" + QByteArray::number(i) + "]\nFileName=f\n";
        EXPECT_EQ(UpList::Parse(text).ItemCount(), c.expected) << "Total=" << c.total << " with " << c.sections;
    }
    // The highest section counts, also with gaps and in lower case; "No03"
    // is not section 3.
    EXPECT_EQ(parse("[ListCount]\nTotal=9\n[no4]\nA=1\n[No03]\nA=1\n").ItemCount(), 4);
    EXPECT_EQ(parse("[ListCount]\nTotal=9\n[No03]\nA=1\n").ItemCount(), 0);
    // Without a [ListCount] section the count is 0 whatever sections exist.
    EXPECT_EQ(parse("[No1]\nA=1\n").ItemCount(), 0);
}

TEST(VersionComparison, DottedDigitsNumberByNumberOtherwiseByCharacterCode)
{
    // When both strings are dotted digits, they compare number by number. Missing parts count as
    // zero, and leading zeros do not matter. Otherwise they compare by character code, where a
    // prefix is smaller. The result is -1, 0 or 1.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.10.0", "1.9.0", 1},
        {"1.9.0", "1.10.0", -1},
        {"10", "9", 1},
        {"2", "10", -1},
        {"1.0.0", "1.0.0", 0},
        {"1.0", "1.0.0", 0},
        {"1.0.1", "1.0", 1},
        {"01.2", "1.2", 0},
        {"1.2.3", "1.2.10", -1},
        {"123456789012345678901234567890", "123456789012345678901234567889", 1},
        {"0", "", 1},               // "" is no dotted number: by code, a prefix is smaller
        {"1.0.0", "", 1},
        {"", "", 0},
        {"1.0b", "1.0a", 1},        // not dotted digits: by code
        {"1.10b", "1.9b", -1},      // by code "1" < "9"
        {"V2", "v1", -1},           // case-sensitive: "V" < "v"
        {"1.0", "1.0 beta", -1},    // prefix
        {"1..2", "1.2", -1},        // not dotted digits: "." < "2"
        {"1.2.", "1.2", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
            << "\"" << c.a << "\" against \"" << c.b << "\"";
        // Every row is also checked with its sides swapped, which must give the negated result.
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected)
            << "\"" << c.b << "\" against \"" << c.a << "\"";
    }
    // IsNewerVersion is a strict greater-than: equal versions are not newer.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.10.0"), QStringLiteral("1.9.0")));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.0.0"), QStringLiteral("1.0.0")));
}

// Builds app, win and win/system in a temporary folder. It puts an empty Money.DLL in the system
// folder so that links and paths can point at an existing database file.
class Destinations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // UpdateFolders is filled in the order app, win, sys, which the tests read back as
        // folders.app, folders.win and folders.sys.
        folders = {dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("win")),
                   dir.filePath(QStringLiteral("win/system"))};
        QDir().mkpath(folders.app + QStringLiteral("/IMG"));
        QDir().mkpath(folders.sys);
        QFile db(folders.sys + QStringLiteral("/Money.DLL"));
        // Opening for writing creates the empty file; the QFile closes when SetUp returns.
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    UpdateFolders folders;
};

TEST_F(Destinations, BaseFolderAndRelativePath)
{
    struct Case {
        const char* type;
        const char* path;
        QString expected;
    };
    // "APP_PATH" selects the application folder and "WIN_PATH" the Windows folder, matched
    // exactly. Any other type, including "" and "app_path", falls back to the system folder.
    // Backslashes become slashes, and doubled slashes and "." parts are dropped.
    const Case cases[] = {
        {"APP_PATH", "Ledvorn", folders.app + QStringLiteral("/Ledvorn")},
        {"APP_PATH", "IMG\\back.jpg", folders.app + QStringLiteral("/IMG/back.jpg")},
        {"APP_PATH", "IMG//./back.jpg", folders.app + QStringLiteral("/IMG/back.jpg")},
        {"WIN_PATH", "pellory.cfg", folders.win + QStringLiteral("/pellory.cfg")},
        {"", "help.txt", folders.sys + QStringLiteral("/help.txt")},
        {"app_path", "help.txt", folders.sys + QStringLiteral("/help.txt")},   // exact names only
        {"SYS", "new\\folder\\a.dll", folders.sys + QStringLiteral("/new/folder/a.dll")},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(ResolveDestination(QLatin1String(c.type), QLatin1String(c.path), false, folders, &why), c.expected)
            << c.type << " " << c.path << ": " << why.toStdString();
        // A successful resolution must leave the reason empty.
        EXPECT_TRUE(why.isEmpty());
    }
}

TEST_F(Destinations, HostilePathsAreRefused)
{
    struct Case {
        const char* type;
        QString path;
        bool cut;
        const char* what;
    };
    // A refusal returns an empty path and a non-empty reason. The 255-character name is acceptable
    // by itself and is refused only because its cut flag says the list value was truncated. The
    // database, its journal and the list are refused in any case, and also when reached through
    // WIN_PATH, so the check must apply to the resolved path.
    const Case cases[] = {
        {"APP_PATH", QStringLiteral("..\\..\\evil.txt"), false, "climbs out"},
        {"APP_PATH", QStringLiteral("IMG/../../evil.txt"), false, "climbs out through a folder"},
        {"APP_PATH", QStringLiteral(".."), false, "the parent itself"},
        {"APP_PATH", QStringLiteral("/etc/evil"), false, "absolute"},
        {"APP_PATH", QStringLiteral("\\evil"), false, "absolute with a backslash"},
        {"APP_PATH", QStringLiteral("C:\\evil.txt"), false, "drive"},
        {"APP_PATH", QStringLiteral("c:evil.txt"), false, "drive-relative"},
        {"APP_PATH", QStringLiteral(""), false, "empty"},
        {"APP_PATH", QStringLiteral("   "), false, "blank"},
        {"APP_PATH", QStringLiteral("IMG\\"), false, "a folder"},
        {"APP_PATH", QStringLiteral("."), false, "the base itself"},
        {"APP_PATH", QString(255, u'a'), true, "cut at 255"},
        {"", QStringLiteral("Money.DLL"), false, "the database"},
        {"", QStringLiteral("money.dll"), false, "the database in other case"},
        {"", QStringLiteral("Money.DLL-journal"), false, "its journal"},
        {"", QStringLiteral("uplist.ini"), false, "the update list"},
        {"WIN_PATH", QStringLiteral("system\\Money.DLL"), false, "the database through the Windows folder"},
        {"WIN_PATH", QStringLiteral("system/./uplist.ini"), false, "the list through the Windows folder"},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_TRUE(ResolveDestination(QLatin1String(c.type), c.path, c.cut, folders, &why).isEmpty()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST_F(Destinations, ALinkToTheDatabaseIsRefused)
{
    // One link stands for the whole system folder, the other for the database file. Both sit under
    // the application folder, so a check on the written names alone would pass them.
    ASSERT_TRUE(QFile::link(folders.sys, folders.app + QStringLiteral("/data")));
    ASSERT_TRUE(QFile::link(folders.sys + QStringLiteral("/Money.DLL"), folders.app + QStringLiteral("/db.lnk")));
    QString why;
    // The same reason variable serves both calls; only the empty result is checked here.
    EXPECT_TRUE(ResolveDestination(QStringLiteral("APP_PATH"), QStringLiteral("data/Money.DLL"), false, folders, &why)
                    .isEmpty());
    EXPECT_TRUE(
        ResolveDestination(QStringLiteral("APP_PATH"), QStringLiteral("db.lnk"), false, folders, &why).isEmpty());
}

TEST(UpdateItemsReader, ItemsInListOrderWithTheirKinds)
{
    QTemporaryDir dir;
    const UpdateFolders folders{dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("win")),
                                dir.filePath(QStringLiteral("win/system"))};
    // Total=5 means [No6] must not be read. IsSQLScript makes a statement only when it is exactly
    // "Y". No3's "app_path" and No5's missing DestType both resolve to the system folder.
    const UpList list = parse("[ListCount]\nTotal=5\n"
                              "[No1]\nSourcePath=http://h/a\nFileName=a.bin\nDestPath=a.bin\nDestType=APP_PATH\n"
                              "[No2]\nIsSQLScript=Y\nSQL=update pinfo set pname='x'\n"
                              "[No3]\nIsSQLScript=y\nSourcePath=http://h/b\nFileName=b.bin\nDestPath=b.bin\n"
                              "DestType=app_path\nRegister=y\n"
                              "[No4]\nIsSQLScript=Y\n"
                              "[No5]\nSourcePath=http://h/c\nFileName=..\nDestPath=c.bin\n"
                              "[No6]\nIsSQLScript=Y\nSQL=delete from pinfo\n");
    const UpdateItems items = ReadUpdateItems(list, folders);
    ASSERT_EQ(items.files.size(), 3u);
    ASSERT_EQ(items.statements.size(), 2u);
    EXPECT_EQ(items.files[0].number, 1);
    EXPECT_EQ(items.files[0].destination, folders.app + QStringLiteral("/a.bin"));
    // Register defaults to "N" when absent and is otherwise kept as written, "y" included.
    EXPECT_EQ(items.files[0].registerFlag, QStringLiteral("N"));
    EXPECT_EQ(items.files[1].number, 3);   // "y" is no statement item
    EXPECT_EQ(items.files[1].destination, folders.sys + QStringLiteral("/b.bin"));
    EXPECT_EQ(items.files[1].registerFlag, QStringLiteral("y"));
    EXPECT_TRUE(items.files[1].refusal.isEmpty());
    // A refused file stays in the list, in its place, with a refusal reason instead of being
    // dropped.
    EXPECT_EQ(items.files[2].number, 5);
    EXPECT_FALSE(items.files[2].refusal.isEmpty()) << "a file name that is no plain name";
    EXPECT_EQ(items.statements[0].number, 2);
    EXPECT_EQ(items.statements[0].sql, QStringLiteral("update pinfo set pname='x'"));
    EXPECT_EQ(items.statements[1].number, 4);
    // A statement item without SQL is still listed, with empty text.
    EXPECT_TRUE(items.statements[1].sql.isEmpty());
}

TEST(UpdateItemsReader, OneDownloadNameForTwoFilesIsRefused)
{
    QTemporaryDir dir;
    // All three folders are one directory, so only the download names and the destinations differ
    // between the items.
    const UpdateFolders folders{dir.path(), dir.path(), dir.path()};
    // No2 reuses No1's file name with different case but a different source, so the two would
    // share one download. No3 repeats No1's source and name exactly.
    const UpList list = parse("[ListCount]\nTotal=3\n"
                              "[No1]\nSourcePath=http://h/x/a.dll\nFileName=a.dll\nDestPath=one/a.dll\n"
                              "[No2]\nSourcePath=http://h/y/a.dll\nFileName=A.DLL\nDestPath=two/a.dll\n"
                              "[No3]\nSourcePath=http://h/x/a.dll\nFileName=a.dll\nDestPath=three/a.dll\n");
    const UpdateItems items = ReadUpdateItems(list, folders);
    ASSERT_EQ(items.files.size(), 3u);
    EXPECT_TRUE(items.files[0].refusal.isEmpty());
    EXPECT_FALSE(items.files[1].refusal.isEmpty());
    EXPECT_TRUE(items.files[2].refusal.isEmpty()) << "the same file twice is fine";
}

// The new content is shorter than the old, so any tail of the old file left behind would show in
// the read.
TEST(InstallFileTest, ReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("new"));
    const QString target = dir.filePath(QStringLiteral("old"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
        QFile g(target);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("a much longer old file");
    }
    QString error;
    ASSERT_TRUE(InstallFile(source, target, &error)) << error.toStdString();
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("short"));
    // One failure has no source file, the other names a folder that does not exist; each must
    // return false with a reason.
    EXPECT_FALSE(InstallFile(dir.filePath(QStringLiteral("missing")), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(InstallFile(source, dir.filePath(QStringLiteral("no/such/folder/x")), &error));
    // Hidden files count too. Only "new" and "old" may remain, so neither the success nor the two
    // failures may leave temporary or backup files in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
