#pragma once
// What a database failure means to the person at the keyboard. The engine
// words its failures for programmers ("database is locked"); every box that
// reports one leads with a Chinese sentence that says what happened and what
// can be done, and keeps the engine's own text only as a detail below it.
#include "platform/DbError.h"

#include <QString>

namespace pellory {

enum class DbCause {
    Other,        // anything without a sentence of its own
    Busy,         // another program holds the file's write lock
    ReadOnlyFile, // the file itself may not be written
    Folder,       // the file's folder may not be written or read (or the file not opened)
    DiskFull,
    NotADatabase, // a foreign file, or the key does not open it
    Damaged,
    IoError,
    MissingFile,
    NoPermission, // the file itself may not be read
};

// The text Connection gives when the file it is asked to open does not exist.
inline constexpr const char16_t* kMissingDbFileText = u"找不到数据库文件: ";
// The text given for a database file of 0 bytes, which the engine would take
// for an empty database.
inline constexpr const char16_t* kEmptyDbFileText = u"数据库文件是空的（0 字节），不是本系统的数据库: ";
// The text given for a database file the user may not read.
inline constexpr const char16_t* kNoPermissionDbFileText = u"没有读取数据库文件的权限: ";

// The cause behind an engine failure number (primary or extended) and its
// text; the text decides when the number is lost (a failure rethrown as a
// plain error) or too general.
DbCause dbCauseOf(int number, const QString& text);
inline DbCause dbCauseOf(const DbError& e) { return dbCauseOf(e.number(), e.description()); }

// One Chinese sentence for a cause; empty for Other.
QString dbCauseSentence(DbCause cause);

// The text of a box that reports a failure: the cause's sentence on the first
// line, the engine's text on the next as a detail. A failure without a cause
// of its own whose text is already Chinese (the programs' own refusals) is
// shown as it is; one worded only in English gets a general sentence first.
QString dbFailureText(int number, const QString& text);
inline QString dbFailureText(const DbError& e) { return dbFailureText(e.number(), e.description()); }

// The three-line report of a failure the programs cannot go on from
// (start-up, a memo's save): its cause's sentence, or for a failure without
// one "请联系程序开发员，错误信息:", then "ErrNumber: n" and
// "ErrDescription:text", joined by eol.
QString dbErrorReport(int number, const QString& text, const QString& eol);

// The detail line's lead-in.
inline constexpr const char16_t* kDbDetailLead = u"详细信息：";

// Whether a text has a Chinese character in it.
bool hasChinese(const QString& text);

// Text that cannot be stored as it was typed: a NUL would end a statement
// inside its text, and a lone UTF-16 surrogate (half of a character, from a
// paste) would be stored as "?". Returns the refusal to show, or "" when the
// text can be stored.
QString unstorableTextReason(const QString& text);

} // namespace pellory
