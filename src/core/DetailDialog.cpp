/*
 * Clearing loaded_ on each close makes the next show call Form_Load again, and saveOnce drops a
 * save started while another is still running.
 */
#include "core/DetailDialog.h"

namespace pellory {

void DetailDialog::done(int result)
{
    loaded_ = false;
    QDialog::done(result);
}

void DetailDialog::showEvent(QShowEvent* event)
{
    if (!loaded_)
        loadOnShow();
    QDialog::showEvent(event);
}

void DetailDialog::loadOnShow()
{
    Form_Load();
}

void DetailDialog::beginLoad()
{
    loaded_ = true;
    saving_ = false;
}

void DetailDialog::saveOnce(const std::function<void()>& save)
{
    if (saving_)
        return;
    saving_ = true;
    // The destructor clears saving_ even when save throws, so a failed save does not block every
    // later one.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{saving_};
    save();
}

} // namespace pellory
