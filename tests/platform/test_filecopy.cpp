// Copying a file: the overwrite question, the silent variant, a cancel in the
// middle and failures must never leave a half-written target or a stray
// temporary file beside it.
#include "platform/FileCopy.h"
#include "support/FileBytes.h"
#include "support/ScriptedCopyProgress.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace pellory;
using pellory::test::readAll;
using pellory::test::writeAll;
using pellory::test::ScriptedCopyProgress;
using pellory::test::ScriptedMessages;

namespace {

// Each test starts from a fresh folder holding a random source file; the two scripted helpers
// record the message boxes and progress steps, and the tests script them.
class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Large enough for several blocks, so a cancel lands in the middle.
        source.resize(2 * 1024 * 1024 + 123);
        // The fixed seed gives the same content on every run, and random bytes make any misplaced
        // or missing block show up.
        QRandomGenerator rng(7);
        for (char& c : source)
            c = static_cast<char>(rng.bounded(256));
        writeAll(sourcePath(), source);
    }
    QString sourcePath() const { return dir.filePath(QStringLiteral("Money.DLL")); }
    QString targetPath() const { return dir.filePath(QStringLiteral("Backup_20240102030405.bak")); }
    // Every name in the folder, hidden ones included.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    QTemporaryDir dir;
    QByteArray source;
    // The old contents differ from the source, so an untouched target can be told apart from a
    // copied one.
    const QByteArray old = QByteArrayLiteral("the old database, which must survive");
    ScriptedMessages boxes;
    ScriptedCopyProgress progress;
};

// One copy scenario: ok is the expected return value, and target is the expected end state: equal
// to the source, unchanged, or not there at all.
struct CopyCase {
    const char* name;
    bool targetExists;
    Overwrite overwrite;
    int answer;          // answer to the overwrite question; 0: none expected
    double cancelAt;     // share at which Cancel is pressed; < 0: never
    bool ok;
    enum { Copied, Old, Absent } target;
};

// With an existing target, a cancel or a No keeps the old file. A cancel on a new target leaves no
// file. A cancel at share 0.0 must cancel before any block is written.
const CopyCase kCases[] = {
    {"new target", false, Overwrite::Ask, 0, -1, true, CopyCase::Copied},
    {"existing target, Yes", true, Overwrite::Ask, mb::Yes, -1, true, CopyCase::Copied},
    {"existing target, No", true, Overwrite::Ask, mb::No, -1, false, CopyCase::Old},
    {"existing target, no question", true, Overwrite::Silently, 0, -1, true, CopyCase::Copied},
    {"new target, cancel half-way", false, Overwrite::Ask, 0, 0.5, false, CopyCase::Absent},
    {"existing target, Yes, cancel half-way", true, Overwrite::Ask, mb::Yes, 0.5, false, CopyCase::Old},
    {"existing target, no question, cancel half-way", true, Overwrite::Silently, 0, 0.5, false, CopyCase::Old},
    {"cancel before the first block", true, Overwrite::Silently, 0, 0.0, false, CopyCase::Old},
};

TEST_F(FileCopyTest, CopyCases)
{
    for (const CopyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Removing the previous case's target makes each case start from its own targetExists
        // state.
        QFile::remove(targetPath());
        if (c.targetExists)
            writeAll(targetPath(), old);
        // The scripted state is reset for each case, and an answer is queued only when a question
        // is expected.
        boxes.boxes.clear();
        if (c.answer)
            boxes.answer(c.answer);
        progress.cancelAt(c.cancelAt);
        progress.cancelled = false;

        EXPECT_EQ(CopyFileWithProgress(nullptr, sourcePath(), targetPath(), c.overwrite), c.ok);

        if (c.answer) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            // Only the bits the mask keeps are compared, so other style flags on the box do not
            // matter.
            EXPECT_EQ(boxes.boxes[0].style & 0x7, mb::YesNo);
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.lastText().toStdString();
        }
        // Cancelled must be set exactly when a cancel was scripted, so every cancel point, even
        // 0.0, must be reached.
        EXPECT_EQ(progress.cancelled, c.cancelAt >= 0);
        switch (c.target) {
        case CopyCase::Copied: EXPECT_TRUE(readAll(targetPath()) == source); break;
        case CopyCase::Old: EXPECT_EQ(readAll(targetPath()), old); break;
        case CopyCase::Absent: EXPECT_FALSE(QFile::exists(targetPath())); break;
        }
        // entries is sorted by name and the backup name sorts first, so it is prepended to match
        // that order.
        QStringList expected{QStringLiteral("Money.DLL")};
        if (c.target != CopyCase::Absent)
            expected.prepend(QStringLiteral("Backup_20240102030405.bak"));
        EXPECT_EQ(entries(), expected) << "a temporary file was left behind";
    }
}

