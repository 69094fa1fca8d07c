#pragma once
// Small pieces the main program's windows share: the look of a label that
// acts as a link, the colours of a refused or locked box, Enter moving on
// from a box, the character a password box shows, and the starting of
// web pages, mail links and other programs through one replaceable service,
// so that tests record what would have been opened instead of opening it.
#include <QColor>
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QUrl;
class QWidget;

namespace pellory {

// Makes a label look and feel like a link: underlined while the pointer is
// more than 4 pixels inside each of its edges (nearer an edge the underline
// goes, which is how the label notices the pointer leaving), and pressed in
// by 10 twips right and down while the left button is held on it.
class LinkLook : public QObject {
    Q_OBJECT
public:
    // Installs itself on label; it belongs to the label.
    explicit LinkLook(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUnderlined(bool on);

    QLabel* label_;
    bool pressed_ = false;
};

// Background of a box a save check refused (until its next change).
inline const QColor kRefusedColour(255, 192, 255);
// Background of a box that cannot be typed into.
inline const QColor kLockedColour(192, 192, 255);

// Gives a box a background of its own, or the system window colour back.
void SetBoxColour(QWidget* box, const QColor& colour);
void SetSystemColour(QWidget* box);
QColor BoxColour(const QWidget* box);
// The refused colour of a text box goes away with the box's next change.
void ResetRefusedColourOnChange(QWidget* box);

// Enter in box moves the focus to the next field instead of pressing the
// dialog's default button. With dropTyping, every other typed character is
// dropped too (lists that offer only their entries).
void InstallEnterMovesOn(QWidget* box, bool dropTyping = false);

// Gives a control its object name (tests and styles find it by that name)
// and, when tip is given, its tool tip; returns the control.
template <class W>
W* Named(W* w, const char* name, const char* tip = nullptr)
{
    w->setObjectName(QLatin1String(name));
    if (tip)
        w->setToolTip(QString::fromUtf8(tip));
    return w;
}

// A label with the object name by which tests and styles find it.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = QString());
// The same label naming box for the keyboard and for screen readers.
QLabel* NewBuddyLabel(QWidget* parent, const char* name, const QString& text, QWidget* box);

// A picture shipped in the IMG folder beside the program.
QString AppImage(const QString& name);

// Each character of the password box shows as c.
void SetPasswordChar(QLineEdit* box, QChar c);

// The longest password the sign-in box takes. A box that sets a password
// takes no more, or a password could be saved that nobody can type in again.
inline constexpr int kPasswordMaxLength = 16;
// Makes a box that sets a password take what the sign-in box takes: typing
// stops at the limit, and a paste that would pass it is refused with a box
// instead of being cut short without a word. A smaller limit the box already
// has stays.
void LimitPasswordBox(QLineEdit* box);
// The refusal of a password longer than sign-in takes, or "" when it fits.
QString PasswordLengthRefusal(const QString& password);

class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a web page or a mail link with the desktop's program for it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program by its full path, with no arguments, on its own.
    virtual bool startProgram(const QString& path) = 0;
};

// The desktop implementation.
class DesktopLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& path) override;
};

// The launcher in use (the desktop one unless a test installs another).
Launcher& launcher();
// Installs a launcher; nullptr restores the desktop one. Returns the previous one.
Launcher* setLauncher(Launcher* replacement);

} // namespace pellory
