#include "core/ClsMainGrids.h"

#include "core/ClsMainBase.h"
#include "core/Globals.h"
#include "platform/Amount.h"
#include "platform/FlexGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <memory>
#include <cmath>
#include <cstring>
#include <optional>

namespace pellory {

namespace {

// One fill at a time per combo or grid. A timer or any other message that
// runs during a fill and starts a fill of the same control is turned away
// (entered() is false): two fills writing one grid would mix their rows.
// The guard also notices a control destroyed while messages ran.
class FillGuard {
public:
    explicit FillGuard(QObject* target, bool quiet = false)
        : target_(target), alive_(target), entered_(!active().contains(target))
    {
        if (!entered_)
            return;
        active().insert(target);
        // Filling a combo is not a user's choice: it sends no change signals.
        if (quiet)
            blocked_ = std::optional<bool>(target->blockSignals(true));
    }
    ~FillGuard()
    {
        if (!entered_)
            return;
        active().remove(target_);
        if (alive_ && blocked_)
            alive_->blockSignals(*blocked_);
    }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

    bool entered() const { return entered_; }
    bool alive() const { return !alive_.isNull(); }
    // Lets the signals through again before the last step of a fill.
    void release()
    {
        if (alive_ && blocked_)
            alive_->blockSignals(*blocked_);
        blocked_.reset();
    }

private:
    static QSet<const QObject*>& active()
    {
        static QSet<const QObject*> set;
        return set;
    }
    const QObject* target_;
    QPointer<QObject> alive_;
    bool entered_;
    std::optional<bool> blocked_;
};

void requireFields(const Recordset& rs, int needed)
{
    if (rs.RecordCount() > 0 && rs.FieldCount() < needed)
        throw DbError(3265, QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
}

// Refills the combo from the rows, one addRow call a row. False when the
// fill was turned away or the combo went away while messages ran.
template <class AddRow>
bool refillCombo(QComboBox& cbo, FillGuard& guard, const Recordset& rs, int fieldsNeeded, AddRow addRow)
{
    if (!guard.entered())
        return false;
    requireFields(rs, fieldsNeeded);
    cbo.clear();
    MessagePump pump;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        pump.run();
        if (!guard.alive())
            return false;
        addRow(rs, r);
    }
    return true;
}

QString pieceOf(const Recordset& rs, int row, int field)
{
    return rs.at(row, field).toString().trimmed();
}

using RowCells = FlexGridModel::RowCells;

void appendAmount(RowCells& cells, double value)
{
    // "#########0.00": the figure to its nearest cent, through the one money
    // formatter. A value beyond whole cents (no amount, but a numeric column
    // may hold anything) keeps all its digits.
    if (!std::isfinite(value) || std::fabs(value) >= 9e13) {
        cells.append(QString::number(value, 'f', 2));
        return;
    }
    char buf[32];
    cells.append(QLatin1StringView(buf, FormatCentsTo(ToCents(value), buf)));
}

bool isBlank(QChar ch)
{
    // No blank lies past U+3000 (the ideographic space): the letters of a
    // Chinese text are told apart without the character tables.
    return ch.unicode() <= 0x3000 && ch.isSpace();
}

// A text trimmed of blanks at either end. A tab inside it shows as a blank,
// as the grid's rows are read and written as tab-separated text elsewhere
// (AddItem, SetRowText). hasTab: whether the text may hold a tab at all.
void trimCell(RowCells& cells, bool hasTab)
{
    QChar* p = cells.cellData();
    const qsizetype n = cells.cellSize();
    qsizetype first = 0;
    while (first < n && isBlank(p[first]))
        ++first;
    qsizetype end = n;
    while (end > first && isBlank(p[end - 1]))
        --end;
    if (first > 0)
        std::copy(p + first, p + end, p);
    cells.truncateCell(end - first);
    if (hasTab)
        std::replace(p, p + (end - first), QChar(u'\t'), QChar(u' '));
}

void appendText(RowCells& cells, QStringView text)
{
    cells.append(text);
    trimCell(cells, text.contains(u'\t'));
}

// Decodes well-formed UTF-8 into out (room for as many characters as there
// are bytes), noting a tab on the way; returns the end, or nullptr at
// anything else (a broken, overlong or unpaired sequence, a value past
// U+10FFFF, a noncharacter, a byte-order mark in front), which the general
// decoder then takes whole.
QChar* decodePlainUtf8(QByteArrayView utf8, QChar* out, bool& hasTab)
{
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const uchar* const end = p + utf8.size();
    // Compared byte by byte: a library compare per field costs more than
    // the short texts it looks at.
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return nullptr;
    const auto follows = [](uchar b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        const uint c = *p;
        if (c < 0x80) {
            hasTab |= c == '\t';
            *out++ = QChar(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        char32_t u;
        int n;
        if (c >= 0xC2 && c < 0xE0) {
            if (end - p < 2 || !follows(p[1]))
                return nullptr;
            u = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            n = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            if (end - p < 3 || !follows(p[1]) || !follows(p[2]))
                return nullptr;
            u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return nullptr;
            n = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (end - p < 4 || !follows(p[1]) || !follows(p[2]) || !follows(p[3]))
                return nullptr;
            u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return nullptr;
            n = 4;
        } else {
            return nullptr;
        }
        if ((u & 0xFFFE) == 0xFFFE || (u >= 0xFDD0 && u <= 0xFDEF))
            return nullptr;
        if (n == 4) {
            *out++ = QChar(QChar::highSurrogate(u));
            *out++ = QChar(QChar::lowSurrogate(u));
        } else {
            *out++ = QChar(static_cast<char16_t>(u));
        }
        p += n;
    }
    return out;
}

// A text field straight from the engine's UTF-8 into the row, with no string
// made for it on the way.
void appendUtf8Text(RowCells& cells, QByteArrayView utf8, QStringDecoder& decoder)
{
    QChar* out = cells.room(utf8.size());
    bool hasTab = false;
    if (const QChar* end = decodePlainUtf8(utf8, out, hasTab)) {
        cells.commit(end - out);
    } else {
        out = cells.room(decoder.requiredSpace(utf8.size()));
        cells.commit(decoder.appendToBuffer(out, utf8) - out);
        hasTab = std::memchr(utf8.data(), '\t', static_cast<std::size_t>(utf8.size())) != nullptr;
    }
    trimCell(cells, hasTab);
}

void appendGridText(RowCells& cells, const Value& value, bool numeric)
{
    switch (value.type()) {
    case Value::Type::Empty:
    case Value::Type::Null:
        return;
    case Value::Type::Integer: {
        char buf[32];
        char* end = std::to_chars(buf, buf + 24, value.toInt64()).ptr;
        if (numeric) {
            *end++ = '.';
            *end++ = '0';
            *end++ = '0';
        }
        cells.append(QLatin1StringView(buf, end - buf));
        return;
    }
    case Value::Type::Real:
        if (numeric)
            appendAmount(cells, value.toDouble());
        else
            cells.append(value.toString());
        return;
    case Value::Type::Text:
        break;
    }
    const QString text = value.toString();
    if (numeric) {
        // A number stored as text in a number column; other text shows as is.
        bool ok = false;
        const double d = QStringView(text).trimmed().toDouble(&ok);
        if (ok) {
            appendAmount(cells, d);
            return;
        }
    }
    appendText(cells, text);
}

// Column 0 gets the number, field j column j + 1: each cell is formatted
// straight into the row the grid keeps. appendField(j) writes field j.
template <class AppendField>
void buildRowCells(RowCells& cells, int number, int fields, AppendField appendField)
{
    cells.clear();
    char buf[16];
    cells.append(QLatin1StringView(buf, std::to_chars(buf, buf + sizeof buf, number).ptr - buf));
    cells.endCell();
    for (int j = 0; j < fields; ++j) {
        appendField(j);
        cells.endCell();
    }
}

// Letting messages run is due at most every 50 ms; asking the clock on every
// row of a long list would cost more than the rows, so it is asked every
// kPumpRows rows.
constexpr int kPumpRows = 64;

void setFieldAlignments(FlexGrid& grid, const std::vector<char>& numeric)
{
    for (int j = 0; j < static_cast<int>(numeric.size()) && j + 1 < grid.Cols(); ++j)
        grid.setColAlignment(j + 1, numeric[j] ? flex::AlignRightCenter : flex::AlignLeftCenter);
}

void selectFirstRow(FlexGrid& grid)
{
    if (grid.Rows() > 1) {
        grid.setCol(std::min(1, grid.Cols() - 1));
        grid.setRow(1);
        grid.setHighLight(flex::HighlightAlways);
    } else {
        // No data row: the heading row stays current, so list buttons that
        // act on "the current row" find none.
        grid.setRow(0);
        grid.setCol(std::min(1, grid.Cols() - 1));
        grid.setHighLight(flex::HighlightNever);
    }
}

// Fills rows first.. of the grid from the recordset's rows at its cursor,
// numbering them from 1. With `consume` each row's values are let go once
// written, so a long list is not held twice. Returns false when the grid
// went away meanwhile.
bool fillRows(FlexGrid& grid, Recordset& rs, int first, int count, bool setAlignments, bool consume,
              FillGuard& guard)
{
    std::vector<char> numeric(static_cast<std::size_t>(rs.FieldCount()));
    for (int j = 0; j < rs.FieldCount(); ++j)
        numeric[j] = rs.IsNumericField(j);
    if (setAlignments && count > 0)
        setFieldAlignments(grid, numeric);
    FlexGridModel& model = *grid.gridModel();
    FlexGridModel::RowCells cells;
    MessagePump pump;
    // The views hear of the rows written so far before messages run, and
    // once at the end: one notice per block, not per row.
    int unannounced = first;
    for (int i = 0; i < count; ++i) {
        if (i % kPumpRows == 0 && pump.due()) {
            model.rowsWritten(unannounced, first + i - 1);
            unannounced = first + i;
            pump.run();
            if (!guard.alive())
                return false;
        }
        const int row = rs.AbsolutePosition();
        buildRowCells(cells, i + 1, rs.FieldCount(),
                      [&](int j) { appendGridText(cells, rs.at(row, j), numeric[j]); });
        model.setRowCells(first + i, cells, false);
        if (consume)
            rs.ReleaseRow(row);
        rs.MoveNext();
    }
    model.rowsWritten(unannounced, first + count - 1);
    return true;
}

int remainingRows(const Recordset& rs)
{
    return std::max(0, rs.RecordCount() - std::max(0, rs.AbsolutePosition()));
}

QWidget* dropDownOf(QComboBox& cbo)
{
    // The list's popup window is the view's top-level parent.
    return cbo.view()->window();
}

} // namespace

QString ClsMainGrids::FormatAmount(double value)
{
    RowCells cells;
    appendAmount(cells, value);
    return QString(cells.cellData(), cells.cellSize());
}

QString ClsMainGrids::GridText(const Value& value, bool numeric)
{
    RowCells cells;
    appendGridText(cells, value, numeric);
    return QString(cells.cellData(), cells.cellSize());
}

QString ClsMainGrids::GetCboLeftText(const QComboBox& cbo) const
{
    const int index = cbo.currentIndex();
    if (index < 0)
        return QString();
    const QString item = cbo.itemText(index);
    const qsizetype bar = item.indexOf(u'|');
    return bar < 0 ? item : item.left(bar);
}

void ClsMainGrids::IniCbo(QComboBox& cbo, const QString& sql, short layout)
{
    IniCbo(cbo, DbConnection.Execute(sql), layout);
}

void ClsMainGrids::IniCbo(QComboBox& cbo, const Recordset& rows, short layout)
{
    FillGuard guard(&cbo, true);
    const bool known = layout >= 1 && layout <= 3;
    const bool filled = refillCombo(cbo, guard, rows, known ? layout : 0, [&](const Recordset& rs, int r) {
        switch (layout) {
        case 1:
            // A Null shows as an empty entry: one bad row must not leave the
            // sign-in list unfilled for everybody.
            cbo.addItem(pieceOf(rs, r, 0));
            break;
        case 2:
            cbo.addItem(pieceOf(rs, r, 0) + QStringLiteral("|\t") + pieceOf(rs, r, 1));
            break;
        case 3:
            cbo.addItem(pieceOf(rs, r, 0) + u'\t' + pieceOf(rs, r, 1) + u'\t' + pieceOf(rs, r, 2));
            break;
        default:
            break;
        }
    });
    if (filled && cbo.count() > 0)
        cbo.setCurrentIndex(-1);
}

void ClsMainGrids::IniCboWithID(QComboBox& cbo, const Recordset& rows)
{
    FillGuard guard(&cbo, true);
    const bool filled = refillCombo(cbo, guard, rows, 2, [&](const Recordset& rs, int r) {
        const double id = Value::leadingNumber(rs.at(r, 0).toString().trimmed());
        const double nearest = std::clamp(std::nearbyint(id), -2147483648.0, 2147483647.0);
        cbo.addItem(pieceOf(rs, r, 1), static_cast<qint32>(nearest));
    });
    if (!filled || cbo.count() == 0)
        return;
    // Adding the first entry picked it without a signal; picking it now is
    // the one change the window hears about.
    cbo.setCurrentIndex(-1);
    guard.release();
    cbo.setCurrentIndex(0);
}

void ClsMainGrids::setCbo(QComboBox& cbo, const Value& value)
{
    const QString wanted = value.toString().trimmed();
    if (value.isNull() || wanted.isEmpty()) {
        cbo.setCurrentIndex(-1);
        return;
    }
    for (int i = cbo.count() - 1; i >= 0; --i) {
        if (cbo.itemText(i) == wanted) {
            cbo.setCurrentIndex(i);
            return;
        }
    }
}

void ClsMainGrids::SetCboItemData(QComboBox& cbo, qint32 id)
{
    for (int i = 0; i < cbo.count(); ++i) {
        const QVariant data = cbo.itemData(i);
        if (data.isValid() && data.toLongLong() == id) {
            cbo.setCurrentIndex(i);
            return;
        }
    }
    cbo.setCurrentIndex(-1);
}

void ClsMainGrids::SetCboHeight(QComboBox& cbo, int height)
{
    if (qobject_cast<QGroupBox*>(cbo.parentWidget()))
        return;
    QAbstractItemView* list = cbo.view();
    const int rowHeight = std::max(1, cbo.count() > 0 ? list->sizeHintForRow(0) : cbo.fontMetrics().height());
    cbo.setMaxVisibleItems(std::max(1, height / rowHeight));
    dropDownOf(cbo)->setMaximumHeight(height);
}

void ClsMainGrids::SetComboWidth(QComboBox& cbo, int width)
{
    dropDownOf(cbo)->setMinimumWidth(width);
}

void ClsMainGrids::SetGridHead(FlexGrid& grid, const QStringList& heads)
{
    grid.setCols(static_cast<int>(heads.size()) + 1);
    grid.setTextMatrix(0, 0, QStringLiteral("序号"));
    grid.setColAlignment(0, flex::AlignCenterCenter);
    grid.setFixedAlignment(0, flex::AlignCenterCenter);
    grid.setRow(0);
    for (int i = 0; i < heads.size(); ++i) {
        grid.setCol(i + 1);
        grid.setCellAlignment(flex::AlignCenterCenter);
        grid.setText(heads[i]);
    }
    grid.setHighLight(flex::HighlightNever);
}

void ClsMainGrids::SetGridColWidth(FlexGrid& grid, const QList<int>& widths)
{
    grid.setCols(static_cast<int>(widths.size()) + 1);
    grid.setColWidth(0, 500);
    grid.setColAlignment(0, flex::AlignCenterCenter);
    for (int i = 0; i < widths.size(); ++i)
        grid.setColWidth(i + 1, widths[i]);
}

void ClsMainGrids::fill(FlexGrid& grid, Recordset& rs, bool consume)
{
    FillGuard guard(&grid);
    if (!guard.entered())
        return;
    const int count = remainingRows(rs);
    grid.setRows(count + 1);
    grid.setCols(rs.FieldCount() + 1);
    const bool filled = fillRows(grid, rs, 1, count, true, consume, guard);
    if (consume)
        rs = Recordset();
    if (!filled)
        return;
    selectFirstRow(grid);
}

void ClsMainGrids::SetFillGridQuery(FlexGrid& grid, const QString& sql, const Connection::Params& params,
                                    const RowSeen& onRow)
{
    auto query = std::make_unique<Query>(DbConnection, sql, params);
    if (!query->TypesDeclared()) {
        // A computed field is a number or text by the values it returns:
        // known only once every row is read.
        query.reset();
        Recordset rs = params.empty() ? DbConnection.Execute(sql) : DbConnection.Execute(sql, params);
        if (onRow)
            for (int r = std::max(0, rs.AbsolutePosition()); r < rs.RecordCount(); ++r)
                onRow([&](int j) { return rs.at(r, j); });
        fill(grid, rs, true);
        return;
    }
    FillGuard guard(&grid);
    if (!guard.entered())
        return;
    const int fields = query->FieldCount();
    std::vector<char> numeric(static_cast<std::size_t>(fields));
    for (int j = 0; j < fields; ++j)
        numeric[j] = query->IsNumericField(j);
    grid.setRows(1);
    grid.setCols(fields + 1);
    FlexGridModel& model = *grid.gridModel();
    FlexGridModel::RowCells cells;
    MessagePump pump;
    // Decoded as a string of the field would be (an initial byte-order mark
    // dropped, a broken sequence shown as the replacement character).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const auto appendField = [&](int j) {
        // A number column's value is a number; a text column's a text, taken
        // as the engine's bytes.
        if (!numeric[j] && query->FieldType(j) == Value::Type::Text)
            appendUtf8Text(cells, query->FieldUtf8(j), utf8);
        else
            appendGridText(cells, query->Field(j), numeric[j]);
    };
    const RowFields fieldOf = [&](int j) { return query->Field(j); };
    // The count is known only at the end: rows are added behind the last and
    // the views hear of them once per block, before messages run and at the
    // end.
    int written = 0;
    struct Announce {
        FlexGridModel& model;
        ~Announce() { model.commitAppended(); }   // also the rows before a failed step
    } announce{model};
    for (;;) {
        if (written % kPumpRows == 0 && pump.due()) {
            model.commitAppended();
            pump.run();
            if (!guard.alive())
                return;
        }
        if (!query->Next())
            break;
        if (written == 0)
            setFieldAlignments(grid, numeric);
        if (onRow)
            onRow(fieldOf);
        buildRowCells(cells, written + 1, fields, appendField);
        model.appendRowCells(cells);
        ++written;
    }
    query.reset();
    model.commitAppended();
    selectFirstRow(grid);
}

void ClsMainGrids::fillAppend(FlexGrid& grid, Recordset& rs, bool consume)
{
    FillGuard guard(&grid);
    if (!guard.entered())
        return;
    const int first = grid.Rows();
    const int count = remainingRows(rs);
    grid.setRows(first + count);
    const bool filled = fillRows(grid, rs, first, count, false, consume, guard);
    if (consume)
        rs = Recordset();
    if (!filled)
        return;
    selectFirstRow(grid);
}

} // namespace pellory
