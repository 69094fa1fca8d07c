/*
 * Holds a grid of text whose row 0 is the heading row and whose other rows become the rows of a Qt
 * table view: FlexGrid presents FlexGridModel. The model keeps each row as one run of characters
 * in shared blocks, with its cells joined by tabs. at_ holds each row's block position and ends_
 * holds the end offset of every cell, so a cell is a view into its block and no per-cell strings
 * exist. Rewriting a row appends its new text and leaves the old text behind as waste, which
 * packIfWasteful reclaims. The view keeps a current row and column in grid numbering, spans merged
 * runs, widens columns to fit figures and tells assistive tools about focus and selection.
 */
#include "platform/FlexGrid.h"

#include "platform/FlexGridAccessible.h"
#include "platform/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPalette>
#include <QStyle>
#include <QtMath>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace pellory {

namespace {

constexpr QChar kSep = u'\t';

// Maps the grid's alignment codes to Qt flags. Any other code, the general one included, aligns by
// content: text that parses as a number, such as " 12.5 ", goes right and anything else goes left,
// both centred vertically.
Qt::Alignment toQt(int alignment, QStringView text)
{
    switch (alignment) {
    case flex::AlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flex::AlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case flex::AlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flex::AlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flex::AlignCenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case flex::AlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flex::AlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flex::AlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flex::AlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: {
        bool number = false;
        (void)text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

// Packs a row and column into one hash key, with the row in the high 32 bits and the column in the
// low. The key for (3, 2) is 0x0000000300000002, and key >> 32 gives the row back.
quint64 cellKey(int row, int col)
{
    return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(col);
}

} // namespace

// ---------------------------------------------------------------- model

namespace {

// Characters per block of row text: large enough that a long list needs a
// few hundred blocks, small enough that a short list wastes little.
constexpr qsizetype kBlockChars = 32 * 1024;
// Empty blocks kept for the next rows.
constexpr std::size_t kSpareBlocks = 4;

} // namespace

// Grows the buffer to the largest of 256 characters, twice the old capacity and the size needed,
// copying only the size_ characters in use. The floor of 256 and the doubling keep repeated
// appends from reallocating each time.
void FlexGridModel::RowCells::grow(qsizetype n)
{
    const qsizetype cap = std::max({qsizetype(256), cap_ * 2, size_ + n});
    auto buf = std::make_unique_for_overwrite<QChar[]>(static_cast<std::size_t>(cap));
    std::copy_n(buf_.get(), size_, buf.get());
    buf_ = std::move(buf);
    cap_ = cap;
}

// Starts with one row (the heading) and one column: one empty row position, one cell end of 0, and
// general alignments.
FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent), at_(1), ends_(1, 0), colAlign_(1, flex::AlignGeneral), fixedAlign_(1, flex::AlignGeneral)
{
}

// Throws for any cell outside the grid; the heading row 0 counts as inside.
void FlexGridModel::checkCell(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        throw std::out_of_range("grid cell out of range");
}

// A row's length is the end of its last cell, because cells run from offset 0 joined by one tab
// each. An empty row has no block and length 0.
qsizetype FlexGridModel::rowLength(int row) const
{
    return at_[row].block == kNoBlock ? 0 : ends_[endAt(row, cols_ - 1)];
}

QStringView FlexGridModel::rowText(int row) const
{
    const RowAt at = at_[row];
    if (at.block == kNoBlock)
        return {};
    return QStringView(blocks_[at.block].chars.get() + at.offset, ends_[endAt(row, cols_ - 1)]);
}

// Cell col runs from one past the previous cell's end (past the tab) to its own end. With ends {1,
// 4, 5} for "a<tab>bb<tab>", cell 1 covers offsets 2 to 4, "bb", and cell 2 is empty.
QStringView FlexGridModel::cell(int row, int col) const
{
    const RowAt at = at_[row];
    if (at.block == kNoBlock)
        return {};
    const quint32 end = ends_[endAt(row, col)];
    const quint32 start = col == 0 ? 0 : ends_[endAt(row, col - 1)] + 1;
    return QStringView(blocks_[at.block].chars.get() + at.offset + start, end - start);
}

// Forgets the row's position and counts its characters as waste; the characters stay in their
// block until packIfWasteful or recycle runs.
void FlexGridModel::dropRow(int row)
{
    waste_ += rowLength(row);
    at_[row] = RowAt();
}

// Keeps up to kSpareBlocks standard-size blocks, emptied, for later rows. Oversized blocks made
// for one long row are freed, and the vector passed in always ends up empty.
void FlexGridModel::recycle(std::vector<Block>& blocks)
{
    for (Block& b : blocks) {
        if (b.cap == kBlockChars && spare_.size() < kSpareBlocks) {
            b.size = 0;
            spare_.push_back(std::move(b));
        }
    }
    blocks.clear();
}

// Reserves n characters for the row at the end of the last block and returns where to write them;
// the row's old text becomes waste first. If the last block lacks room for n, it is left with its
// gap and a spare or new block follows it.
QChar* FlexGridModel::place(int row, qsizetype n)
{
    dropRow(row);
    if (blocks_.empty() || blocks_.back().cap - blocks_.back().size < n) {
        if (n <= kBlockChars && !spare_.empty()) {
            blocks_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            // A row longer than a block gets a block of its own.
            Block b;
            b.cap = std::max(kBlockChars, n);
            b.chars = std::make_unique_for_overwrite<QChar[]>(static_cast<std::size_t>(b.cap));
            blocks_.push_back(std::move(b));
        }
    }
    Block& b = blocks_.back();
    at_[row] = RowAt{static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(b.size)};
    QChar* out = b.chars.get() + b.size;
    b.size += n;
    return out;
}

void FlexGridModel::packIfWasteful()
{
    // Rows rewritten one by one leave their old characters behind; once
    // they outweigh the live ones, the live rows move into new blocks.
    qsizetype total = 0;
    for (const Block& b : blocks_)
        total += b.size;
    // Packs only when the waste is at least one block and no less than the live characters. With
    // 40 000 live and 30 000 wasted nothing moves; with 30 000 live and 40 000 wasted every row is
    // copied.
    if (waste_ < kBlockChars || waste_ < total - waste_)
        return;
    // The old blocks stay alive until every live row has been copied out of them by place, which
    // writes into the fresh blocks_.
    std::vector<Block> old = std::move(blocks_);
    blocks_.clear();
    waste_ = 0;
    for (int r = 0; r < rows_; ++r) {
        const RowAt at = at_[r];
        if (at.block == kNoBlock)
            continue;
        const qsizetype n = ends_[endAt(r, cols_ - 1)];
        const QChar* from = old[at.block].chars.get() + at.offset;
        at_[r] = RowAt();
        std::copy_n(from, n, place(r, n));
    }
    waste_ = 0;
    recycle(old);
}

void FlexGridModel::storeRow(int row, QStringView tabbed)
{
    // Keep exactly cols_ pieces: cut after the last wanted one, or pad with
    // empty cells. The cell ends are found in the same pass.
    std::vector<quint32> ends(static_cast<std::size_t>(cols_));
    qsizetype cut = tabbed.size();
    int piece = 0;
    // Once cols_ - 1 tabs are found, the next one starts text beyond the last column: for 2
    // columns, "a<tab>b<tab>c" is cut to "a<tab>b".
    for (qsizetype at = tabbed.indexOf(kSep); at >= 0; at = tabbed.indexOf(kSep, at + 1)) {
        if (piece == cols_ - 1) {
            cut = at;
            break;
        }
        ends[piece++] = static_cast<quint32>(at);
    }
    // The last piece kept ends at the cut, which is the text's end when nothing was cut. Each
    // missing cell after it ends one past the one before, on a padding tab. For 3 columns and
    // "a<tab>bb", the ends are {1, 4, 5} and the stored row is "a<tab>bb<tab>".
    ends[piece] = static_cast<quint32>(cut);
    const int pad = cols_ - 1 - piece;
    for (int p = piece + 1; p < cols_; ++p)
        ends[p] = ends[p - 1] + 1;
    QChar* out = place(row, cut + pad);
    std::copy_n(tabbed.data(), cut, out);
    std::fill_n(out + cut, pad, kSep);
    std::copy(ends.begin(), ends.end(), ends_.begin() + static_cast<std::ptrdiff_t>(endAt(row, 0)));
    packIfWasteful();
}

// Row 0 is the header, so its change reaches views as a header change; grid row r is model row r -
// 1.
void FlexGridModel::emitRowChanged(int row)
{
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, cols_ - 1));
}

