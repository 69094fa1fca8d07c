/*
 * Builds the administration windows' named text boxes and buttons, and marks a refused box. Boxes
 * made by NewBox drop the colour Mark gives them at their next change, so a mark lasts until the
 * user edits.
 */
#include "admin/AdminLook.h"

#include "core/FormHelpers.h"
#include "platform/Accessible.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pellory::adminlook {

QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // A length of zero or less keeps Qt's default limit.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    ResetRefusedColourOnChange(box);
    return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, bool flat)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(flat);
    return button;
}

void Mark(QLineEdit* box)
{
    box->setFocus();
    box->selectAll();
    SetBoxColour(box, kRefusedColour);
}

} // namespace pellory::adminlook
