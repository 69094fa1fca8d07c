#pragma once
// The list grid of every list window, with the members of the classic flex
// grid the windows were written against: Rows, Cols, TextMatrix, Row, Col,
// ColWidth (twips), ColAlignment, AddItem, Clear.
//
// Grid coordinates include the fixed heading row 0 and the fixed column 0:
// row 0 is shown as the view's horizontal header (so it stays in sight while
// the list scrolls), column 0 as the first model column (the row numbers).
// Data row r of the grid is model row r - 1; grid column c is model column c.
//
// The cells live in one compact table: the rows' text back to back in a few
// large blocks of characters, and one flat array of cell end offsets. A list
// of 100,000 rows costs a few megabytes and no allocation per row or cell;
// emptying it gives back a handful of blocks.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <vector>

namespace pellory {

namespace flex {
// Cell alignments, numbered as the windows' code numbers them.
inline constexpr int AlignLeftTop = 0;
inline constexpr int AlignLeftCenter = 1;
inline constexpr int AlignLeftBottom = 2;
inline constexpr int AlignCenterTop = 3;
inline constexpr int AlignCenterCenter = 4;
inline constexpr int AlignCenterBottom = 5;
inline constexpr int AlignRightTop = 6;
inline constexpr int AlignRightCenter = 7;
inline constexpr int AlignRightBottom = 8;
inline constexpr int AlignGeneral = 9;   // text left, numbers right
// Selection display.
inline constexpr int HighlightNever = 0;
inline constexpr int HighlightAlways = 1;
inline constexpr int HighlightWithFocus = 2;
// Merging of neighbouring cells with equal text (MergeCells). Only merging
// along a row is carried: the modes that allow it merge the rows marked with
// setMergeRow; the others merge nothing.
inline constexpr int MergeNever = 0;
inline constexpr int MergeFree = 1;
inline constexpr int MergeRestrictRows = 2;
inline constexpr int MergeRestrictColumns = 3;
inline constexpr int MergeRestrictAll = 4;
} // namespace flex

// The string table behind a FlexGrid; it speaks grid coordinates.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(QObject* parent = nullptr);

    // One row's cells written straight into the form the model keeps: write
    // a cell's characters (append, or room() then commit()), then endCell();
    // the next cell follows. Reused from row to row, so a long fill builds no
    // string per row or cell.
    class RowCells {
    public:
        RowCells() = default;
        RowCells(const RowCells&) = delete;
        RowCells& operator=(const RowCells&) = delete;

        void append(QStringView text)
        {
            std::copy_n(text.data(), text.size(), room(text.size()));
            size_ += text.size();
        }
        void append(QLatin1StringView text)
        {
            QChar* out = room(text.size());
            for (qsizetype i = 0; i < text.size(); ++i)
                out[i] = QLatin1Char(text[i]);
            size_ += text.size();
        }
        // Room for at least n more characters of the current cell; commit()
        // then says how many were written there.
        QChar* room(qsizetype n)
        {
            if (cap_ - size_ < n)
                grow(n);
            return buf_.get() + size_;
        }
        void commit(qsizetype written) { size_ += written; }
        // The characters of the current cell so far, to be edited in place.
        QChar* cellData() { return buf_.get() + cellStart(); }
        qsizetype cellSize() const { return size_ - cellStart(); }
        void truncateCell(qsizetype size) { size_ = cellStart() + size; }
        void endCell()
        {
            ends_.push_back(static_cast<quint32>(size_));
            *room(1) = u'\t';
            ++size_;
        }
        void clear()
        {
            size_ = 0;
            ends_.clear();
        }

    private:
        friend class FlexGridModel;
        qsizetype cellStart() const { return ends_.empty() ? 0 : ends_.back() + 1; }
        void grow(qsizetype n);
        std::unique_ptr<QChar[]> buf_;
        qsizetype size_ = 0;
        qsizetype cap_ = 0;
        std::vector<quint32> ends_;
    };

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // Grows or shrinks the grid; kept cells keep their text, new cells are empty.
    void setRows(int rows);
    void setCols(int cols);

    QString text(int row, int col) const;
    // Calls f(text) for the cell of column col in each of the rows
    // first..last (grid rows, all inside the grid).
    template <class F>
    void forEachCell(int col, int first, int last, F f) const
    {
        checkCell(first, col);
        checkCell(last, col);
        for (int row = first; row <= last; ++row)
            f(cell(row, col));
    }
    void setText(int row, int col, const QString& text);
    // Writes a whole row from tab-separated text in one step: piece i goes to
    // column i; missing pieces leave empty cells, extra pieces are dropped.
    void setRowText(int row, QStringView tabbed);
    // Writes a whole row from its cells: cell i goes to column i; missing
    // cells are empty, extra ones are dropped. With notify false the views
    // hear of it only through rowsWritten, so a long fill tells them once.
    void setRowCells(int row, const RowCells& cells, bool notify = true);
    // Tells the views that rows first..last (grid rows) were written.
    void rowsWritten(int first, int last);
    // Rows added at the end of a long list without a notice each: every
    // appendRowCells writes one row after the last, and commitAppended makes
    // the rows written so far part of the grid in one notice. Nothing else
    // may change the grid in between.
    void appendRowCells(const RowCells& cells);
    void commitAppended();
    // Inserts a row before `before` (at the end when -1) and writes it.
    void insertRowText(int before, QStringView tabbed);
    void removeRow(int row);
    // Empties every cell (headings too); rows and columns stay.
    void clearText();

    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int fixedAlignment(int col) const;
    void setFixedAlignment(int col, int alignment);
    // Alignment of one data cell: its own when set, else its column's.
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Cell c of a row spans [start, end) of the row's characters, where end is
    // ends_[row * cols_ + c] and start is the previous cell's end + 1 (one
    // separator between cells). A row at no block has all cells empty and no
    // ends to keep up to date.
    static constexpr quint32 kNoBlock = 0xffffffffu;
    struct RowAt {
        quint32 block = kNoBlock;
        quint32 offset = 0;
    };
    struct Block {
        std::unique_ptr<QChar[]> chars;
        qsizetype size = 0;
        qsizetype cap = 0;
    };
    std::size_t endAt(int row, int col) const { return static_cast<std::size_t>(row) * cols_ + col; }
    qsizetype rowLength(int row) const;
    QStringView rowText(int row) const;
    QStringView cell(int row, int col) const;
    // Room for a row of n characters at the end of the blocks; the row's old
    // characters, if any, count as waste until the blocks are packed again.
    QChar* place(int row, qsizetype n);
    void dropRow(int row);
    // Lets the blocks go, keeping a few for the next rows: a list that is
    // emptied and filled again takes its blocks back instead of new ones.
    void recycle(std::vector<Block>& blocks);
    void packIfWasteful();
    void storeRow(int row, QStringView tabbed);
    void writeCells(int row, const RowCells& cells);
    void emitRowChanged(int row);
    void checkCell(int row, int col) const;