// The heading row always stays, so any count below 1 becomes 1. Removing grid rows rows to rows_-1
// removes model rows rows-1 to rows_-2, and the per-cell alignments of those rows go with them.
void FlexGridModel::setRows(int rows)
{
    rows = std::max(rows, 1);
    if (rows == rows_)
        return;
    if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows - 1, rows_ - 2);
        for (int r = rows; r < rows_; ++r)
            dropRow(r);
        at_.resize(rows);
        ends_.resize(static_cast<std::size_t>(rows) * cols_);
        for (auto it = cellAlign_.begin(); it != cellAlign_.end();)
            it = static_cast<int>(it.key() >> 32) >= rows ? cellAlign_.erase(it) : std::next(it);
        rows_ = rows;
        if (rows_ == 1 && rowLength(0) == 0) {
            // Nothing left worth keeping: the blocks go at once.
            recycle(blocks_);
            waste_ = 0;
            at_[0] = RowAt();
        } else {
            packIfWasteful();
        }
        endRemoveRows();
    } else {
        // Added rows start with no block, so their cells read as empty whatever their zeroed ends
        // hold.
        beginInsertRows(QModelIndex(), rows_ - 1, rows - 2);
        at_.resize(rows);
        ends_.resize(static_cast<std::size_t>(rows) * cols_, 0);
        rows_ = rows;
        endInsertRows();
    }
}

