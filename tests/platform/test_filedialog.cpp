// The Qt file dialogs behind the dialog service, driven as a user would:
// the name field shows the initial name, OK gives the full path, Cancel "".
#include "platform/FileDialogService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace pellory;

namespace {

// Acts on the next file dialog as soon as it is up. Fails the test when none
// shows within five seconds, or when it is still up five seconds after
// acting (say behind a warning it raised): whatever is modal is then closed,
// so that the test ends instead of hanging.
void whenDialogShows(std::function<void(QFileDialog&)> act)
{
    struct Watch {
        QTimer timer;
        QElapsedTimer waited;
        bool acted = false;
        QPointer<QFileDialog> dialog;
    };
    auto* watch = new Watch;
    watch->waited.start();
    QObject::connect(&watch->timer, &QTimer::timeout, [watch, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!watch->acted) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                watch->acted = true;
                watch->dialog = dialog;
                watch->waited.restart();
                // Acting may open a box of the dialog's own; this timer must
                // keep watching meanwhile, so the act runs outside its slot.
                QMetaObject::invokeMethod(dialog, [dialog, act] { act(*dialog); }, Qt::QueuedConnection);
                return;
            }
        } else if (!watch->dialog || !watch->dialog->isVisible()) {
            watch->timer.stop();
            QTimer::singleShot(0, [watch] { delete watch; });
            return;
        }
        if (watch->waited.elapsed() < 5000)
            return;
        ADD_FAILURE() << (watch->acted ? "the dialog stayed open" : "no file dialog appeared");
        if (auto* box = qobject_cast<QDialog*>(modal))
            box->reject();
        if (!watch->acted) {
            watch->timer.stop();
            QTimer::singleShot(0, [watch] { delete watch; });
        }
    });
    watch->timer.start(10);
}

// Goes to a folder and types a name into the dialog's name field.
void typeName(QFileDialog& dialog, const QString& folder, const QString& name)
{
    dialog.setDirectory(folder);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

class QtFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("Backup_1.bak")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("picked")));
    }
    QTemporaryDir dir;
    QtFileDialogService service;
};

TEST_F(QtFileDialogTest, OpenFileShowsTheInitialNameAndCancelGivesNothing)
{
    QString name, title;
    QStringList filters;
    whenDialogShows([&](QFileDialog& dialog) {
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = edit->text();
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        dialog.reject();
    });
    const QStringList wanted{QStringLiteral("备份文件 (*.bak *.BAK)"), QStringLiteral("All Files (*)")};
    EXPECT_EQ(service.openFile(nullptr, QStringLiteral("查找备份文件"), dir.filePath(QStringLiteral("Backup_1.bak")), wanted),
              QString());
    EXPECT_EQ(name, QStringLiteral("Backup_1.bak"));
    EXPECT_EQ(title, QStringLiteral("查找备份文件"));
    EXPECT_EQ(filters, wanted);
}

TEST_F(QtFileDialogTest, OpenFileOkGivesTheFullPath)
{
    whenDialogShows([&](QFileDialog& dialog) {
        typeName(dialog, dir.path(), QStringLiteral("Backup_1.bak"));
        static_cast<QDialog&>(dialog).accept();   // as the Open button does
    });
    EXPECT_EQ(service.openFile(nullptr, QStringLiteral("查找"), QString(), {}), dir.filePath(QStringLiteral("Backup_1.bak")));
}

TEST_F(QtFileDialogTest, PickFolderOkGivesThePathWithoutTrailingSlash)
{
    const QString folder = dir.filePath(QStringLiteral("picked"));
    whenDialogShows([&](QFileDialog& dialog) {
        // Into the folder, nothing typed in the name field: the folder itself.
        typeName(dialog, folder, QString());
        static_cast<QDialog&>(dialog).accept();   // as the Choose button does
    });
    EXPECT_EQ(service.pickFolder(nullptr, QStringLiteral("请选择备份路径")), folder);

    whenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(service.pickFolder(nullptr, QStringLiteral("请选择备份路径")), QString());
}

TEST_F(QtFileDialogTest, SaveFileAddsTheDefaultSuffixAndCancelGivesNothing)
{
    QStringList filters;
    bool saving = false;
    whenDialogShows([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        saving = dialog.acceptMode() == QFileDialog::AcceptSave;
        // A name of a file that does not exist yet, typed without a suffix.
        typeName(dialog, dir.path(), QStringLiteral("chart"));
        static_cast<QDialog&>(dialog).accept();   // as the Save button does
    });
    const QStringList wanted{QStringLiteral("Pictures (*.bmp)")};
    EXPECT_EQ(service.saveFile(nullptr, QStringLiteral("保存"), QString(), wanted, QStringLiteral("bmp")),
              dir.filePath(QStringLiteral("chart.bmp")));
    EXPECT_TRUE(saving);
    EXPECT_EQ(filters, wanted);

    whenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(service.saveFile(nullptr, QStringLiteral("保存"), QString(), wanted, QStringLiteral("bmp")), QString());
}

} // namespace
