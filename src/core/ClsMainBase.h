#pragma once
// The shared utility class as every program that links it carries it (the
// update program too): single values and codes from the database, value
// conversion, folders, month arithmetic, key filters, window placement, text
// files and the current login. The combo and grid members come from
// ClsMainGrids; the main program's ClsMain adds the dialogs, the file copy and
// the grow-in animation.
#include "core/ClsMainGrids.h"
#include "platform/Value.h"

#include <QElapsedTimer>
#include <QDate>
#include <QString>
#include <vector>

class QWidget;

namespace pellory {

// Removes leading and trailing blanks (spaces only: tabs and line breaks
// belong to the text).
QString Trim(const QString& s);

class ClsMainBase : public ClsMainGrids {
public:
    // Folders: the programs' home folder and the "system" folder that holds the
    // database; "" when the folder cannot be had.
    QString GetSystemPath() const;
    QString GetWinPath() const;

    static QDate MonFirstDay(const QDate& d);

    // Trimmed, each single quote doubled: the only way text goes into SQL.
    static QString SingleStrConv(const QString& s);

    // Key filters of the amount boxes (digits, ".", Backspace, Enter) and of
    // the user-id boxes (letters). A refused key becomes 0 after a message.
    static void ChkDigital(int& KeyAscii);
    static void ChkAlphabet(int& KeyAscii);
    static bool DigitalKeyPasses(int KeyAscii);
    static bool AlphabetKeyPasses(int KeyAscii);
    // The same rules as filters over a box's key presses and input-method
    // commits. The amount filter first turns the full-width stop and comma
    // into ".".
    static void InstallDigitalFilter(QWidget* box);
    static void InstallAmountFilter(QWidget* box);
    static void InstallAlphabetFilter(QWidget* box);

    // Centres child (an MDI child or a window) in main's client area.
    static void CenterForm(QWidget* main, QWidget* child);

    // The next code: the largest value of field among the rows that match
    // condition, plus one, zero-padded to width characters.
    QString GetNo(const QString& table, const QString& field, const QString& condition, qint16 width) const;
    // The next Tbl_InExData.ID (deleted rows count).
    qint32 GetDtlID() const;

    static QString NulltoStr(const Value& v);
    static double NulltoInt(const Value& v);
    // The first field of the first row as trimmed text (Null as ""), or an
    // Empty value when the query gives no row or sql is "". Empty reads as
    // "" and as 0, and tells itself apart with isEmpty().
    Value GetFieldValue(const QString& sql) const;
    // The same for a statement with bound values ("?" in sql).
    Value GetFieldValue(const QString& sql, const std::vector<Value>& values) const;

    QString PubLoginID() const { return loginId_; }
    void PubLoginID(const QString& id) { loginId_ = id; }
    Value PubLoginGroupID() const { return Value(loginGroupId_); }
    void PubLoginGroupID(const Value& groupId) { loginGroupId_ = groupId.toString(); }

    // Whether a row of table has field = value (and the condition, when one
    // is given). The value is bound: it is compared exactly as given.
    bool DataExist(const QString& table, const QString& field, const QString& value, const QString& condition) const;
    bool isExist(const QString& sql) const;

    // The database's clock as "YYYY-MM-DD HH:MM:SS".
    QString GetServerTime() const;

    // The year and month n months before year/month.
    static void GetBackMonDate(qint16 year, qint16 month, qint16 monthsBack, qint16& outYear, qint16& outMonth);

    QString PubLoginName() const { return loginName_; }
    void PubLoginName(const QString& name) { loginName_ = name; }

    // Saves a window's size, centres it on the screen and collapses it; the
    // main program's FormAnim grows it back.
    void FormAnimB4(QWidget* w);
    qint32 FormWidth() const { return formWidth_; }
    void FormWidth(qint32 twips) { formWidth_ = twips; }
    qint32 FormHeight() const { return formHeight_; }
    void FormHeight(qint32 twips) { formHeight_ = twips; }

    // The factor from currency a to currency b (0 when b has no live rate).
    double GetBillRate(const QString& a, const QString& b) const;
    // Whether two accounts have the same currency (two missing accounts do).
    bool ChkBillType(qint32 id1, qint32 id2) const;
    QString GetBillType(qint32 id) const;
    // Amount and currency of each row in one line: "56.50A、20.00B".
    QString GetMultiRowInOneRow(const Recordset& rows) const;

    // The whole text of a file, each line ended by CR LF; what could be read
    // ("" for a missing file) when reading fails.
    static QString TxtFile_Read(const QString& path);

private:
    QString loginId_;
    QString loginGroupId_;
    QString loginName_;
    qint32 formWidth_ = 0;
    qint32 formHeight_ = 0;
};

// The widget that moves and resizes for w: its MDI sub-window when it has one
// (nullptr for nullptr).
QWidget* placedWidget(QWidget* w);
// Whether window w has closed (or is gone). A window that deletes itself on
// close can stay a while after closing, hidden, until no handler of its own
// is running any more; it is closed all the same.
bool IsClosed(QWidget* w);
// Brings an open window back: restored, shown, in front and active. A window
// that has closed is not brought back: false, and the caller opens a new one.
bool BringBack(QWidget* w);

// Lets pending window messages run during a long loop so the window
// repaints: at the first step and then every 50 ms, not on every step (one
// round of messages per row would cost more than the loop). Clicks and keys
// wait until the loop has ended, so a second click cannot start the handler
// that is looping again while it runs.
class MessagePump {
public:
    void run();
    // Whether run() would let messages run now.
    bool due() const { return !since_.isValid() || since_.elapsed() >= 50; }

private:
    QElapsedTimer since_;
};

} // namespace pellory