// Rebuilds every row for the new column count in fresh blocks. Narrower rows keep their text up to
// the end of the last kept cell. Wider rows get one tab per new column, with each new cell ending
// one past the previous. Cell alignments of dropped columns are erased.
void FlexGridModel::setCols(int cols)
{
    cols = std::max(cols, 1);
    if (cols == cols_)
        return;
    const int kept = std::min(cols, cols_);
    std::vector<quint32> ends(static_cast<std::size_t>(rows_) * cols, 0);
    std::vector<Block> old = std::move(blocks_);
    blocks_.clear();
    waste_ = 0;
    const int oldCols = cols_;
    for (int r = 0; r < rows_; ++r) {
        const RowAt at = at_[r];
        if (at.block == kNoBlock)
            continue;
        const quint32* oldEnds = &ends_[static_cast<std::size_t>(r) * oldCols];
        quint32* newEnds = &ends[static_cast<std::size_t>(r) * cols];
        std::copy_n(oldEnds, kept, newEnds);
        const QChar* from = old[at.block].chars.get() + at.offset;
        at_[r] = RowAt();
        // Going from 3 to 2 columns, a row "a<tab>bb<tab>c" with ends {1, 4, 6} keeps its first 4
        // characters, "a<tab>bb".
        if (cols < oldCols) {
            const qsizetype n = oldEnds[cols - 1];
            std::copy_n(from, n, place(r, n));
        } else {
            // Going from 2 to 4 columns, a row "a<tab>bb" with ends {1, 4} becomes
            // "a<tab>bb<tab><tab>" with ends {1, 4, 5, 6}.
            const qsizetype n = oldEnds[oldCols - 1];
            QChar* out = place(r, n + (cols - oldCols));
            std::copy_n(from, n, out);
            std::fill_n(out + n, cols - oldCols, kSep);
            quint32 end = static_cast<quint32>(n);
            for (int c = oldCols; c < cols; ++c)
                newEnds[c] = ++end;
        }
    }
    waste_ = 0;
    recycle(old);
    if (cols < cols_)
        beginRemoveColumns(QModelIndex(), cols, cols_ - 1);
    else
        beginInsertColumns(QModelIndex(), cols_, cols - 1);
    ends_ = std::move(ends);
    colAlign_.resize(cols, flex::AlignGeneral);
    fixedAlign_.resize(cols, flex::AlignGeneral);
    for (auto it = cellAlign_.begin(); it != cellAlign_.end();)
        it = static_cast<int>(it.key() & 0xffffffffu) >= cols ? cellAlign_.erase(it) : std::next(it);
    cols_ = cols;
    if (cols < oldCols)
        endRemoveColumns();
    else
        endInsertColumns();
}

QString FlexGridModel::text(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).toString();
}

