#include "admin/AdminLook.h"

#include "platform/Accessible.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pellory::adminlook {

void SetBoxColour(QWidget* box, const QColor& colour)
{
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, colour);
    box->setPalette(colours);
}

void SetSystemColour(QWidget* box)
{
    box->setPalette(QPalette());
}

QColor BoxColour(const QWidget* box)
{
    return box->palette().color(QPalette::Base);
}

QLineEdit* NewBox(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (BoxColour(box) == kRefused)
            SetSystemColour(box);
    });
    return box;
}

QLabel* NewBuddyLabel(QWidget* parent, const char* name, const QString& text, QWidget* box)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    LabelBox(label, box);
    return label;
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
    SetBoxColour(box, kRefused);
}

} // namespace pellory::adminlook
