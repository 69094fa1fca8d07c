// What the user and group stores write reaches the row exactly as given, and
// a value never reaches past its own row.
#include "admin/UserStore.h"
#include "support/HostileValues.h"
#include "support/TestEnv.h"

using namespace pellory;
using namespace pellory::test;

namespace {

class UserStoreTest : public DbTest {
protected:
    // The key is bound as the query's one parameter, and the first cell of the result is returned.
    Value field(const QString& sql, const QString& key) { return db().Execute(sql, {key}).at(0, 0); }
    // This counts every row, including those marked deleted, unlike List().
    qint64 rows(const char* table) { return db().Execute(QStringLiteral("select count(*) from ") + QLatin1String(table)).at(0, 0).toInt64(); }
};

} // namespace

TEST_F(UserStoreTest, HostileTextIsStoredExactlyByEveryWrite)
{
    const qint64 users = rows("IUser");
    const qint64 groups = rows("IGroup");
    const int liveUsers = UserStore::List().RecordCount();
    const int liveGroups = GroupStore::List().RecordCount();
    // Each value must leave its own row untouched and reach no other.
    const QStringList values = HostileValues();
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        SCOPED_TRACE(i);
        // The value as a group's code and name, and as a user's id, name,
        // group and password.
        ASSERT_EQ(GroupStore::Add(v, v), GroupStore::AddResult::Added);
        EXPECT_EQ(GroupStore::NameOf(v), v);
        EXPECT_TRUE(GroupStore::IsLive(v));
        EXPECT_EQ(GroupStore::Add(v, QStringLiteral("again")), GroupStore::AddResult::CodeTaken);
        // Appending the value's first two characters makes the new name differ from the old one
        // for any value that is not empty.
        GroupStore::Rename(v, v + v.left(2));
        EXPECT_EQ(GroupStore::NameOf(v), v + v.left(2));

        // The value is used as the id, name, group and password at once, so a leak into any other
        // column or row shows up as a mismatch.
        ASSERT_EQ(UserStore::Add(v, v, v, v), UserStore::AddResult::Added);
        EXPECT_EQ(UserStore::Add(v, v, v, v), UserStore::AddResult::IdTaken);
        const Recordset row = UserStore::Row(v);
        ASSERT_EQ(row.RecordCount(), 1);
        EXPECT_EQ(row.at(0, QStringLiteral("USERID")).toString(), v);
        EXPECT_EQ(row.at(0, QStringLiteral("USERNAME")).toString(), v);
        EXPECT_EQ(row.at(0, QStringLiteral("GROUPID")).toString(), v);
        EXPECT_EQ(UserStore::CheckPassword(v, v), UserStore::PasswordCheck::Right);
        EXPECT_TRUE(GroupStore::HasLiveUsers(v));

        // The name is cut to five characters and a single quote is appended to the password; both
        // are read back, by a raw query and by CheckPassword.
        UserStore::Update(v, v.left(5), v, v + QStringLiteral("'"));
        EXPECT_EQ(field(QStringLiteral("select USERNAME from IUser where USERID=?"), v).toString(), v.left(5));
        EXPECT_EQ(UserStore::CheckPassword(v, v + QStringLiteral("'")), UserStore::PasswordCheck::Right);
        EXPECT_TRUE(UserStore::SetPassword(v, QStringLiteral("--")));
        EXPECT_EQ(UserStore::CheckPassword(v, QStringLiteral("--")), UserStore::PasswordCheck::Right);
    }
    // Each value added exactly one user row and one group row.
    EXPECT_EQ(rows("IUser"), users + values.size());
    EXPECT_EQ(rows("IGroup"), groups + values.size());

    // Deleting one value's group takes its users and nobody else's.
    GroupStore::Delete(values[3]);
    EXPECT_FALSE(GroupStore::IsLive(values[3]));
    EXPECT_EQ(field(QStringLiteral("select RecStatus from IUser where USERID=?"), values[3]).toString(), QStringLiteral("D"));
    EXPECT_EQ(UserStore::List().RecordCount(), liveUsers + values.size() - 1);
    EXPECT_EQ(GroupStore::List().RecordCount(), liveGroups + values.size() - 1);
}