// Returns without a change or a signal when the cell already holds the text. Otherwise the whole
// row is rebuilt with the cell replaced and placed anew; an empty row starts as cols_ - 1 tabs
// with ends 0, 1, 2 and so on. For 3 empty columns, setting column 1 to "xy" gives "<tab>xy<tab>"
// with ends {0, 3, 4}.
void FlexGridModel::setText(int row, int col, const QString& text)
{
    checkCell(row, col);
    if (cell(row, col) == text)
        return;
    // The row again with the one cell replaced.
    const bool empty = at_[row].block == kNoBlock;
    std::vector<quint32> ends(static_cast<std::size_t>(cols_));
    for (int c = 0; c < cols_; ++c)
        ends[c] = empty ? static_cast<quint32>(c) : ends_[endAt(row, c)];
    QString line = empty ? QString(cols_ - 1, kSep) : rowText(row).toString();
    const quint32 end = ends[col];
    const quint32 start = col == 0 ? 0 : ends[col - 1] + 1;
    line.replace(start, end - start, text);
    // The difference is signed and is added to the end of this cell and of every later one, so
    // shorter text moves them down.
    const qint64 delta = static_cast<qint64>(text.size()) - (end - start);
    for (int c = col; c < cols_; ++c)
        ends[c] = static_cast<quint32>(ends[c] + delta);
    std::copy_n(line.constData(), line.size(), place(row, line.size()));
    std::copy(ends.begin(), ends.end(), ends_.begin() + static_cast<std::ptrdiff_t>(endAt(row, 0)));
    packIfWasteful();
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void FlexGridModel::setRowText(int row, QStringView tabbed)
{
    checkCell(row, 0);
    storeRow(row, tabbed);
    emitRowChanged(row);
}

// Writes a row from a RowCells buffer: cells beyond cols_ are dropped, and missing ones become
// padding tabs, each ending one past the previous. With no cells, cols_ - 1 tabs are written and
// cell 0 ends at 0. Unlike setText, it sends no signal and does not pack.
void FlexGridModel::writeCells(int row, const RowCells& cells)
{
    const int written = std::min(static_cast<int>(cells.ends_.size()), cols_);
    // The text up to the end of the last kept cell, then one separator for
    // each cell not written.
    const qsizetype cut = written == 0 ? 0 : cells.ends_[written - 1];
    const int pad = written == 0 ? cols_ - 1 : cols_ - written;
    QChar* out = place(row, cut + pad);
    std::copy_n(cells.buf_.get(), cut, out);
    std::fill_n(out + cut, pad, kSep);
    // One pass over the row's ends: a handful of values, for which a call
    // to the library's copy costs more than the stores.
    quint32* ends = &ends_[endAt(row, 0)];
    const quint32* from = cells.ends_.data();
    quint32 end = 0;
    for (int c = 0; c < cols_; ++c) {
        end = c < written ? from[c] : (c == 0 ? 0 : end + 1);
        ends[c] = end;
    }
}

// With notify false no signal goes out, and rowsWritten can report a range of such rows at once.
// Packing is tried only once a block's worth of waste exists, which spares most rows the sum over
// all blocks.
void FlexGridModel::setRowCells(int row, const RowCells& cells, bool notify)
{
    checkCell(row, 0);
    writeCells(row, cells);
    if (waste_ >= kBlockChars)
        packIfWasteful();
    if (notify)
        emitRowChanged(row);
}

// Stores a row after the last one without telling views. rows_ is unchanged, so rowCount,
// checkCell and the views do not see the row until commitAppended.
void FlexGridModel::appendRowCells(const RowCells& cells)
{
    const int row = rows_ + appended_;
    at_.emplace_back();
    ends_.resize(ends_.size() + static_cast<std::size_t>(cols_));
    writeCells(row, cells);
    ++appended_;
}

// Announces every appended row in one insertion, as model rows from rows_ - 1 on: with 3 grid rows
// and 2 appended, model rows 2 to 3.
void FlexGridModel::commitAppended()
{
    if (appended_ == 0)
        return;
    beginInsertRows(QModelIndex(), rows_ - 1, rows_ + appended_ - 2);
    rows_ += appended_;
    appended_ = 0;
    endInsertRows();
}

// Reports rows already written in place: the heading row as a header change, and the rest as one
// data change over model rows first - 1 to last - 1.
void FlexGridModel::rowsWritten(int first, int last)
{
    if (first > last)
        return;
    checkCell(first, 0);
    checkCell(last, 0);
    if (first == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        if (last == 0)
            return;
        first = 1;
    }
    emit dataChanged(index(first - 1, 0), index(last - 1, cols_ - 1));
}

// A negative index appends at the end; otherwise the row goes before grid row before, never above
// the heading. Cell alignments at or below that row move down one row.
void FlexGridModel::insertRowText(int before, QStringView tabbed)
{
    if (before < 0)
        before = rows_;
    if (before < 1 || before > rows_)
        throw std::out_of_range("grid row out of range");
    beginInsertRows(QModelIndex(), before - 1, before - 1);
    at_.insert(at_.begin() + before, RowAt());
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(endAt(before, 0)), static_cast<std::size_t>(cols_), 0);
    if (!cellAlign_.isEmpty()) {
        QHash<quint64, qint8> moved;
        for (auto it = cellAlign_.cbegin(); it != cellAlign_.cend(); ++it) {
            const int r = static_cast<int>(it.key() >> 32);
            moved.insert(cellKey(r >= before ? r + 1 : r, static_cast<int>(it.key() & 0xffffffffu)), it.value());
        }
        cellAlign_ = std::move(moved);
    }
    ++rows_;
    // rows_ is raised before storing, so that packIfWasteful, which walks only the rows below
    // rows_, carries the new row along.
    storeRow(before, tabbed);
    endInsertRows();
}

