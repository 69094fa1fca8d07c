#pragma once
// The asset overview (个人资产列表): the signed-in user's balances summed per
// account type and currency, one line with the total of each currency, and
// below them what is still open of the money they borrowed and lent. Read
// only; built once as it opens.
#include <QDialog>

namespace pellory {

class FlexGrid;

class FrmShow : public QDialog {
    Q_OBJECT
public:
    explicit FrmShow(QWidget* parent = nullptr);

    // Grid columns after the row numbers.
    enum Column { ColName = 1, ColAmount = 2, ColCurrency = 3 };

    FlexGrid* GrdData;

    // Builds the grid; showing the window runs it when the opener has not.
    void Form_Load();
    // The row that holds the per-currency totals, and the second heading row.
    int TotalRow() const { return totalRow_; }
    int LoanHeadRow() const { return loanHeadRow_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loaded_ = false;
    bool grown_ = false;
    int totalRow_ = 0;
    int loanHeadRow_ = 0;
};

// Shows the overview modally and releases it when it closes.
void ShowAssetOverview(QWidget* parent = nullptr);

} // namespace pellory
