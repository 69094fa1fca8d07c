// The update program: one window that brings the programs' files and the
// database to the version the update list offers.
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "updater/ModUpdate.h"

#include <QIcon>

using namespace pellory;

int main(int argc, char** argv)
{
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(ModUpdate::kProgramName));
    setAppTitle(QString::fromUtf16(ModUpdate::kTitle));
    app.setWindowIcon(QIcon(paths::appDir() + QStringLiteral("/IMG/login.png")));
    installQtChineseTranslation(&app);
    return ModUpdate::Main();
}