// Only data rows can go, and the heading row 0 throws. The row's text becomes waste, its cell
// alignments are dropped and those of later rows move up one.
void FlexGridModel::removeRow(int row)
{
    if (row < 1 || row >= rows_)
        throw std::out_of_range("grid row out of range");
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    dropRow(row);
    at_.erase(at_.begin() + row);
    const auto first = ends_.begin() + static_cast<std::ptrdiff_t>(endAt(row, 0));
    ends_.erase(first, first + cols_);
    if (!cellAlign_.isEmpty()) {
        QHash<quint64, qint8> moved;
        for (auto it = cellAlign_.cbegin(); it != cellAlign_.cend(); ++it) {
            const int r = static_cast<int>(it.key() >> 32);
            if (r != row)
                moved.insert(cellKey(r > row ? r - 1 : r, static_cast<int>(it.key() & 0xffffffffu)), it.value());
        }
        cellAlign_ = std::move(moved);
    }
    --rows_;
    packIfWasteful();
    endRemoveRows();
}

// Empties every cell but keeps the row and column counts and the column and heading alignments;
// only per-cell alignments are cleared.
void FlexGridModel::clearText()
{
    std::fill(at_.begin(), at_.end(), RowAt());
    recycle(blocks_);
    waste_ = 0;
    cellAlign_.clear();
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 1)
        emit dataChanged(index(0, 0), index(rows_ - 2, cols_ - 1));
}

int FlexGridModel::colAlignment(int col) const
{
    checkCell(0, col);
    return colAlign_[col];
}

// A column alignment covers the data rows, so only TextAlignmentRole is reported, and only when
// data rows exist.
void FlexGridModel::setColAlignment(int col, int alignment)
{
    checkCell(0, col);
    if (colAlign_[col] == alignment)
        return;
    colAlign_[col] = static_cast<qint8>(alignment);
    if (rows_ > 1)
        emit dataChanged(index(0, col), index(rows_ - 2, col), {Qt::TextAlignmentRole});
}

int FlexGridModel::fixedAlignment(int col) const
{
    checkCell(0, col);
    return fixedAlign_[col];
}

void FlexGridModel::setFixedAlignment(int col, int alignment)
{
    checkCell(0, col);
    // A list that sets up its headings again on every refresh changes
    // nothing, and the views need not measure them again.
    if (fixedAlign_[col] == alignment)
        return;
    fixedAlign_[col] = static_cast<qint8>(alignment);
    emit headerDataChanged(Qt::Horizontal, col, col);
}

int FlexGridModel::cellAlignment(int row, int col) const
{
    checkCell(row, col);
    if (row == 0)
        return fixedAlign_[col];
    // A cell without an alignment of its own takes its column's.
    return cellAlign_.value(cellKey(row, col), colAlign_[col]);
}

