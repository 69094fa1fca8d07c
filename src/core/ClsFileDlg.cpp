#include "core/ClsFileDlg.h"

#include "platform/FileDialogService.h"

namespace pellory {

QStringList ClsFileDlg::QtFilters(const QString& pFilter)
{
    QStringList pieces = pFilter.split(QChar(0));
    while (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    QStringList filters;
    // A description without its pattern list (an odd last piece) is dropped.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : pieces[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // "*.*" means every file; on this system names need not hold a dot.
            const QString pattern = p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed();
            if (!pattern.isEmpty() && !patterns.contains(pattern))
                patterns << pattern;
        }
        if (patterns.isEmpty())
            continue;
        const QString description = pieces[i].trimmed();
        const QString list = patterns.join(u' ');
        filters << (description.isEmpty() ? list : description + QStringLiteral(" (") + list + u')');
    }
    return filters;
}

QString ClsFileDlg::FileDlgOpen(QWidget* pHwndOwer, QString& pFileName, const QString& pFilter, const QString& pTitle)
{
    // The name ends at a NUL, as a caller's fixed-size buffer would.
    const QString initial = pFileName.section(QChar(0), 0, 0);
    pFileName = fileDialogService().openFile(pHwndOwer, pTitle, initial, QtFilters(pFilter));
    return pFileName;
}

} // namespace pellory
