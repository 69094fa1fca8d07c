// The main program. Start-up opens the shared database and shows the main window.
#include "core/Schema.h"
#include "platform/Connection.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = pellory::paths::systemDir();
    if (dir.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Pellory"), QStringLiteral("系统安装错误，请重新安装！"));
        return 1;
    }
    pellory::Connection conn;
    try {
        conn.Open(pellory::schema::connStringFor(dir + u'/' + QLatin1String(pellory::schema::kDbFileName)));
    } catch (const pellory::DbError& e) {
        QMessageBox::warning(nullptr, QStringLiteral("Pellory"),
                             QStringLiteral("请联系程序开发员，错误信息:\r\nErrNumber: %1\r\nErrDescription:%2")
                                 .arg(e.number()).arg(e.description()));
        return 1;
    }
    QMainWindow win;
    win.setWindowTitle(QStringLiteral("Pellory"));
    win.setCentralWidget(new QLabel(QStringLiteral("Pellory")));
    win.resize(1024, 700);
    win.show();
    return app.exec();
}
