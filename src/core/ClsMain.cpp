#include "core/ClsMain.h"

#include "platform/Twips.h"

#include <QLayout>
#include <QThread>
#include <QWidget>

namespace pellory {

namespace {

constexpr double kStartWidth = 1680;
constexpr double kStartHeight = 405;
constexpr int kSteps = 10;
constexpr int kStepMs = 20;

} // namespace

void ClsMain::FormAnim(QWidget* w)
{
    if (!w)
        return;
    QWidget* t = placedWidget(w);
    const double dw = (FormWidth() - kStartWidth) / kSteps;
    const double dh = (FormHeight() - kStartHeight) / kSteps;
    // The content is laid out once, at the size the window grows to, and
    // keeps its place while the window grows around it: a step only resizes
    // the window, it does not lay out, resize or refill the controls again.
    QLayout* layout = t->layout();
    const bool layoutOn = layout && layout->isEnabled();
    if (layoutOn) {
        layout->setGeometry(QRect(0, 0, twips::toPixels(FormWidth()), twips::toPixels(FormHeight())));
        layout->setEnabled(false);
    }
    double width = kStartWidth;
    double height = kStartHeight;
    t->resize(twips::toPixels(width), twips::toPixels(height));
    t->repaint();
    for (int step = 0; step < kSteps; ++step) {
        width += dw;
        height += dh;
        t->resize(twips::toPixels(width), twips::toPixels(height));
        if (AnimationSleep)
            AnimationSleep(kStepMs);
        else
            QThread::msleep(kStepMs);
        t->repaint();
    }
    if (layoutOn) {
        layout->setEnabled(true);
        layout->activate();
    }
}

ClsMain& MainCls()
{
    // Never destroyed: windows may still reach it while the program ends.
    static ClsMain* const instance = new ClsMain;
    return *instance;
}

} // namespace pellory
