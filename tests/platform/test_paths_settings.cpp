/*
 * Points the folder variables at temporary directories and checks the windows and system folder
 * paths built from them, along with settings stored by program, section and key under
 * XDG_CONFIG_HOME. ScopedEnv sets one variable for a scope and puts back the earlier value, or
 * unsets it, when the scope ends. plainFile supplies an ordinary file; a home placed below it
 * cannot become a folder, which drives the failure cases.
 */
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace pellory;

namespace {

// Objects declared one after another are destroyed in reverse order, so nested overrides of the
// same variable unwind back to the first value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : name_(name)
    {
        // The getenv result is copied into old_ before setenv runs, because setenv may overwrite
        // the storage that pointer refers to.
        if (const char* old = std::getenv(name)) { had_ = true; old_ = old; }
        // An empty QString still sets the variable, to empty text, so it stays set;
        // EmptyVariablesCountAsUnset depends on this.
        setenv(name, value.toUtf8().constData(), 1);
    }
    ~ScopedEnv()
    {
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }
private:
    // Only the pointer is kept, so name must outlive the object; every caller passes a string
    // literal.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// An empty file named "plainfile" in dir, where a folder cannot be made;
// "" when it cannot be written.
QString plainFile(const QTemporaryDir& dir)
{
    const QString file = dir.path() + QStringLiteral("/plainfile");
    QFile f(file);
    return f.open(QIODevice::WriteOnly) ? file : QString();
}

} // namespace

// PELLORY_HOME is used as the windows folder as it stands, and the system folder is that path plus
// "/system". The system folder is also created, and it comes back with no trailing slash.
TEST(Paths, HomeOverrideGivesWindowsAndSystemFolders)
{
    QTemporaryDir dir;
    ScopedEnv home("PELLORY_HOME", dir.path() + QStringLiteral("/w"));
    EXPECT_EQ(paths::windowsDir(), dir.path() + QStringLiteral("/w"));
    EXPECT_EQ(paths::systemDir(), dir.path() + QStringLiteral("/w/system"));
    EXPECT_TRUE(QFileInfo(paths::systemDir()).isDir());
    EXPECT_FALSE(paths::systemDir().endsWith(u'/'));
}

// A path below a regular file can never be created, so both calls return an empty QString rather
// than a path.
TEST(Paths, UncreatableFolderGivesEmptyText)
{
    QTemporaryDir dir;
    const QString file = plainFile(dir);
    ASSERT_FALSE(file.isEmpty());
    ScopedEnv home("PELLORY_HOME", file + QStringLiteral("/below"));
    EXPECT_EQ(paths::windowsDir(), QString());
    EXPECT_EQ(paths::systemDir(), QString());
}

