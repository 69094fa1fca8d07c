#pragma once
// The combo and grid filling members of ClsMain: how a code and its name
// share one combo entry, how ids ride in a combo's item data, and how a list
// grid's heading row, widths, row numbers, number format, alignment and
// selection look after a fill. The update program's ClsMain carries these too,
// so nothing here reaches beyond combos and grids.
#include "platform/Connection.h"
#include "platform/Recordset.h"
#include "platform/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;

namespace pellory {

class FlexGrid;

class ClsMainGrids {
public:
    // The code of the selected entry of a combo filled in layout 2 (the text
    // before the first "|"); "" with nothing selected; an entry without "|"
    // is its own code.
    QString GetCboLeftText(const QComboBox& cbo) const;
    // Fills the combo from the query (run on DbConnection), or from the rows
    // a store read, one entry a row: layout 1 field 0; layout 2 field 0 +
    // "|" + tab + field 1; layout 3 fields 0, 1, 2 joined by tabs. Fields are
    // trimmed and Null reads as ""; any other layout adds nothing. Leaves no
    // entry selected.
    void IniCbo(QComboBox& cbo, const QString& sql, short layout);
    void IniCbo(QComboBox& cbo, const Recordset& rows, short layout);
    // Heading row: "序号" over the row numbers, then heads; all centred. The
    // current cell ends on the heading row and the selection is not shown.
    void SetGridHead(FlexGrid& grid, const QStringList& heads);
    // Column widths in twips after the row-number column (500, centred).
    void SetGridColWidth(FlexGrid& grid, const QList<int>& widths);
    // Adds the recordset's rows (from its current row on) below the grid's
    // rows, numbered again from 1; alignments and columns stay.
    // A recordset handed over (an rvalue) is used up row by row as the grid
    // fills, so a long list is not held twice; it holds no rows afterwards.
    void SetFillGridRecAppend(FlexGrid& grid, Recordset& rs) { fillAppend(grid, rs, false); }
    void SetFillGridRecAppend(FlexGrid& grid, Recordset&& rs) { fillAppend(grid, rs, true); }
    // Replaces the grid's data rows with the recordset's rows (from its
    // current row on): row numbers in column 0, field j in column j + 1,
    // numbers as "#########0.00" right-aligned, other fields trimmed and
    // left-aligned, Null empty. Afterwards row 1 is current and selected.
    void SetFillGridRec(FlexGrid& grid, Recordset& rs) { fill(grid, rs, false); }
    void SetFillGridRec(FlexGrid& grid, Recordset&& rs) { fill(grid, rs, true); }
    // Runs the query and fills the grid with its rows as SetFillGridRec
    // does, each row going into the grid as the engine returns it, so that
    // nothing holds a long list beside the grid. A query with computed
    // fields (numbers or text by the values they return) is read whole first.
    // Values are bound to the statement's "?" marks in order. onRow, when
    // given, sees each row's fields as the row is fetched, so that a caller
    // can add up a column without reading the grid back.
    using RowFields = std::function<Value(int field)>;
    using RowSeen = std::function<void(const RowFields& field)>;
    void SetFillGridQuery(FlexGrid& grid, const QString& sql, const Connection::Params& params = {},
                          const RowSeen& onRow = {});
    // Selects the last entry whose text equals the trimmed value; Null or ""
    // selects nothing; no equal entry leaves the selection as it was.
    void setCbo(QComboBox& cbo, const Value& value);
    // Selects the first entry whose item data is id, else nothing.
    void SetCboItemData(QComboBox& cbo, qint32 id);
    // Height of the combo's drop-down list in pixels (not for a combo that
    // sits in a group box, which keeps its list as it is).
    void SetCboHeight(QComboBox& cbo, int height);
    // Least width of the combo's drop-down list in pixels.
    void SetComboWidth(QComboBox& cbo, int width);
    // Fills the combo with field 1 as text and field 0 as item data (the
    // row's id), and selects the first entry.
    void IniCboWithID(QComboBox& cbo, const Recordset& rows);

    // What a grid cell shows for a value of a numeric or other field (a tab
    // inside a text shows as a blank).
    static QString GridText(const Value& value, bool numeric);
    // A number as "#########0.00": two decimals, rounded half away from zero
    // on the number's 15-digit decimal form, no thousands separator.
    static QString FormatAmount(double value);

private:
    void fill(FlexGrid& grid, Recordset& rs, bool consume);
    void fillAppend(FlexGrid& grid, Recordset& rs, bool consume);
};

} // namespace pellory
