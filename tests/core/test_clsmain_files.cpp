// The file and folder dialogs as the windows call them (filter texts with NUL
// separators, the caller's name variable), and the main program's copy that
// asks before it replaces a file.
#include "core/ClsDirBrws.h"
#include "core/ClsFileDlg.h"
#include "core/ClsMainFiles.h"
#include "support/ScriptedCopyProgress.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::ScriptedFileDialogs;
using pellory::test::ScriptedMessages;
using pellory::test::ShownDialog;

namespace {

// Builds the string from a byte count rather than stopping at the first zero byte, so the embedded
// NULs of a classic filter or name survive.
QString nul(const char* pieces, int size)
{
    return QString::fromUtf8(pieces, size);
}
// sizeof a string literal counts its closing zero, hence the minus one. The NULs inside the
// literal are kept.
#define NUL_TEXT(literal) nul(literal, static_cast<int>(sizeof(literal) - 1))

// QtFilters reads NUL-separated description/pattern pairs. Patterns are split on ';', trimmed and
// de-duplicated, but "*.bak" and "*.BAK" are both kept. "*.*" becomes "*". A description with no
// pattern is dropped, an empty description leaves the bare patterns, and an empty text gives no
// filters.
TEST(FileDialogFilters, ClassicTextBecomesQtFilters)
{
    struct Case {
        const char* name;
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"background pictures", NUL_TEXT("背景图片\0*.jpg;*.jpg\0All Files\0*.*\0\0"),
         {"背景图片 (*.jpg)", "All Files (*)"}},
        {"backups", NUL_TEXT("备份文件\0*.bak;*.BAK\0All Files\0*.*\0\0"), {"备份文件 (*.bak *.BAK)", "All Files (*)"}},
        {"no final NULs", NUL_TEXT("Text\0*.txt"), {"Text (*.txt)"}},
        {"description without patterns", NUL_TEXT("Text\0*.txt\0Lonely\0\0"), {"Text (*.txt)"}},
        {"patterns without description", NUL_TEXT("\0*.log; *.old\0\0"), {"*.log *.old"}},
        {"empty", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClsFileDlg::QtFilters(c.filter), c.expected);
    }
}

// ClsFileDlg and ClsMain's own FileDlgOpen behave alike.
using OpenCall = std::function<QString(QWidget*, QString&, const QString&, const QString&)>;

// Parameterized on a caller name, so each test runs once on ClsFileDlg and once on ClsMainFiles's
// FileDlgOpen, with the same expectations.
class FileDlgOpenTest : public ::testing::TestWithParam<const char*> {
protected:
    OpenCall call()
    {
        // Any other parameter, here "ClsMain", selects mainFiles. The ClsFileDlg branch builds a
        // fresh object for each call.
        if (std::string(GetParam()) == "ClsFileDlg")
            return [](QWidget* w, QString& name, const QString& filter, const QString& title) {
                return ClsFileDlg().FileDlgOpen(w, name, filter, title);
            };
        return [this](QWidget* w, QString& name, const QString& filter, const QString& title) {
            return mainFiles.FileDlgOpen(w, name, filter, title);
        };
    }
    ClsMainFiles mainFiles;
    // Answers each dialog as scripted by choose or cancel and records in shown its kind, owner,
    // title, initial name and filters.
    ScriptedFileDialogs dialogs;
};

