#pragma once
// The modal window for one row, as the ledger, the debts and the notes open
// it: the opener may fill it (Form_Load) before showing it, and showing it
// fills it when the opener did not; closing it, however it ends, makes the
// next opening fill it afresh. Its save runs once at a time.
#include <QDialog>

#include <functional>

namespace pellory {

class DetailDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Fills the window for this opening and marks it filled (beginLoad).
    virtual void Form_Load() = 0;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Fills the window for a showing its opener did not fill.
    virtual void loadOnShow();

    // A new opening: filled, no save running.
    void beginLoad();
    // Runs save unless a save of this window is still running: a second
    // click while a box of the first save is up must not save twice.
    void saveOnce(const std::function<void()>& save);

    bool loaded_ = false;

private:
    bool saving_ = false;
};

} // namespace pellory
