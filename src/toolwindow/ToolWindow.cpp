/*
 * Builds a frameless dialog whose own caption bar sits above a body widget that tools fill, clips
 * the window to a curved outline that is recomputed on every resize, and moves the window while
 * the bar is dragged. Every way of closing passes through mayClose: closeEvent and done each ask
 * once, and confirmed_ keeps the question from being asked again when the dialog's close handling
 * calls done. Static helpers wrap the progress file copy and open the support mail link.
 */
#include "toolwindow/ToolWindow.h"

#include "core/FormHelpers.h"
#include "core/FrmHelp.h"
#include "platform/FileCopy.h"
#include "platform/MessageBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace pellory {

// Worked example for w=100: the top-right ellipse box(87,0,101,13) gives QRect(87,0,14,13), one
// column past the window; the final intersection with the 100×h rectangle trims it off.
QRegion RMeRegion(int w, int h)
{
    // Each shape as left, top, right, bottom; right and bottom lie outside.
    const auto box = [](double l, double t, double r, double b) {
        // The width and height come from the rounded right and bottom minus the rounded left and
        // top, so right and bottom stay exclusive.
        const int left = static_cast<int>(std::lround(l));
        const int top = static_cast<int>(std::lround(t));
        return QRect(left, top, static_cast<int>(std::lround(r)) - left, static_cast<int>(std::lround(b)) - top);
    };
    QRegion outline(box(0, 6, w, h - 6));
    outline = outline.united(QRegion(box(5, 0, w - 5, h)));
    outline = outline.united(QRegion(box(13, 13, w, h - 6)));
    outline = outline.united(QRegion(box(13, 13, w - 6, h)));
    outline = outline.united(QRegion(box(0, 0, 13, 13), QRegion::Ellipse));
    outline = outline.united(QRegion(box(w - 13, 0, w + 1, 13), QRegion::Ellipse));
    outline = outline.united(QRegion(box(0, h - 13, 13, h), QRegion::Ellipse));
    outline = outline.united(QRegion(box(w - 9, h - 9, w, h), QRegion::Ellipse));
    // Nothing outside the window itself belongs to it.
    return outline.intersected(QRegion(0, 0, qMax(w, 0), qMax(h, 0)));
}

ToolWindow::ToolWindow(QWidget* parent) : QDialog(parent)
{
    // The skin draws the caption; the system's frame would show around the
    // curved outline.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);

    // The bar fills its own background so that its blue palette colour is painted; white text and
    // button text stay readable on it.
    XPWin = new QWidget(this);
    XPWin->setObjectName(QStringLiteral("XPWin"));
    XPWin->setAutoFillBackground(true);
    QPalette bar = XPWin->palette();
    bar.setColor(QPalette::Window, QColor(0, 84, 227));
    bar.setColor(QPalette::WindowText, Qt::white);
    bar.setColor(QPalette::ButtonText, Qt::white);
    XPWin->setPalette(bar);
    XPWinCaption = new QLabel(XPWin);
    XPWinCaption->setObjectName(QStringLiteral("XPWinCaption"));
    QFont bold = XPWinCaption->font();
    bold.setBold(true);
    XPWinCaption->setFont(bold);
    XpMin = new QToolButton(XPWin);
    XpMin->setObjectName(QStringLiteral("XpMin"));
    XpMin->setText(QStringLiteral("_"));
    XpMin->setToolTip(QStringLiteral("最小化"));
    XpMin->setAccessibleName(QStringLiteral("最小化"));
    XpMin->setAutoRaise(true);
    XpClose = new QToolButton(XPWin);
    XpClose->setObjectName(QStringLiteral("XpClose"));
    XpClose->setText(QStringLiteral("×"));
    XpClose->setToolTip(QStringLiteral("关闭"));
    XpClose->setAccessibleName(QStringLiteral("关闭"));
    XpClose->setAutoRaise(true);
    auto* barLayout = new QHBoxLayout(XPWin);
    barLayout->setContentsMargins(10, 4, 8, 4);
    barLayout->addWidget(XPWinCaption, 1);
    barLayout->addWidget(XpMin);
    barLayout->addWidget(XpClose);
    // Only the bar and its caption label are filtered, so presses on the two buttons still reach
    // them as clicks instead of starting a drag.
    XPWin->installEventFilter(this);
    XPWinCaption->installEventFilter(this);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("ToolWindowBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    layout->addWidget(XPWin);
    layout->addWidget(body_, 1);

    // Going through close() sends a close event, so the close question and the blocked state apply
    // to this button too.
    connect(XpClose, &QToolButton::clicked, this, &QWidget::close);
    connect(XpMin, &QToolButton::clicked, this, &QWidget::showMinimized);
}

void ToolWindow::RMe()
{
    // The mask follows the current size; resizeEvent calls this again after each size change.
    setMask(RMeRegion(width(), height()));
}

bool ToolWindow::FilesCopy(QWidget* owner, const QString& source, const QString& target)
{
    return CopyFileWithProgress(owner, source, target, Overwrite::Silently);
}

bool ToolWindow::SafeFilesCopy(QWidget* owner, const QString& source, const QString& target)
{
    try {
        return FilesCopy(owner, source, target);
    } catch (...) {
        // Any exception from the copy, of any type, becomes a plain failure.
        return false;
    }
}

QString ToolWindow::ContactMailLink()
{
    return QStringLiteral("mailto:") + FrmHelp::SupportMail() + QStringLiteral("?Subject=Pellory的Trobisk的疑问 ");
}

bool ToolWindow::OpenContact()
{
    return launcher().openUrl(QUrl(ContactMailLink()));
}

bool ToolWindow::mayClose()
{
    // The block is checked before the question, so nothing is asked while an action runs;
    // closeRefused decides what the refused close does instead.
    if (closingBlocked_) {
        closeRefused();
        return false;
    }
    if (closeQuestion_.isEmpty())
        return true;
    // Only Yes closes; any other answer keeps the window open.
    return MsgBox(closeQuestion_, mb::YesNo | mb::Question) == mb::Yes;
}

void ToolWindow::closeEvent(QCloseEvent* event)
{
    if (!confirmed_ && !mayClose()) {
        event->ignore();
        return;
    }
    // The dialog's own close handling ends in done(): the question has been
    // answered already.
    confirmed_ = true;
    QDialog::closeEvent(event);
    confirmed_ = false;
}

void ToolWindow::done(int result)
{
    // Esc and a caller's accept or reject come here without a close event.
    if (!confirmed_ && !mayClose())
        return;
    // The flag is restored rather than cleared, because done() may run inside closeEvent, which
    // must still see it set until it clears it itself.
    const bool wasConfirmed = confirmed_;
    confirmed_ = true;
    QDialog::done(result);
    confirmed_ = wasConfirmed;
}

void ToolWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RMe();
}

void ToolWindow::changeEvent(QEvent* event)
{
    // The frameless window shows no system title, so the bar's label copies each new title.
    if (event->type() == QEvent::WindowTitleChange)
        XPWinCaption->setText(windowTitle());
    QDialog::changeEvent(event);
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The caption bar moves the window, as a system caption would.
    if (watched == XPWin || watched == XPWinCaption) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                dragging_ = true;
                // Example: a press at global (300,200) with the frame's top-left at (250,180)
                // gives an offset of (50,20); a move to (400,260) then places the window at
                // (350,240), keeping the grabbed point under the cursor.
                dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            break;
        // The release ends the drag but is not consumed, so it still reaches the bar or label.
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pellory
