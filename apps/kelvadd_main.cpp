// The backup tool: one window that backs up, restores and repairs the main
// program's database file. It opens the file only while it works on it.
#include "backuptool/FrmMain.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QIcon>

using namespace pellory;

int main(int argc, char** argv)
{
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(backuptool::kProgramName));
    setAppTitle(QLatin1String(backuptool::kTitle));
    app.setWindowIcon(QIcon(paths::appDir() + QStringLiteral("/IMG/login.png")));
    installQtChineseTranslation(&app);

    backuptool::FrmMain window;
    window.exec();
    return 0;
}
