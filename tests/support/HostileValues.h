#pragma once
// Values that broke statements built as text: each must reach its row
// exactly as given once the statements carry bound values.
#include <QString>
#include <QStringList>

namespace pellory::test {

inline QStringList HostileValues()
{
    return {QStringLiteral("O'Brien's \"plan\" ''"),
            QStringLiteral("-5"),
            QStringLiteral("msum--5"),
            QStringLiteral("x'; delete from PMEMO; --"),
            QStringLiteral("a;b"),
            QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
            QString(100 * 1024, QChar(u'记'))};
}

} // namespace pellory::test
