#pragma once
// The statements behind the sign-in window.
#include "platform/Recordset.h"

#include <QString>

namespace pellory {

class SignInStore {
public:
    // The ids the sign-in list offers: every live user's, in order. Text,
    // because the list is filled by ClsMain's statement-taking member.
    static QString UserIdsSql();
    // Whether a live user has the id: a deleted user signs in as little as an
    // unknown id.
    static bool UserExists(const QString& id);
    // USERID, PSWORD, GROUPID and UserName of the live user whose stored
    // password equals the encoded one; no row when the password is wrong.
    static Recordset Match(const QString& id, const QString& encodedPassword);
    // How many times the programs have been started.
    static double UseCount();
};

} // namespace pellory