TEST_F(FileCopyTest, ProgressRunsFromNothingToTheWholeFile)
{
    QWidget owner;
    // The owner widget must be handed on to the progress window that is opened.
    ASSERT_TRUE(CopyFileWithProgress(&owner, sourcePath(), targetPath(), Overwrite::Ask));
    ASSERT_EQ(progress.owners.size(), 1u);
    EXPECT_EQ(progress.owners[0], &owner);
    // Three or more steps are expected because the source spans several blocks: the start, at
    // least one step in the middle, and the end.
    ASSERT_GE(progress.steps.size(), 3u);
    EXPECT_EQ(progress.steps.front(), 0);
    EXPECT_EQ(progress.steps.back(), source.size());
    EXPECT_TRUE(std::is_sorted(progress.steps.begin(), progress.steps.end()));
}

TEST_F(FileCopyTest, FailuresSayWhyAndTouchNothing)
{
    struct Case {
        const char* name;
        QString source;
        QString target;
    };
    // Each case must fail before anything is written; copying a file onto itself must be refused
    // and leave the source as it was.
    const Case cases[] = {
        {"missing source", dir.filePath(QStringLiteral("nowhere.DLL")), targetPath()},
        {"missing target folder", sourcePath(), dir.filePath(QStringLiteral("no/such/folder/x.bak"))},
        {"source is a folder", dir.path(), targetPath()},
        {"target is the source", sourcePath(), sourcePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes are tried, because Silently skips only the overwrite question and must still
        // show the error box.
        for (Overwrite mode : {Overwrite::Ask, Overwrite::Silently}) {
            boxes.boxes.clear();
            EXPECT_FALSE(CopyFileWithProgress(nullptr, c.source, c.target, mode));
            ASSERT_EQ(boxes.boxes.size(), 1u);
            // The mask keeps only the bits compared with mb::Critical.
            EXPECT_EQ(boxes.boxes[0].style & 0x70, mb::Critical);
            EXPECT_EQ(entries(), QStringList{QStringLiteral("Money.DLL")});
            EXPECT_TRUE(readAll(sourcePath()) == source);
        }
    }
}

TEST_F(FileCopyTest, FolderTargetReceivesTheFileUnderItsOwnName)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("backups")));
    const QString folder = dir.filePath(QStringLiteral("backups"));
    // A target that names an existing folder receives the file inside it, under the source's own
    // name.
    ASSERT_TRUE(CopyFileWithProgress(nullptr, sourcePath(), folder, Overwrite::Silently));
    EXPECT_TRUE(readAll(folder + QStringLiteral("/Money.DLL")) == source);
}

TEST_F(FileCopyTest, EmptySourceMakesEmptyTarget)
{
    writeAll(sourcePath(), QByteArray());
    writeAll(targetPath(), old);
    // An empty source still replaces the old target with an empty file that exists, not with no
    // file.
    ASSERT_TRUE(CopyFileWithProgress(nullptr, sourcePath(), targetPath(), Overwrite::Silently));
    EXPECT_TRUE(readAll(targetPath()).isEmpty());
    EXPECT_TRUE(QFile::exists(targetPath()));
}

} // namespace

// A write that fails half-way closes the progress window before the box
// that says why: a progress window left up over the box would take the
// clicks meant for the box's button.
TEST_F(FileCopyTest, AFailedWriteClosesTheProgressBeforeItsBox)
{
    // Window adds one to the shared count when it is built and takes one off when it is destroyed;
    // step always returns true, so this progress never cancels.
    struct Progress : CopyProgressService {
        struct Window : CopyProgress {
            explicit Window(int& open) : open_(open) { ++open_; }
            ~Window() override { --open_; }
            bool step(qint64, qint64) override { return true; }
            int& open_;
        };
        std::unique_ptr<CopyProgress> open(QWidget*) override { return std::make_unique<Window>(windows); }
        int windows = 0;
    } shown;
    // Each box records its text and how many progress windows were open at the moment it was
    // shown.
    struct Boxes : MessageService {
        int show(const QString& text, int, const QString&) override
        {
            texts << text;
            progressUp << *windows;
            return mb::OK;
        }
        const int* windows = nullptr;
        QStringList texts;
        QList<int> progressUp;
    } said;
    // The pointer aims at the live count, so each box reads the number open right then.
    said.windows = &shown.windows;
    // The previous services are kept and put back after the copy, so later tests get their usual
    // ones.
    CopyProgressService* previousProgress = setCopyProgressService(&shown);
    MessageService* previousBoxes = setMessageService(&said);
    // The file may not grow past 1 MB: the write fails after the first block.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, to 1 MB, so the 2 MB source cannot be written in full.
    small.rlim_cur = 1024 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = CopyFileWithProgress(nullptr, sourcePath(), targetPath(), Overwrite::Silently);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    setMessageService(previousBoxes);
    setCopyProgressService(previousProgress);

    EXPECT_FALSE(ok);
    ASSERT_EQ(said.texts.size(), 1);
    // The only box must have seen no progress window open.
    EXPECT_EQ(said.progressUp, QList<int>{0}) << said.texts.first().toStdString();
    // The half-written target is gone as well, and no temporary file is left.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Money.DLL")});
}
