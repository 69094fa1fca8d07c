#include "core/ClsMainBase.h"

#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "platform/WindowLifetime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pellory {

namespace {

// The first field of the first row as trimmed text (Null as ""); Empty for
// no row.
Value firstField(const Recordset& rs)
{
    if (rs.RecordCount() > 0 && rs.FieldCount() > 0)
        return Value(ClsMainBase::NulltoStr(rs.at(0, 0)));
    return Value();
}

// The last n characters of s (all of it when shorter; "" for n <= 0).
QString rightOf(const QString& s, int n)
{
    return n <= 0 ? QString() : s.right(n);
}

// Whole part of a / 2, rounded towards minus infinity, as placements need it.
int halfFloor(int a)
{
    return static_cast<int>(std::floor(a / 2.0));
}

void letMessagesRun()
{
    if (QCoreApplication::instance())
        LetEventsRunInHandler();
}

void refuseDigit()
{
    MsgBox(QStringLiteral("请输入数字"), mb::Exclamation);
}

void refuseLetter()
{
    MsgBox(QStringLiteral("请输入字母！"), mb::Exclamation);
}

// The client area windows are placed in: an MDI frame's workspace, a main
// window's central widget, or the window itself.
QWidget* clientAreaOf(QWidget* main)
{
    if (auto* mw = qobject_cast<QMainWindow*>(main)) {
        if (auto* mdi = qobject_cast<QMdiArea*>(mw->centralWidget()))
            return mdi->viewport();
        if (mw->centralWidget())
            return mw->centralWidget();
    }
    return main;
}

// A text formatted as an amount when it reads wholly as a number; any other
// text (the empty one too) is shown as it is.
// A number field as "##########0.00": the figure itself, not its 15-digit
// text, which would lose the cents of a total past ten trillion.
QString amountText(const Value& field)
{
    if (field.type() == Value::Type::Real || field.type() == Value::Type::Integer)
        return ClsMainGrids::FormatAmount(field.toDouble());
    const QString text = ClsMainBase::NulltoStr(field);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? ClsMainGrids::FormatAmount(value) : text;
}

} // namespace

QString Trim(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    return s.mid(begin, end - begin);
}

QString ClsMainBase::GetSystemPath() const
{
    // Start-up only looks for the database here; with none, nothing may be
    // left behind. A folder that holds a database exists already.
    return paths::systemDirPath();
}

QString ClsMainBase::GetWinPath() const
{
    return paths::windowsDir();
}

QDate ClsMainBase::MonFirstDay(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QString ClsMainBase::SingleStrConv(const QString& s)
{
    QString t = Trim(s);
    t.replace(u'\'', QStringLiteral("''"));
    return t;
}

bool ClsMainBase::DigitalKeyPasses(int KeyAscii)
{
    return (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == '.' || KeyAscii == 13
        || KeyAscii == 0;
}

bool ClsMainBase::AlphabetKeyPasses(int KeyAscii)
{
    return (KeyAscii >= 'A' && KeyAscii <= 'Z') || (KeyAscii >= 'a' && KeyAscii <= 'z');
}

void ClsMainBase::ChkDigital(int& KeyAscii)
{
    if (DigitalKeyPasses(KeyAscii))
        return;
    KeyAscii = 0;
    refuseDigit();
}

void ClsMainBase::ChkAlphabet(int& KeyAscii)
{
    if (AlphabetKeyPasses(KeyAscii))
        return;
    KeyAscii = 0;
    refuseLetter();
}

void ClsMainBase::InstallDigitalFilter(QWidget* box)
{
    new TypedCharFilter(box, {nullptr, &DigitalKeyPasses, &refuseDigit});
}

void ClsMainBase::InstallAmountFilter(QWidget* box)
{
    // A Chinese input method types the full-width stop where the user means
    // the decimal point. The full-width comma is refused like the ASCII one:
    // "1，000" is a thousand to its writer, not 1.000.
    const auto toPoint = [](int key) { return key == 0x3002 ? int('.') : key; };
    new TypedCharFilter(box, {toPoint, &DigitalKeyPasses, &refuseDigit});
}

void ClsMainBase::InstallAlphabetFilter(QWidget* box)
{
    new TypedCharFilter(box, {nullptr, &AlphabetKeyPasses, &refuseLetter});
}

QWidget* placedWidget(QWidget* w)
{
    if (!w)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return sub;
    return w;
}

void MessagePump::run()
{
    if (since_.isValid() && since_.elapsed() < 50)
        return;
    LetEventsRunInHandler(QEventLoop::ExcludeUserInputEvents);
    since_.start();
}

bool IsClosed(QWidget* w)
{
    QWidget* shown = placedWidget(w);
    // Closing hides a window and, when it deletes itself on close, takes
    // that attribute away as it asks for the deletion.
    return !shown || (shown->isHidden() && !shown->testAttribute(Qt::WA_DeleteOnClose));
}

bool BringBack(QWidget* w)
{
    if (IsClosed(w))
        return false;
    QWidget* shown = placedWidget(w);
    if (shown->isMinimized())
        shown->showNormal();
    shown->show();
    shown->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(shown); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        shown->activateWindow();
    return true;
}

void ClsMainBase::CenterForm(QWidget* main, QWidget* child)
{
    if (!main || !child)
        return;
    QWidget* moved = placedWidget(child);
    QWidget* client = clientAreaOf(main);
    const QSize inner = client->size();
    const QSize outer = moved->frameGeometry().size();
    const QPoint at(halfFloor(inner.width() - outer.width()), halfFloor(inner.height() - outer.height()));
    if (moved->isWindow())
        moved->move(client->mapToGlobal(at));
    else
        moved->move(at);
}

QString ClsMainBase::GetNo(const QString& table, const QString& field, const QString& condition, qint16 width) const
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select Max(") + field + QStringLiteral(") From  ") + table
                                              + QStringLiteral(" where ") + condition + QStringLiteral(" "));
    // Widths past seven still give width characters.
    const QString zeros(qMax<int>(width, 7), u'0');
    const Value max = rs.RecordCount() > 0 ? rs.at(0, 0) : Value::null();
    if (max.isNull() || max.isEmpty())
        return rightOf(zeros.left(zeros.size() - 1) + u'1', width);
    const double n = Value::leadingNumber(rightOf(max.toString(), width));
    return rightOf(zeros + Value(n + 1).toString(), width);
}

