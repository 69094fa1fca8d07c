/*
 * Filters typed characters by turning each key press and input-method commit into a string test:
 * keyAsciiOf reduces a key press to one code, filterText passes each character through the map and
 * accept rules, and the event filter then lets the key through, eats it, or sends a replacement
 * press in its place. The resending_ flag lets that replacement pass the filter unchecked. A
 * commit is never eaten; its text is rewritten in place.
 */
#include "platform/KeyFilter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace pellory {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

// A key code as the Qt key of the same character, for a replacement event.
int qtKeyOf(const QString& text)
{
    if (text.size() == 1) {
        const QChar c = text.at(0).toUpper();
        // Qt key values for printable Latin-1 match the upper-case character (Qt::Key_A is 0x41);
        // anything else is Key_unknown, while the event text still carries the character.
        if (c.unicode() >= 0x20 && c.unicode() <= 0xff)
            return c.unicode();
    }
    return Qt::Key_unknown;
}

} // namespace

int keyAsciiOf(const QKeyEvent* event)
{
    // Chords such as copy and paste return 0 and so are never filtered.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kEnter;
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    // toUcs4 joins a surrogate pair, so a character outside the basic plane gives one code.
    const char32_t first = text.toUcs4().value(0);
    // Tab, Escape, Delete and the other control characters type nothing.
    if (first < 0x20 || first == 0x7f)
        return 0;
    return static_cast<int>(first);
}

TypedCharFilter::TypedCharFilter(QObject* target, Rules rules)
    : QObject(target), rules_(std::move(rules))
{
    target->installEventFilter(this);
}

QString TypedCharFilter::filterText(const QString& text, bool* refusedAny) const
{
    QString out;
    bool refused = false;
    for (const char32_t c : text.toUcs4()) {
        int key = static_cast<int>(c);
        // map runs before accept; a map result of 0 drops the character.
        if (rules_.map)
            key = rules_.map(key);
        if (key == 0 || (rules_.accept && !rules_.accept(key))) {
            refused = true;
            continue;
        }
        const char32_t kept = static_cast<char32_t>(key);
        out += QString::fromUcs4(&kept, 1);
    }
    if (refusedAny)
        *refusedAny = refused;
    return out;
}

bool TypedCharFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The replacement sent below comes back through this filter; it passes untouched.
    if (resending_)
        return false;
    if (event->type() == QEvent::KeyPress)
        return filterKey(watched, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::InputMethod)
        filterCommit(static_cast<QInputMethodEvent*>(event));
    return false;
}

bool TypedCharFilter::filterKey(QObject* watched, QKeyEvent* event)
{
    const int key = keyAsciiOf(event);
    if (key == 0)
        return false;
    // Backspace and Enter carry control characters; test them by their codes.
    const QString text = (key == kBackspace || key == kEnter) ? QString(QChar(key)) : event->text();
    bool refused = false;
    const QString kept = filterText(text, &refused);
    // Nothing was changed, so the original press goes on as it is.
    if (kept == text)
        return false;
    if (!kept.isEmpty()) {
        // Type the replacement instead of the key that was pressed.
        QKeyEvent replacement(QEvent::KeyPress, qtKeyOf(kept), event->modifiers(), kept,
                              event->isAutoRepeat(), static_cast<quint16>(kept.size()));
        resending_ = true;
        // sendEvent is delivered at once, so the flag can be cleared right after.
        QCoreApplication::sendEvent(watched, &replacement);
        resending_ = false;
    }
    if (refused && rules_.refused)
        rules_.refused();
    // The original press is eaten whether it was replaced or dropped entirely.
    return true;
}

void TypedCharFilter::filterCommit(QInputMethodEvent* event)
{
    const QString text = event->commitString();
    if (text.isEmpty())
        return;
    bool refused = false;
    const QString kept = filterText(text, &refused);
    // The commit keeps its replacement range; only its text shrinks or changes.
    if (kept != text)
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
    if (refused && rules_.refused)
        rules_.refused();
}

void SwallowTypedKeys(QObject* box)
{
    // Only Enter is accepted, with no map and no refused callback, so every other typed character
    // is dropped silently.
    new TypedCharFilter(box, {nullptr, [](int key) { return key == kEnter; }, nullptr});
}

} // namespace pellory
