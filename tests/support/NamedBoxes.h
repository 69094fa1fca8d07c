#pragma once
// What a screen reader needs of a window's boxes.
#include "platform/Accessible.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellory::test {

// Every box a user types into or picks from, except those the window keeps
// hidden, has a name; a box that a label names carries the label's text.
inline void expectBoxesNamed(QWidget& window)
{
    QHash<QWidget*, QString> labelled;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy())
            labelled.insert(label->buddy(), SpokenCaption(label->text()));
    QList<QWidget*> boxes;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w);
        // A combo's own line edit and a date box's inner editor are parts of
        // the box, not boxes.
        if (box && !qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
            && !w->isHidden())
            boxes << w;
    }
    ASSERT_FALSE(boxes.isEmpty());
    for (QWidget* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->accessibleName().trimmed().isEmpty());
        if (labelled.contains(box)) {
            EXPECT_EQ(box->accessibleName(), labelled.value(box));
        }
    }
}

} // namespace pellory::test
