#pragma once
// The open-file dialog object: a caller makes one, asks once and drops it.
#include <QString>
#include <QStringList>

class QWidget;

namespace pellory {

class ClsFileDlg {
public:
    // Shows the open-file dialog over pHwndOwer with pFileName in its name
    // field. On OK pFileName becomes the chosen file's full path, which is also
    // returned; on Cancel both are "". pFilter is the classic filter text:
    // description and pattern list pairs ("*.bak;*.BAK"), each piece ended by
    // a NUL character.
    QString FileDlgOpen(QWidget* pHwndOwer, QString& pFileName, const QString& pFilter, const QString& pTitle);

    // The classic NUL-separated filter text as Qt name filters, in order.
    static QStringList QtFilters(const QString& pFilter);
};

} // namespace pellory