void FlexGridModel::setCellAlignment(int row, int col, int alignment)
{
    checkCell(row, col);
    // An alignment set on the heading row becomes the heading alignment of that whole column.
    if (row == 0) {
        setFixedAlignment(col, alignment);
        return;
    }
    cellAlign_.insert(cellKey(row, col), static_cast<qint8>(alignment));
    emit dataChanged(index(row - 1, col), index(row - 1, col), {Qt::TextAlignmentRole});
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // The heading row is not a model row, so the model has one row fewer than the grid.
    return parent.isValid() ? 0 : rows_ - 1;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell(row, col).toString();
    case Qt::TextAlignmentRole: {
        // The hash lookup is skipped while no cell has an alignment of its own.
        const int a = cellAlign_.isEmpty() ? colAlign_[col] : cellAlign_.value(cellKey(row, col), colAlign_[col]);
        return QVariant::fromValue(toQt(a, cell(row, col)));
    }
    case Qt::BackgroundRole:
        // The row-number column looks like the heading, as a fixed column.
        if (col == 0)
            return QGuiApplication::palette().button();
        return {};
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= cols_)
        return {};
    if (role == Qt::DisplayRole)
        return cell(0, section).toString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(toQt(fixedAlign_[section], cell(0, section)));
    return {};
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- view

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), model_(new FlexGridModel(this))
{
    InstallFlexGridAccessibility();
    setModel(model_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Tab moves focus on to the next control instead of between cells.
    setTabKeyNavigation(false);

    // DblClick carries the grid row, one more than the model row.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit DblClick(index.row() + 1);
    });
    // This signal fires again while syncCurrent moves the cursor, and syncing_ keeps row_ and col_
    // as set there; for example, a hidden col_ that is shown as another column stays col_. With no
    // current index, the last position is kept and clamped to the grid.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (syncing_)
            return;
        if (current.isValid()) {
            row_ = current.row() + 1;
            col_ = current.column();
        } else {
            row_ = std::min(row_, Rows() - 1);
            col_ = std::min(col_, Cols() - 1);
        }
    });
    // After rows or columns are removed, row_ and col_ are clamped so they still name a cell.
    auto keepInside = [this] {
        row_ = std::min(row_, Rows() - 1);
        col_ = std::min(col_, Cols() - 1);
    };
    connect(model_, &QAbstractItemModel::rowsRemoved, this, keepInside);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, keepInside);

    // Merged runs follow the text; nothing to do while no row merges.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (mergeRows_.empty())
                    return;
                // Merges are applied again only when a marked row lies inside the changed range,
                // grid rows from.row()+1 to to.row()+1.
                const auto first = std::lower_bound(mergeRows_.begin(), mergeRows_.end(), from.row() + 1);
                if (first != mergeRows_.end() && *first <= to.row() + 1)
                    applyMerges();
            });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model_, signal, this, [this] {
            if (!mergeRows_.empty())
                applyMerges();
        });

    // Figures widen their columns as rows are written; a column's alignment
    // (the whole column changed) can make it a column of figures or not.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // A change of text measures only the changed rows. A change of alignment over
                // every data row, as setColAlignment sends, measures all rows again.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    growForFigures(from.row() + 1, to.row() + 1);
                else if (roles.contains(Qt::TextAlignmentRole) && from.row() == 0
                         && to.row() == model_->rowCount() - 1)
                    refitFigures();
            });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { growForFigures(first + 1, last + 1); });
    // Removed rows or columns may have held the widest figure, so widths are worked out afresh
    // instead of only grown.
    for (auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsInserted,
                        &QAbstractItemModel::columnsRemoved})
        connect(model_, signal, this, &FlexGrid::refitFigures);
}

bool FlexGrid::isFigureColumn(int col) const
{
    // The row numbers are figures too.
    if (col == 0)
        return true;
    // Right-aligned and general columns hold figures; for general ones, growForFigures still
    // checks each cell.
    const int a = model_->colAlignment(col);
    return a == flex::AlignRightTop || a == flex::AlignRightCenter || a == flex::AlignRightBottom
        || a == flex::AlignGeneral;
}

namespace {

// Whether a cell of a general column holds a figure (shown right-aligned).
bool looksLikeFigure(QStringView text)
{
    bool number = false;
    (void)text.trimmed().toDouble(&number);
    return number;
}

} // namespace

int FlexGrid::figureWidth(QStringView text) const
{
    // Most figures are ASCII: their width is the sum of the characters'
    // advances, without laying the text out.
    // Advances in 1/64 pixel, each character's measured when first met.
    if (advance_.empty())
        advance_.assign(128, -1);
    int* advance = advance_.data();
    qint64 sum = 0;
    const QChar* p = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = p[i].unicode();
        // Any character outside ASCII sends the whole text to the font metrics instead.
        if (u >= 128)
            return qCeil(QFontMetricsF(font()).horizontalAdvance(text.toString()));
        if (advance[u] < 0)
            advance[u] = qCeil(QFontMetricsF(font()).horizontalAdvance(p[i]) * 64);
        sum += advance[u];
    }
    // The sum is rounded up to whole pixels. Two characters of 7.3 px are each stored as 468
    // sixty-fourths, which sum to 936 and give (936 + 63) / 64 = 15 px.
    return static_cast<int>((sum + 63) / 64);
}

