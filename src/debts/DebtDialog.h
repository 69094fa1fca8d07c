#pragma once
// What the modal windows of the debts share: the grow-in once per opening
// and, for the windows that save one loan or one repayment, the save that
// tells the user how it ended.
#include "core/DetailDialog.h"
#include "debts/DebtStore.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <initializer_list>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace pellory::debts {

class DebtDialog : public DetailDialog {
    Q_OBJECT
public:
    using DetailDialog::DetailDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool grown_ = false;
};

// The window for one loan or one repayment: it adds one (EditMode 0) or
// changes one (EditMode 1), and its opener reads SaveOK back once it closes.
class DebtEditDialog : public DebtDialog {
    Q_OBJECT
public:
    using DebtDialog::DebtDialog;

    bool SaveOK = false;
    qint32 EditMode = 0;

    void CmdExit_Click();

protected:
    // The date box, the amount box and the two buttons as both windows have
    // them; Enter in each of enterMovesOn moves on as Tab would.
    void setUpControls(QDateEdit* date, QLineEdit* amount, QPushButton* ok, QPushButton* exit,
                       std::initializer_list<QWidget*> enterMovesOn);
    // The labelled boxes above, the two buttons at the bottom right.
    void layOut(QGridLayout* boxes, QPushButton* ok, QPushButton* exit);
    // A new opening: filled, not grown in yet, no save running.
    void beginLoad();
    // Puts the focus on box and marks it refused (box may be null), then
    // tells the user why. Returns false.
    bool refuse(QWidget* box, const QString& text);

    // Runs write; a loan or repayment gone meanwhile, a Refusal (handled by
    // onRefusal) and a refused statement are told the user and keep the
    // window open; success is told, sets SaveOK and closes the window.
    template <class Refusal, class Write, class OnRefusal>
    void writeAndClose(Write&& write, OnRefusal&& onRefusal)
    {
        try {
            write();
        } catch (const DebtMissing&) {
            MsgBox(QStringLiteral("此记录已经不存在了，不能保存！"), mb::Exclamation);
            return;
        } catch (const Refusal&) {
            onRefusal();
            return;
        } catch (const DbError& e) {
            MsgBox(dbFailureText(e), mb::Critical, QStringLiteral("错误"));
            return;
        }
        MsgBox(QStringLiteral("保存成功！"), mb::Information, QStringLiteral("恭喜"));
        SaveOK = true;
        accept();
    }
};

} // namespace pellory::debts
