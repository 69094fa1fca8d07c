#include "platform/TextBoxGuard.h"

#include "platform/MessageBox.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace pellory {

namespace {

// Whether text holds, at i, the first half of a character whose second half
// is missing.
bool danglingHighAt(const QString& text, qsizetype i)
{
    return i >= 0 && i < text.size() && text.at(i).isHighSurrogate()
        && (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate());
}

// Whether text holds, at i, the second half of a character whose first half
// is missing.
bool danglingLowAt(const QString& text, qsizetype i)
{
    return i >= 0 && i < text.size() && text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

// How many characters (not UTF-16 units) text holds.
int characterCount(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// The one guard of a box: its validator (which sees every change after the
// box has applied its limit) and the watcher of its paste roads.
class TextBoxGuardObject : public QValidator {
public:
    explicit TextBoxGuardObject(QLineEdit* box) : QValidator(box), box_(box)
    {
        setObjectName(QStringLiteral("pellory_text_box_guard"));
    }

    void setRefusal(const QString& refusal) { refusal_ = refusal; }

    State validate(QString& text, int& pos) const override
    {
        // A character typed as two separate keys arrives half by half, so
        // the first half alone is only a cut when the box is full. A second
        // half without its first is never a character.
        if (danglingLowAt(text, pos - 1)) {
            text.remove(pos - 1, 1);
            --pos;
        }
        if (text.size() < box_->maxLength())
            return Acceptable;
        // The box cut what was put in at the cursor, or a set text at its end.
        if (danglingHighAt(text, pos - 1)) {
            text.remove(pos - 1, 1);
            --pos;
        }
        if (danglingHighAt(text, text.size() - 1)) {
            text.chop(1);
            pos = std::min<int>(pos, text.size());
        }
        return Acceptable;
    }

    // Pastes the clipboard (or the selection) into the box as the box itself
    // would, then says so when the box could not take all of it.
    void paste(QClipboard::Mode mode)
    {
        if (box_->isReadOnly())
            return;
        const QString incoming = QGuiApplication::clipboard()->text(mode);
        if (mode == QClipboard::Selection)
            box_->deselect();
        const qsizetype kept = box_->text().size() - box_->selectedText().size();
        const qsizetype room = box_->maxLength() - kept;
        if (incoming.size() > room && !refusal_.isEmpty()) {
            MsgBox(refusal_, mb::Exclamation);
            return;
        }
        const QString before = box_->text();
        if (mode == QClipboard::Clipboard)
            box_->paste();
        else
            box_->insert(incoming);
        if (incoming.size() <= room)
            return;
        const qsizetype pasted = box_->text().size() - kept;
        QPointer<QLineEdit> box = box_;
        MsgBox(PasteCutText(box_->maxLength(),
                            characterCount(QStringView(box_->text()).mid(box_->cursorPosition() - pasted, pasted))),
               mb::Exclamation);
        if (box)
            box->setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !box_->isReadOnly()) {
                paste(QClipboard::Clipboard);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            // The middle button pastes the selection where the selection is
            // kept apart from the clipboard (X11).
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
                && QGuiApplication::clipboard()->supportsSelection() && !box_->isReadOnly()) {
                paste(QClipboard::Selection);
                return true;
            }
            return false;
        case QEvent::ContextMenu:
            contextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        default:
            return false;
        }
    }

private:
    // The box's own menu, with its paste item taking this road.
    void contextMenu(QContextMenuEvent* event)
    {
        QPointer<QMenu> menu = box_->createStandardContextMenu();
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QString pasteKey =
            u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (!action->text().endsWith(pasteKey))
                continue;
            // The box connects its item by name or by member, depending on the Qt release.
            const bool taken = QObject::disconnect(action, SIGNAL(triggered()), box_, SLOT(paste()))
                || QObject::disconnect(action, &QAction::triggered, box_, &QLineEdit::paste);
            if (taken)
                QObject::connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
        menu->popup(event->globalPos());
    }

    QLineEdit* box_;
    QString refusal_;
};

TextBoxGuardObject* guardOf(QLineEdit* box)
{
    return box->findChild<TextBoxGuardObject*>(QStringLiteral("pellory_text_box_guard"), Qt::FindDirectChildrenOnly);
}

TextBoxGuardObject* ensureGuard(QLineEdit* box)
{
    if (TextBoxGuardObject* guard = guardOf(box))
        return guard;
    auto* guard = new TextBoxGuardObject(box);
    box->setValidator(guard);
    box->installEventFilter(guard);
    // A text set before the guard came may already hold a cut character.
    if (const QString text = box->text(); text.size() >= box->maxLength() && danglingHighAt(text, text.size() - 1))
        box->setText(text);
    return guard;
}

// Puts the guard on each text box as it is polished.
class GuardInstaller : public QObject {
public:
    explicit GuardInstaller(QObject* owner) : QObject(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish)
            return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        // A spin box or a date box checks its own text through its own validator.
        if (!box || box->validator() || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return false;
        ensureGuard(box);
        return false;
    }
};

} // namespace

void RefuseLongPastes(QLineEdit* box, const QString& refusal)
{
    if (box)
        ensureGuard(box)->setRefusal(refusal);
}

QString PasteCutText(int limit, int kept)
{
    return QStringLiteral("这个框最多只能放%1个字符，粘贴的文字太长，只粘贴了前面的%2个字符。").arg(limit).arg(kept);
}

void InstallTextBoxGuards(QObject* owner)
{
    qApp->installEventFilter(new GuardInstaller(owner));
}

} // namespace pellory