// Only widens. figurePx_ holds each column's least width for its figures, margins included, and
// grows when rows first to last hold a wider one. It is resized first because columns may have
// been added.
void FlexGrid::growForFigures(int first, int last)
{
    if (static_cast<int>(figurePx_.size()) != Cols())
        figurePx_.resize(Cols(), 0);
    first = std::max(first, 1);
    last = std::min(last, Rows() - 1);
    if (first > last)
        return;
    // What a cell adds around its text: the text margin on either side and
    // the grid line.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
        + (showGrid() ? 1 : 0);
    for (int col = 0; col < Cols(); ++col) {
        if (isColumnHidden(col) || !isFigureColumn(col))
            continue;
        const bool general = model_->colAlignment(col) == flex::AlignGeneral && col != 0;
        // Starts from the width already needed, so only wider figures change anything.
        int widest = figurePx_[col] - margins;
        qsizetype widestChars = 0;
        model_->forEachCell(col, first, last, [&](QStringView text) {
            // A figure two characters shorter than the widest seen is not
            // wider: only the longer ones are measured.
            if (text.size() < widestChars || text.isEmpty())
                return;
            if (general && !looksLikeFigure(text))
                return;
            const int w = figureWidth(text);
            if (w > widest) {
                // Measured as laid out too, in case the font kerns.
                widest = std::max(w, qCeil(QFontMetricsF(font()).horizontalAdvance(text.toString())));
                widestChars = text.size() - 1;
            }
        });
        if (widest + margins > figurePx_[col]) {
            figurePx_[col] = widest + margins;
            applyColWidth(col);
        }
    }
}

// Drops every figure width and puts back the plain width of columns that had one, then measures
// all data rows again, so that columns can also shrink.
void FlexGrid::refitFigures()
{
    const std::vector<int> had = std::exchange(figurePx_, std::vector<int>(Cols(), 0));
    for (int col = 0; col < Cols() && col < static_cast<int>(had.size()); ++col)
        if (had[col] > 0)
            applyColWidth(col);
    growForFigures(1, Rows() - 1);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A new font or style makes the cached advances wrong, so they are cleared before measuring
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        advance_.clear();
        refitFigures();
    }
}

bool FlexGrid::mergesRows() const
{
    // Spans apply only in the row-merging modes, and only while some row is marked.
    const bool rowMode = mergeMode_ == flex::MergeFree || mergeMode_ == flex::MergeRestrictRows
        || mergeMode_ == flex::MergeRestrictAll;
    return rowMode && !mergeRows_.empty();
}

void FlexGrid::setMergeCells(int mode)
{
    mergeMode_ = mode;
    applyMerges();
}

bool FlexGrid::MergeRow(int row) const
{
    return std::binary_search(mergeRows_.begin(), mergeRows_.end(), row);
}

void FlexGrid::setMergeRow(int row, bool merge)
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("grid row out of range");
    // mergeRows_ stays sorted and free of duplicates; a call that changes nothing returns before
    // the spans are rebuilt.
    const auto at = std::lower_bound(mergeRows_.begin(), mergeRows_.end(), row);
    const bool marked = at != mergeRows_.end() && *at == row;
    if (merge && !marked)
        mergeRows_.insert(at, row);
    else if (!merge && marked)
        mergeRows_.erase(at);
    else
        return;
    applyMerges();
}

// Rebuilds every span from scratch. In each marked data row, neighbouring cells from column 1 on
// with equal text form one span; column 0, which holds the row numbers, is never merged. For texts
// A, A, B, B, B in columns 1 to 5, the spans cover columns 1-2 and 3-5.
void FlexGrid::applyMerges()
{
    clearSpans();
    // Marks of rows that no longer exist go with them.
    mergeRows_.erase(std::lower_bound(mergeRows_.begin(), mergeRows_.end(), Rows()), mergeRows_.end());
    if (!mergesRows())
        return;
    for (const int row : mergeRows_) {
        if (row < 1)
            continue;   // the heading row is the view's header
        int start = 1;
        while (start < Cols()) {
            const QString text = model_->text(row, start);
            int end = start + 1;
            while (end < Cols() && model_->text(row, end) == text)
                ++end;
            if (end - start > 1)
                setSpan(row - 1, start, 1, end - start);
            start = end;
        }
    }
}

// Gives a run's width at its first cell and 0 inside it. With a run over columns 1 to 3, column 1
// gives 3, column 2 gives 0 because 1 + 3 > 2, and column 4 gives its own span. The heading row
// and column 0 give 1.
int FlexGrid::CellSpan(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw std::out_of_range("grid cell out of range");
    if (row == 0 || col == 0)
        return 1;
    // Walk the runs from the first data column: the view gives a run's
    // whole width for any cell inside it.
    for (int c = 1;;) {
        const int span = std::max(1, columnSpan(row - 1, c));
        if (c == col)
            return span;
        if (c + span > col)
            return 0;
        c += span;
    }
}

void FlexGrid::setRows(int rows)
{
    model_->setRows(rows);
}

void FlexGrid::setCols(int cols)
{
    model_->setCols(cols);
    // Widths set for columns that no longer exist are dropped.
    if (static_cast<int>(twips_.size()) > Cols())
        twips_.resize(Cols());
}

