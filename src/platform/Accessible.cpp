/*
 * Derives the spoken form of a caption by stripping its mnemonic markers, and gives that text to
 * labelled boxes as their accessible name.
 */
#include "platform/Accessible.h"

#include <QLabel>
#include <QRegularExpression>

namespace pellory {

QString SpokenCaption(QString caption)
{
    // Removes a bracketed mnemonic with the spaces before it, in ASCII or full-width brackets:
    // "取消（&C）" becomes "取消".
    static const QRegularExpression mnemonicInBrackets(QStringLiteral("\\s*[(（]&[^)）][)）]"));
    caption.remove(mnemonicInBrackets);
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // "&&" keeps one "&"; any other "&", including a trailing one, is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                spoken += caption[++i];
            continue;
        }
        spoken += caption[i];
    }
    return spoken.trimmed();
}

void LabelBox(QLabel* label, QWidget* box)
{
    label->setBuddy(box);
    box->setAccessibleName(SpokenCaption(label->text()));
}

void NameLabelledBoxes(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* box = label->buddy();
        if (box)
            box->setAccessibleName(SpokenCaption(label->text()));
    }
}

} // namespace pellory
