#pragma once
// The main window over a fresh delivered database with an administrator
// signed in, and the small readers the user administration tests share.
#include "admin/AdminMenus.h"
#include "core/test_mdimain_fixture.h"

#include <QTreeWidget>

namespace pellory::test {

class AdminTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        admin::WireMenus();
        signIn(QStringLiteral("ADMIN"), QStringLiteral("586"));
        boxes.boxes.clear();
    }

    QString userField(const QString& id, const char* column)
    {
        return env->scalar(QStringLiteral("select coalesce(%1,'<null>') from IUser where USERID='%2'")
                               .arg(QLatin1String(column), id));
    }
    QString groupField(const QString& code, const char* column)
    {
        return env->scalar(QStringLiteral("select coalesce(%1,'<null>') from IGroup where GroupID='%2'")
                               .arg(QLatin1String(column), code));
    }
    QStringList texts() const
    {
        QStringList all;
        for (const ShownBox& b : boxes.boxes)
            all << b.text;
        return all;
    }
};

} // namespace pellory::test
