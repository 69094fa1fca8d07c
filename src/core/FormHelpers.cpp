/*
 * Backs the shared form pieces: LinkLook filters its label's mouse events to underline the label
 * and shift it while it is pressed, box colours are written into the widget's own palette,
 * EnterMovesOn filters one box's key presses, and a proxy style supplies a password box's
 * character. Launching goes through launcher(), which returns the Launcher installed by
 * setLauncher and otherwise a static DesktopLauncher. The filter and style objects are children of
 * the widget they serve, so they are deleted with it.
 */
#include "core/FormHelpers.h"

#include "core/ModMain.h"
#include "platform/Accessible.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextBoxGuard.h"
#include "platform/Twips.h"

#include <QApplication>
#include <algorithm>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QProxyStyle>
#include <QUrl>

namespace pellory {

namespace {

// The pointer must be this far inside every edge for the link to underline.
constexpr int kEdgePixels = 4;
// How far a pressed link moves right and down.
constexpr int kPressTwips = 10;

// Answers only the password-character hint with c_; every other hint goes to the base style
// unchanged.
class PasswordCharStyle : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar c) : c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return c_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar c_;
};

// Null means launcher() hands out the built-in desktop launcher.
Launcher* g_launcher = nullptr;

// Enter moves on; optionally every typed character is dropped.
class EnterMovesOn : public QObject {
public:
    EnterMovesOn(QWidget* box, bool dropTyping) : QObject(box), dropTyping_(dropTyping)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int key = keyAsciiOf(static_cast<QKeyEvent*>(event));
        // Enter is consumed here, so the dialog's default button never sees it.
        if (key == 13) {
            ModMain::EnterToTab(key);
            return true;
        }
        // With dropTyping, every key that keyAsciiOf maps to a nonzero code is swallowed; keys it
        // maps to 0 still reach the box.
        return dropTyping_ && key != 0;
    }

private:
    bool dropTyping_;
};

} // namespace

LinkLook::LinkLook(QLabel* label) : QObject(label), label_(label)
{
    // Without tracking, MouseMove would arrive only while a button is held, and the underline
    // could not follow the pointer.
    label->setMouseTracking(true);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
}

void LinkLook::setUnderlined(bool on)
{
    QFont f = label_->font();
    if (f.underline() == on)
        return;
    f.setUnderline(on);
    label_->setFont(f);
}

bool LinkLook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != label_)
        return false;
    const int shift = twips::toPixels(kPressTwips);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int w = label_->width();
        const int h = label_->height();
        // Distance from each edge, counted from the edge pixel itself.
        setUnderlined(p.x() > kEdgePixels && p.y() > kEdgePixels && w - 1 - p.x() > kEdgePixels
                      && h - 1 - p.y() > kEdgePixels);
        break;
    }
    case QEvent::Leave:
        // A quick pointer can jump over the edge band; leaving ends the look too.
        setUnderlined(false);
        break;
    case QEvent::MouseButtonPress:
        // The pressed_ flag pairs each press with one release, so the label moves back exactly as
        // far as it moved and never drifts.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !pressed_) {
            pressed_ = true;
            label_->move(label_->pos() + QPoint(shift, shift));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pressed_) {
            pressed_ = false;
            label_->move(label_->pos() - QPoint(shift, shift));
        }
        break;
    default:
        break;
    }
    // Always returns false, so the label still receives every event after the look is updated.
    return false;
}

void SetBoxColour(QWidget* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    // The style's pale grey text of a disabled box cannot be read on these
    // colours (the proposed code of a new entry stands in such a box).
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    box->setPalette(p);
}

void SetSystemColour(QWidget* box)
{
    const QPalette system = QApplication::palette(box);
    QPalette p = box->palette();
    // Takes Base for all three colour groups from the application palette for this widget, which
    // undoes both the colour and the disabled-text change made by SetBoxColour.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, system.color(group, QPalette::Base));
    p.setColor(QPalette::Disabled, QPalette::Text, system.color(QPalette::Disabled, QPalette::Text));
    box->setPalette(p);
}

QColor BoxColour(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

void ResetRefusedColourOnChange(QWidget* box)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit)
        return;
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        // Only the refused colour is cleared; a locked colour or any other colour the box was
        // given stays.
        if (BoxColour(edit) == kRefusedColour)
            SetSystemColour(edit);
    });
}

void InstallEnterMovesOn(QWidget* box, bool dropTyping)
{
    // The filter is the box's child, so it goes away with the box.
    new EnterMovesOn(box, dropTyping);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* NewBuddyLabel(QWidget* parent, const char* name, const QString& text, QWidget* box)
{
    QLabel* label = NewLabel(parent, name, text);
    LabelBox(label, box);
    return label;
}

QString AppImage(const QString& name)
{
    return ModMain::FileIn(ModMain::FileIn(paths::appDir(), QStringLiteral("IMG")), name);
}

void SetPasswordChar(QLineEdit* box, QChar c)
{
    auto* style = new PasswordCharStyle(c);
    // Parented to the box so the style is freed with it; setStyle does not take ownership.
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

void LimitPasswordBox(QLineEdit* box)
{
    // std::min keeps a smaller limit the box already has; a box with QLineEdit's default limit
    // drops to 16.
    box->setMaxLength(std::min(box->maxLength(), kPasswordMaxLength));
    // The message names the limit after the cut, so it matches what the box really takes.
    RefuseLongPastes(box, QStringLiteral("密码最多%1个字符，粘贴的文字太长，没有粘贴。").arg(box->maxLength()));
}

QString PasswordLengthRefusal(const QString& password)
{
    if (password.size() <= kPasswordMaxLength)
        return QString();
    return QStringLiteral("密码最多%1个字符，否则登录时无法输入，请改短一些！").arg(kPasswordMaxLength);
}

bool DesktopLauncher::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopLauncher::startProgram(const QString& path)
{
    return QProcess::startDetached(path, {});
}

Launcher& launcher()
{
    static DesktopLauncher desktop;
    return g_launcher ? *g_launcher : desktop;
}

Launcher* setLauncher(Launcher* replacement)
{
    // Returning the previous launcher lets a test put it back when it finishes.
    Launcher* previous = g_launcher;
    g_launcher = replacement;
    return previous;
}

} // namespace pellory
