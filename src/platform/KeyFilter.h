#pragma once
// Filters for the characters a user types into a box. The amount and id boxes
// accept only some characters; a Chinese input method delivers its text as a
// commit rather than as key presses, so both paths go through the same rules.
// Keys that type nothing (arrows, Delete, Home, Tab, Escape, function keys and
// Ctrl/Alt/Meta chords such as copy and paste) are never filtered.
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QInputMethodEvent;

namespace pellory {

// The key code a key-press handler works with: the typed character's code
// (a Unicode code point), 8 for Backspace, 13 for Enter; 0 for a key that
// types no character.
int keyAsciiOf(const QKeyEvent* event);

class TypedCharFilter : public QObject {
    Q_OBJECT
public:
    struct Rules {
        // Optional: the character typed instead of the one given (by code).
        std::function<int(int)> map;
        // Whether a character (after map) may be typed; null accepts all.
        std::function<bool(int)> accept;
        // Told once per key press or input-method commit that lost characters.
        std::function<void()> refused;
    };

    // Filters what is typed into target from now on; the filter belongs to it.
    TypedCharFilter(QObject* target, Rules rules);

    // The text that remains of typed text under the rules; refusedAny tells
    // whether a character was dropped.
    QString filterText(const QString& text, bool* refusedAny) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterKey(QObject* watched, QKeyEvent* event);
    void filterCommit(QInputMethodEvent* event);

    Rules rules_;
    bool resending_ = false;
};

// A read-only list (a combo that offers only its entries) swallows every
// typed character: a letter would otherwise jump to the first entry that
// starts with it and silently change the choice. Enter still passes, and the
// arrow keys still move through the entries.
void SwallowTypedKeys(QObject* box);

} // namespace pellory
