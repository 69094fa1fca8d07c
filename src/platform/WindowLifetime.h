#pragma once
// When a window that deletes itself on close is really deleted.
//
// Qt deletes such a window once the event loop that was running when it
// closed has returned. A window closed from inside a modal window or box
// (its exit pressed by a screen reader, which modality does not hold back,
// or by a second click while one of its own handlers waits in a box) is then
// deleted as soon as that box ends, while the handler that opened the box is
// still running on it: the handler goes on in a deleted window. A handler
// that lets pending events run (a long load that keeps the window drawn)
// meets the same. The gate holds such a deletion until the program is back
// in the loop its windows live in, with no handler of theirs still running;
// a window closed from that loop goes as before.
#include <QEventLoop>

class QObject;

namespace pellory {

// Installs the gate for the application's windows (top-level windows, MDI
// sub-windows and the windows inside them). mainLoopLevel is the level of
// the loop the windows live in: 1 for a program that runs its event loop,
// 0 where code outside any loop drives them (tests). owner keeps the gate;
// call once per application.
void InstallWindowLifetimeGate(QObject* owner, int mainLoopLevel);

// Lets pending events run from inside a handler. A window closed meanwhile
// is not deleted under the handler.
void LetEventsRunInHandler(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Asks at once for the deletion of every window the gate holds, for code
// outside any handler that wants them gone (tests, before they count the
// windows left).
void ReleaseHeldWindows();

// How many closed windows wait for their deletion (tests).
int HeldWindowCount();

} // namespace pellory
