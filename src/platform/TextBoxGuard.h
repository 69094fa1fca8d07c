#pragma once
// What every one-line text box of the programs does at its length limit.
//
// A QLineEdit counts its limit in UTF-16 units and cuts a typed, pasted or
// set text there, even between the two halves of a character outside the
// Basic Multilingual Plane (an emoji, a rare CJK ideograph): the box then
// holds half a character, which no save can store. A guarded box drops such
// a character whole instead. A paste that does not fit is cut as before (or,
// in a box that asks for it, refused), but never without a word.
//
// The guard goes on every text box once, when the box is first laid out for
// showing (InstallTextBoxGuards).
#include <QString>

class QLineEdit;
class QObject;

namespace pellory {

// A paste that would not fit into box is refused with refusal instead of
// being cut (the box is guarded now if it was not yet).
void RefuseLongPastes(QLineEdit* box, const QString& refusal);

// The text of the box shown after a paste that did not fit into box.
QString PasteCutText(int limit, int kept);

// Guards every text box of the application when it is first polished (a box
// inside a spin box or a date box keeps that box's own checks). owner keeps
// the watcher; call once per application.
void InstallTextBoxGuards(QObject* owner);

} // namespace pellory
