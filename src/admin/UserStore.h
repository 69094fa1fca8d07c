#pragma once
// The statements behind the user and group windows, the add-user wizard and
// the password change. Every write is one transaction; every value, encoded
// passwords included (an encoded password can hold a quote), is bound, never
// written into the statement, and a password is stored and checked only
// through ModMain::EncodePassword.
#include "core/SqlPieces.h"
#include "platform/Recordset.h"

#include <QString>

#include <optional>

namespace pellory {

// Whether the signed-in user belongs to the administrators' group.
bool LoginIsAdministrator();

class UserStore {
public:
    // Id and name of the live users by id.
    static Recordset List();
    // Every field of the user's row, deleted or not; no row when none has the id.
    static Recordset Row(const QString& id);
    enum class AddResult { Added, IdTaken };
    // Adds a user with the clear password encoded, unless a row, deleted or
    // live, already has the id. Sys and RecStatus are left empty.
    static AddResult Add(const QString& id, const QString& name, const QString& password, const QString& group);
    // Writes a user's name and group, and the password only when one is
    // given: without one the stored password stays as it is.
    static void Update(const QString& id, const QString& name, const QString& group,
                       const std::optional<QString>& password = std::nullopt);
    // Whether the user's row was delivered with the database (Sys "0").
    static bool IsDelivered(const QString& id);
    // Marks the user deleted.
    static void Delete(const QString& id);

    enum class PasswordCheck { NoUser, Wrong, Right };
    // Compares typed, encoded as sign-in encodes it, with the stored password.
    static PasswordCheck CheckPassword(const QString& id, const QString& typed);
    // Stores a new password for the user; false when no row has the id.
    static bool SetPassword(const QString& id, const QString& password);
};

class GroupStore {
public:
    // Code and name of the live groups by code.
    static Recordset List();
    enum class AddResult { Added, CodeTaken };
    // Adds a group unless a row, deleted or live, already has the code.
    static AddResult Add(const QString& code, const QString& name);
    static void Rename(const QString& code, const QString& name);
    // Whether the group was delivered with the database (Sys "0").
    static bool IsDelivered(const QString& code);
    static bool HasLiveUsers(const QString& code);
    // Marks the group deleted and, in the same transaction, every user of it.
    static void Delete(const QString& code);
    // Whether a group of that code exists (deleted ones count), and its name.
    static std::optional<QString> NameOf(const QString& code);
    // Whether a live group has the code.
    static bool IsLive(const QString& code);
};

} // namespace pellory