// The column the cursor lands on: col_ when it is visible, otherwise the first visible data
// column, then column 0, and col_ itself when every column is hidden.
int FlexGrid::shownCol() const
{
    if (!isColumnHidden(col_))
        return col_;
    for (int c = 1; c < Cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    for (int c = 0; c < Cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    return col_;
}

// Moves the view's cursor and row selection to row_. On the heading row 0 the view has no current
// cell, so both the selection and the cursor are cleared.
void FlexGrid::syncCurrent()
{
    syncing_ = true;
    if (row_ >= 1)
        selectionModel()->setCurrentIndex(model_->index(row_ - 1, shownCol()),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    syncing_ = false;
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Enter opens the current row only if something is connected to DblClick; modifiers other than
    // the keypad one leave the key to the view.
    if (enter && modifiers == Qt::NoModifier && row_ >= 1
        && isSignalConnected(QMetaMethod::fromSignal(&FlexGrid::DblClick))) {
        event->accept();
        emit DblClick(row_);
        return;
    }
    // A grid whose rows open nothing leaves Enter to the window's default button.
    QTableView::keyPressEvent(event);
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("grid row out of range");
    row_ = row;
    syncCurrent();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("grid column out of range");
    col_ = col;
    syncCurrent();
}

bool FlexGrid::IsRowSelected(int row) const
{
    // The heading row never counts as selected.
    return row >= 1 && row < Rows() && selectionModel()->isRowSelected(row - 1, QModelIndex());
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("grid column out of range");
    // twips_ holds the widths given to setColWidth, with -1 where none was given, and those
    // columns report their shown width converted from pixels. A width that was set is reported as
    // set, even when figures widened the column.
    if (col < static_cast<int>(twips_.size()) && twips_[col] >= 0)
        return twips_[col];
    return twips::fromPixels(columnWidth(col));
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("grid column out of range");
    if (col >= static_cast<int>(twips_.size()))
        twips_.resize(Cols(), -1);
    twips_[col] = twips < 0 ? -1 : twips;
    applyColWidth(col);
}

// A width of 0 twips hides the column. Otherwise the column takes the set width, or the header's
// default, but never less than its figures need.
void FlexGrid::applyColWidth(int col)
{
    const int width = col < static_cast<int>(twips_.size()) ? twips_[col] : -1;
    if (width == 0) {
        setColumnHidden(col, true);
        // The cursor never stays in a column the user cannot see.
        if (currentIndex().isValid() && currentIndex().column() == col)
            syncCurrent();
        return;
    }
    setColumnHidden(col, false);
    const int px = width < 0 ? horizontalHeader()->defaultSectionSize()
                             : twips::toPixels(width);
    const int figure = col < static_cast<int>(figurePx_.size()) ? figurePx_[col] : 0;
    setColumnWidth(col, std::max(px, figure));
}

int FlexGrid::CellAlignment() const
{
    return model_->cellAlignment(row_, col_);
}

void FlexGrid::setCellAlignment(int alignment)
{
    model_->setCellAlignment(row_, col_, alignment);
}

// HighlightNever paints selected rows like the others, in the base and text colours.
// HighlightAlways keeps the active colours when the window loses focus. Other modes keep the
// application palette.
void FlexGrid::setHighLight(int mode)
{
    highlight_ = mode;
    QPalette p = QApplication::palette(this);
    if (mode == flex::HighlightNever) {
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Highlight, p.color(group, QPalette::Base));
            p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
        }
    } else if (mode == flex::HighlightAlways) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
}

void FlexGrid::AddItem(const QString& tabbed, int index)
{
    // A negative index appends the row at the end.
    model_->insertRowText(index, tabbed);
}

void FlexGrid::RemoveItem(int index)
{
    // removeRow throws for the heading row and for rows outside the grid.
    model_->removeRow(index);
}

} // namespace pellory

namespace pellory {

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Assistive tools hear of the focused cell only while one is listening and the cell maps to an
    // accessible child; a negative child means none.
    if (QAccessible::isActive() && current.isValid()) {
        if (const int child = FlexGridAccessibleChild(this, current); child >= 0) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::currentChanged(current, previous);
}

void FlexGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Each selected and deselected cell is reported as its own event, before the view's own
    // handling runs.
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection& cells, QAccessible::Event kind) {
            for (const QModelIndex& index : cells.indexes()) {
                if (const int child = FlexGridAccessibleChild(this, index); child >= 0) {
                    QAccessibleEvent event(this, kind);
                    event.setChild(child);
                    QAccessible::updateAccessibility(&event);
                }
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace pellory