    int rows_ = 1;
    int cols_ = 1;
    std::vector<RowAt> at_;
    std::vector<Block> blocks_;
    std::vector<Block> spare_;
    qsizetype waste_ = 0;   // characters of rows rewritten or dropped
    int appended_ = 0;      // rows written after the last, not yet announced
    std::vector<quint32> ends_;
    std::vector<qint8> colAlign_;
    std::vector<qint8> fixedAlign_;
    QHash<quint64, qint8> cellAlign_;   // rare per-cell overrides
};

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return model_->Rows(); }
    void setRows(int rows);
    int Cols() const { return model_->Cols(); }
    void setCols(int cols);
    QString TextMatrix(int row, int col) const { return model_->text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { model_->setText(row, col, text); }
    // Text of the current cell.
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString& text) { setTextMatrix(row_, col_, text); }

    // The current cell. Making a data row current selects that whole row.
    // A hidden column can be current for Text() and TextMatrix(); the view's
    // cursor then stands in the first shown column of that row.
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);
    bool IsRowSelected(int row) const;

    // Column widths in twips; 0 hides the column.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const { return model_->colAlignment(col); }
    void setColAlignment(int col, int alignment) { model_->setColAlignment(col, alignment); }
    // Alignment of the heading cell of a column.
    int FixedAlignment(int col) const { return model_->fixedAlignment(col); }
    void setFixedAlignment(int col, int alignment) { model_->setFixedAlignment(col, alignment); }
    // Alignment of the current cell (on row 0: the column's heading).
    int CellAlignment() const;
    void setCellAlignment(int alignment);

    int HighLight() const { return highlight_; }
    void setHighLight(int mode);
    bool Redraw() const { return updatesEnabled(); }
    void setRedraw(bool on) { setUpdatesEnabled(on); }

    // Adds a row of tab-separated text at the end, or before row `index`.
    void AddItem(const QString& tabbed, int index = -1);
    // Writes an existing row from tab-separated text in one step.
    void SetRowText(int row, QStringView tabbed) { model_->setRowText(row, tabbed); }
    void RemoveItem(int index);
    // Empties every cell; rows, columns and widths stay.
    void Clear() { model_->clearText(); }

    // Merged cells. With a mode that merges along rows, each data row marked
    // with setMergeRow shows every run of neighbouring data cells (columns 1
    // on) with equal text as one cell; the runs follow the text as it changes.
    // The row-number column and the heading row are never merged. Marks keep
    // their row numbers; rows cut off by setRows lose them.
    int MergeCells() const { return mergeMode_; }
    void setMergeCells(int mode);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    // How many columns the cell at row, col shows across: 1 for a cell of its
    // own, n for the first cell of a merged run, 0 for a cell a run covers.
    int CellSpan(int row, int col) const;

    FlexGridModel* gridModel() const { return model_; }

signals:
    // A double-click on a data row, with its grid row number; Enter on the
    // current data row sends it too, so a list works without a mouse.
    void DblClick(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tell a screen reader of the current cell and the selection by the
    // grid's own cell numbers, which leave hidden columns out.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void applyColWidth(int col);
    // A column of figures (right-aligned, or general and holding numbers)
    // is never narrower than its widest figure, so no figure shows cut; the
    // width it was given stays the least. growForFigures widens for rows
    // first..last as they are written; refitFigures measures every row again
    // after rows went or alignments changed.
    bool isFigureColumn(int col) const;
    void growForFigures(int first, int last);
    void refitFigures();
    int figureWidth(QStringView text) const;
    void syncCurrent();
    // The column the view's cursor stands in for Col(): Col() itself when it
    // is shown, else the first shown data column, so that the arrow keys can
    // move the cursor at once even when Col() names a hidden key column.
    int shownCol() const;
    bool mergesRows() const;
    void applyMerges();

    FlexGridModel* model_;
    std::vector<int> twips_;   // -1: the default width
    std::vector<int> figurePx_;   // per column: the widest figure's cell width in pixels, 0 none
    mutable std::vector<int> advance_;   // pixel advance of each ASCII character in the view's font
    int row_ = 0;
    int col_ = 0;
    int highlight_ = flex::HighlightWithFocus;
    bool syncing_ = false;
    int mergeMode_ = flex::MergeNever;
    std::vector<int> mergeRows_;   // sorted grid rows
};

} // namespace pellory
