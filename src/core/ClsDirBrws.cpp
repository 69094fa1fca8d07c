/*
 * Shows the folder dialog and returns the picked folder as a cleaned path, or an empty string on
 * Cancel.
 */
#include "core/ClsDirBrws.h"

#include "platform/FileDialogService.h"

#include <QDir>

namespace pellory {

QString ClsDirBrws::BrowseDirectoryOnly(QWidget* FormhWnd, const QString& szTitle)
{
    const QString folder = fileDialogService().pickFolder(FormhWnd, szTitle);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace pellory
