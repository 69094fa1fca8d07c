#pragma once
// The main program's start-up and the module's shared procedures: password
// encoding, Enter-moves-on, quoting and the forgotten-password help box.
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "platform/Value.h"

#include <QString>

namespace pellory::ModMain {

// The main program's name: its settings and its single-instance lock go by it.
inline constexpr const char* kProgramName = "Ledvorn";
// The program's version when the application object names none.
inline constexpr const char* kVersion = "1.0.0";
// The window class by which the main window is found (single-instance check,
// backup tool).
inline constexpr const char* kMainWindowClass = "ThunderRT6MDIForm";

enum class StartResult {
    Running,      // connection open, counter counted: run the event loop
    AnotherCopy,  // another copy runs (and was brought to the front): end
    InstallError, // no system folder: the box was shown, end
    StartError,   // any other failure: the three-line box was shown, end
};

struct StartOptions {
    // The splash window hands over to the main window; without it (the
    // start-up benchmark) nothing is shown.
    bool showSplash = true;
};

// Start-up, in this order: single-instance check, splash, the system folder,
// the database path, the shared connection, the web address, the start
// counter. Every failure shows its box before it returns.
StartResult Main(const StartOptions& options = {});

// Single-instance check: false when this is the only copy (it now holds the
// lock); true when another copy runs, whose main window, found by class and
// the caption saved under "AppTitle"/"MDIMain", was asked to come to the front.
bool HandOverToRunningCopy();
// Gives up the single-instance lock (the program ends).
void EndInstance();

// A file in a folder, with one separator between them ("/" is a folder too).
QString FileIn(const QString& dir, const QString& name);
// The database file in the system folder, with one separator between them.
QString DbFilePathFor(const QString& systemPath);
// The text of the box that ends a start whose single-instance lock file cannot
// be used: the file and the system's reason.
QString LockFailureText(const QString& lockFile, const QString& reason);
// The text of the start-up error box.
QString StartErrorText(int number, const QString& description);
// Counts one more start in Para.UseCount (adding the row when there is none).
void CountStart();
// "major.minor.revision" of the running program.
QString VersionText();

// The one case rule of passwords, for storing and for comparing: every letter
// of every script in its upper case ("café" -> "CAFÉ", "ａｂｃ" -> "ＡＢＣ").
// The sign-in box shows typed letters this way, and EncodePassword applies it
// to whatever it is given, so no window needs a rule of its own.
char32_t PasswordCase(char32_t c);
// Each character's code plus its position (from 1) over the trimmed password;
// letters count without case (PasswordCase). Characters are Unicode scalar values: codes
// past 255 are kept as they are, and a shift never yields a surrogate.
QString EncodePassword(const QString& password);
// The inverse of EncodePassword, in upper case.
QString DecodePassword(const QString& encoded);
// For Enter (13): clears the key and moves the focus to the next control.
void EnterToTab(int& KeyCode);
// Trimmed, each single quote doubled (the same as ClsMain's SingleStrConv).
QString FixSqlQuote(const QString& s);
// "" for Null, otherwise the trimmed text.
QString NulltoTrimStr(const Value& v);
// Shows "GetPass.dat" of the program's folder in a message box.
void ShowForgetPassInfo();

} // namespace pellory::ModMain
