#pragma once
// The folder picker. It keeps no state; one instance per caller is enough.
#include <QString>

class QWidget;

namespace pellory {

class ClsDirBrws {
public:
    // Shows the folder dialog over FormhWnd with szTitle. Returns the chosen
    // folder's full path, without a trailing "/" except for the root "/", or
    // "" on Cancel.
    QString BrowseDirectoryOnly(QWidget* FormhWnd, const QString& szTitle);
};

} // namespace pellory