// On OK the chosen path is returned and also written into the caller's name variable. On Cancel
// both are empty. The dialog opens with the old name and the converted filters.
TEST_P(FileDlgOpenTest, OkGivesThePathAndCancelEmptiesTheName)
{
    QWidget owner;
    const QString filter = NUL_TEXT("备份文件\0*.bak;*.BAK\0All Files\0*.*\0\0");

    dialogs.choose(QStringLiteral("/data/Backup_20240102030405.bak"));
    QString name = QStringLiteral("Backup_1.bak");
    EXPECT_EQ(call()(&owner, name, filter, QStringLiteral("查找备份文件")), QStringLiteral("/data/Backup_20240102030405.bak"));
    EXPECT_EQ(name, QStringLiteral("/data/Backup_20240102030405.bak"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const ShownDialog& shown = dialogs.shown[0];
    EXPECT_EQ(shown.kind, ShownDialog::OpenFile);
    EXPECT_EQ(shown.owner, &owner);
    EXPECT_EQ(shown.title, QStringLiteral("查找备份文件"));
    EXPECT_EQ(shown.initialName, QStringLiteral("Backup_1.bak"));
    EXPECT_EQ(shown.filters, (QStringList{"备份文件 (*.bak *.BAK)", "All Files (*)"}));

    dialogs.cancel();
    name = QStringLiteral("Backup_1.bak");
    EXPECT_EQ(call()(&owner, name, filter, QStringLiteral("查找备份文件")), QString());
    EXPECT_EQ(name, QString());
}

// The name is cut at its first NUL, so the blank padding after it never reaches the dialog.
TEST_P(FileDlgOpenTest, NameEndsAtANul)
{
    dialogs.cancel();
    QString name = NUL_TEXT("back.jpg\0    ");
    call()(nullptr, name, QString(), QStringLiteral("查找背景图片"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].initialName, QStringLiteral("back.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Callers, FileDlgOpenTest, ::testing::Values("ClsFileDlg", "ClsMain"));

// BrowseDirectoryOnly drops one trailing slash but leaves the root "/" whole. A Cancel, scripted
// as an empty choice, returns "".
TEST(DirBrws, ChosenFolderWithoutTrailingSlash)
{
    struct Case {
        QString chosen;
        QString expected;
    };
    const Case cases[] = {
        {"/home/u/backups/", "/home/u/backups"},
        {"/home/u/backups", "/home/u/backups"},
        {"/", "/"},
        {"", ""},   // Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // A fresh script for each case, so shown holds only this case's dialog.
        ScriptedFileDialogs dialogs;
        dialogs.choose(c.chosen);
        QWidget owner;
        EXPECT_EQ(ClsDirBrws().BrowseDirectoryOnly(&owner, QStringLiteral("请选择备份路径")), c.expected);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::PickFolder);
        EXPECT_EQ(dialogs.shown[0].owner, &owner);
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("请选择备份路径"));
    }
}

// Every test starts with a source file and an older target file in a temporary folder, so a copy
// always has a file to replace.
class MainCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        write(source(), "database");
        write(target(), "old backup");
    }
    static void write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        // An ASSERT in a void helper only returns from the helper, and the test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString source() const { return dir.filePath(QStringLiteral("Money.DLL")); }
    QString target() const { return dir.filePath(QStringLiteral("Backup.bak")); }

    QTemporaryDir dir;
    // Gives the scripted answer to each message box and records each box shown in boxes.
    ScriptedMessages boxes;
    test::ScriptedCopyProgress progress;
    ClsMainFiles cls;
};

TEST_F(MainCopyTest, AsksBeforeReplacing)
{
    // A No to the replace question makes FilesCopy return false and leave the old target. A Yes
    // lets BackupFile overwrite it, and one question is recorded per call.
    boxes.answer(mb::No);
    EXPECT_FALSE(cls.FilesCopy(nullptr, source(), target()));
    EXPECT_EQ(read(target()), "old backup");
    boxes.answer(mb::Yes);
    EXPECT_TRUE(cls.BackupFile(nullptr, source(), target()));
    EXPECT_EQ(read(target()), "database");
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(MainCopyTest, BackupFileReportsFailureAsFalse)
{
    // A missing source gives false and leaves the target untouched.
    EXPECT_FALSE(cls.BackupFile(nullptr, dir.filePath(QStringLiteral("gone.DLL")), target()));
    EXPECT_EQ(read(target()), "old backup");
    // The Yes lets the copy start, so the false comes from the progress being cancelled halfway.
    // The old contents must still be there afterwards, not a partial copy.
    progress.cancelAt(0.5);
    boxes.answer(mb::Yes);
    EXPECT_FALSE(cls.BackupFile(nullptr, source(), target()));
    EXPECT_EQ(read(target()), "old backup");
}

} // namespace