// After each case the temporary directory must still hold only plainfile, which shows
// systemDirPath only computes and creates nothing. "/c/" gives "/c/system" with a single slash,
// and a home below a file or at a file gives empty text.
TEST(Paths, LookingForTheSystemFolderCreatesNothing)
{
    QTemporaryDir dir;
    const QString file = plainFile(dir);
    ASSERT_FALSE(file.isEmpty());
    const struct {
        QString home;
        QString expected;
    } cases[] = {
        {dir.path() + QStringLiteral("/a/b"), dir.path() + QStringLiteral("/a/b/system")},
        {dir.path() + QStringLiteral("/c/"), dir.path() + QStringLiteral("/c/system")},
        {file + QStringLiteral("/below"), QString()},
        {file, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        ScopedEnv home("PELLORY_HOME", c.home);
        EXPECT_EQ(paths::systemDirPath(), c.expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plainfile"});
    }
    // A folder standing at the system folder's place is the folder itself.
    ScopedEnv home("PELLORY_HOME", dir.path() + QStringLiteral("/w"));
    // When a folder already exists where the system folder belongs, its path is returned.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/w/system")));
    EXPECT_EQ(paths::systemDirPath(), dir.path() + QStringLiteral("/w/system"));
}

TEST(Paths, DefaultFollowsXdgDataHome)
{
    QTemporaryDir dir;
    // PELLORY_HOME is saved and restored by hand because ScopedEnv can only set a variable, not
    // unset one. It is put back only if it was set before.
    const char* saved = std::getenv("PELLORY_HOME");
    const std::string keep = saved ? saved : "";
    unsetenv("PELLORY_HOME");
    {
        ScopedEnv data("XDG_DATA_HOME", dir.path());
        EXPECT_EQ(paths::systemDir(), dir.path() + QStringLiteral("/pellory/system"));
    }
    if (saved) setenv("PELLORY_HOME", keep.c_str(), 1);
}

// An empty variable is treated as missing, and lookup falls through: PELLORY_HOME, then
// XDG_DATA_HOME/pellory, then the home folder's .local/share/pellory.
TEST(Paths, EmptyVariablesCountAsUnset)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString pelloryHome;
        QString dataHome;
        QString expected;
    } cases[] = {
        {"empty home falls back to the data folder", QString(), dir.path() + QStringLiteral("/d"),
         dir.path() + QStringLiteral("/d/pellory/system")},
        {"both empty fall back to the home folder", QString(), QString(),
         QDir::homePath() + QStringLiteral("/.local/share/pellory/system")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv home("PELLORY_HOME", c.pelloryHome);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        // Confirms the empty value really is set, so the case tests emptiness and not absence.
        ASSERT_TRUE(qEnvironmentVariableIsSet("PELLORY_HOME"));
        // systemDirPath is used here so the second case cannot create folders in the real home.
        EXPECT_EQ(paths::systemDirPath(), c.expected);
    }
    // The folder is made where the fallback points (never in the real home).
    ScopedEnv home("PELLORY_HOME", QString());
    ScopedEnv data("XDG_DATA_HOME", dir.path() + QStringLiteral("/d"));
    EXPECT_EQ(paths::systemDir(), dir.path() + QStringLiteral("/d/pellory/system"));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/d/pellory/system")).isDir());
}

TEST(Paths, AppDirOverride)
{
    // A trailing slash on the override is dropped.
    ScopedEnv app("PELLORY_APPDIR", QStringLiteral("/opt/pellory/"));
    EXPECT_EQ(paths::appDir(), QStringLiteral("/opt/pellory"));
}

// Each program has its own file, <config>/pellory/<program>.ini. The same section and key under
// two programs stay separate. A missing key returns the default given, and non-ASCII text, spaces
// and a key containing '/' all read back unchanged.
TEST(Settings, ValuesByProgramSectionAndKey)
{
    QTemporaryDir dir;
    ScopedEnv cfg("XDG_CONFIG_HOME", dir.path());
    EXPECT_EQ(settings::GetSetting("Ledvorn", "LoginID", "LoginName", "ADMIN"), QStringLiteral("ADMIN"));
    settings::SaveSetting("Ledvorn", "AppTitle", "MDIMain", QStringLiteral("Pellory 个人理财"));
    settings::SaveSetting("Ledvorn", "Background", "u/1", QStringLiteral("/pics/a b.jpg"));
    settings::SaveSetting("Kelvadd", "File", "BackupFileName", QStringLiteral("/tmp/k"));
    settings::SaveSetting("Ledvorn", "File", "BackupFileName", QStringLiteral("/tmp/l"));
    EXPECT_EQ(settings::GetSetting("Ledvorn", "AppTitle", "MDIMain"), QStringLiteral("Pellory 个人理财"));
    EXPECT_EQ(settings::GetSetting("Ledvorn", "Background", "u/1"), QStringLiteral("/pics/a b.jpg"));
    EXPECT_EQ(settings::GetSetting("Kelvadd", "File", "BackupFileName"), QStringLiteral("/tmp/k"));
    EXPECT_EQ(settings::GetSetting("Ledvorn", "File", "BackupFileName"), QStringLiteral("/tmp/l"));
    EXPECT_EQ(settings::fileOf("Ledvorn"), dir.path() + QStringLiteral("/pellory/Ledvorn.ini"));
    EXPECT_TRUE(QFileInfo::exists(settings::fileOf("Kelvadd")));
}