qint32 ClsMainBase::GetDtlID() const
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("Select Max(ID) From  Tbl_InExData "));
    const Value max = rs.RecordCount() > 0 ? rs.at(0, 0) : Value::null();
    if (max.isNull())
        return 1;
    return static_cast<qint32>(max.toInt64() + 1);
}

QString ClsMainBase::NulltoStr(const Value& v)
{
    return v.isNull() ? QString() : Trim(v.toString());
}

double ClsMainBase::NulltoInt(const Value& v)
{
    // A stored number is taken as it is: through its 15-digit text a
    // balance correction would put back a slightly different amount.
    if (v.isNumber())
        return v.toDouble();
    return v.isNull() ? 0.0 : Value::leadingNumber(v.toString());
}

Value ClsMainBase::GetFieldValue(const QString& sql) const
{
    return sql.isEmpty() ? Value() : firstField(DbConnection.Execute(sql));
}

Value ClsMainBase::GetFieldValue(const QString& sql, const std::vector<Value>& values) const
{
    return firstField(DbConnection.Execute(sql, values));
}

bool ClsMainBase::DataExist(const QString& table, const QString& field, const QString& value,
                            const QString& condition) const
{
    // The value is bound, so it is compared exactly as given, quotes and all.
    QString sql = QStringLiteral("Select ") + field + QStringLiteral(" From ") + table + QStringLiteral(" Where ")
        + field + QStringLiteral("=?");
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    return DbConnection.Execute(sql, {value}).RecordCount() >= 1;
}

bool ClsMainBase::isExist(const QString& sql) const
{
    return DbConnection.Execute(sql).RecordCount() >= 1;
}

QString ClsMainBase::GetServerTime() const
{
    const Recordset rs = DbConnection.Execute(QStringLiteral("select now()"));
    const QString text = rs.RecordCount() > 0 ? rs.at(0, 0).toString() : QString();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime t = QDateTime::fromString(text, format);
    return t.isValid() ? t.toString(format) : text;
}

void ClsMainBase::GetBackMonDate(qint16 year, qint16 month, qint16 monthsBack, qint16& outYear, qint16& outMonth)
{
    // Counted in months from year 0, so that going back a year or more (or
    // forward, for a negative count) lands on the right month too.
    const int total = year * 12 + (month - 1) - monthsBack;
    const int y = static_cast<int>(std::floor(total / 12.0));
    outYear = static_cast<qint16>(y);
    outMonth = static_cast<qint16>(total - y * 12 + 1);
}

void ClsMainBase::FormAnimB4(QWidget* w)
{
    if (!w)
        return;
    QWidget* t = placedWidget(w);
    formHeight_ = twips::fromPixels(t->height());
    formWidth_ = twips::fromPixels(t->width());
    const QScreen* screen = t->screen() ? t->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->geometry().size() : QSize();
    const int left = halfFloor(twips::fromPixels(area.width()) - formWidth_);
    const int top = halfFloor(twips::fromPixels(area.height()) - formHeight_);
    t->move(twips::toPixels(left), twips::toPixels(top));
    t->repaint();
    t->resize(t->width(), 0);
    t->resize(0, 0);
}

double ClsMainBase::GetBillRate(const QString& a, const QString& b) const
{
    const auto rate = [this](const QString& code) {
        return GetFieldValue(QStringLiteral("Select PPrice From BillRate Where Acode=? and ") + LiveRecord(), {Trim(code)})
            .toDouble();
    };
    const double ra = rate(a);
    const double rb = rate(b);
    return rb == 0.0 ? 0.0 : ra / rb;
}

QString ClsMainBase::GetBillType(qint32 id) const
{
    return GetFieldValue(QStringLiteral("Select Bill From AccountInfo Where ID=?"), {id}).toString();
}

bool ClsMainBase::ChkBillType(qint32 id1, qint32 id2) const
{
    return GetBillType(id1) == GetBillType(id2);
}

QString ClsMainBase::GetMultiRowInOneRow(const Recordset& rs) const
{
    QString out;
    const auto field = [&rs](int row, int f) { return f < rs.FieldCount() ? rs.at(row, f) : Value::null(); };
    for (int r = 0; r < rs.RecordCount(); ++r) {
        letMessagesRun();
        out += amountText(field(r, 0)) + NulltoStr(field(r, 1)) + u'、';
    }
    if (out.endsWith(u'、'))
        out.chop(1);
    return out;
}

QString ClsMainBase::TxtFile_Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = DecodeText(file.readAll());
    // A line ends at CR LF, CR or LF; every line, the last one too, comes back
    // ended by CR LF.
    QString out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        out += QStringView(text).mid(start, i - start);
        out += QStringLiteral("\r\n");
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        out += QStringView(text).mid(start);
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace pellory
