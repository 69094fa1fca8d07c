#include "platform/MessageBox.h"

#include "platform/Accessible.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace pellory {

namespace {

MessageService* g_service = nullptr;
QString g_title = QStringLiteral("Pellory");

// A label whose lines break between words where they can and anywhere in a
// run that has no break (a long name, an address), so that a long text stays
// inside the box. The text itself is left as it was given: a screen reader
// reads it and a copy carries it unchanged.
class WrappingLabel : public QLabel {
public:
    // Wider than this, a text wraps rather than widens the box.
    static constexpr int kWidestLineChars = 36;

    explicit WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        // The text is copied whole, as it was given: from the label's menu,
        // or with the copy keys anywhere in the box.
        auto* copy = new QAction(QStringLiteral("复制(&C)"), this);
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WindowShortcut);
        connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(this->text()); });
        addAction(copy);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        QTextDocument doc;
        laidOut(doc, width - m.left() - m.right());
        return static_cast<int>(std::ceil(doc.size().height())) + m.top() + m.bottom();
    }

    QSize sizeHint() const override { return minimumSizeHint(); }

    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        QTextDocument doc;
        laidOut(doc, -1);
        const int natural = static_cast<int>(std::ceil(doc.idealWidth()));
        const int widest = fontMetrics().horizontalAdvance(QChar(0x5B57)) * kWidestLineChars;
        const int width = std::min(natural, widest) + m.left() + m.right();
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        QTextDocument doc;
        laidOut(doc, area.width());
        painter.translate(area.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        doc.documentLayout()->draw(&painter, context);
    }

private:
    void laidOut(QTextDocument& doc, int width) const
    {
        doc.setDefaultFont(font());
        doc.setDocumentMargin(0);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc.setDefaultTextOption(option);
        doc.setPlainText(text());
        doc.setTextWidth(width);
    }
};

} // namespace

void QtMessageService::SetWrappingText(QMessageBox& box, const QString& text)
{
    // The box's own label wraps only between words, so a long run without a
    // blank would run past the edge: a label that also breaks inside such a
    // run takes its place in the box. The box keeps its own label, hidden, for
    // what it does with the text (a copy with Ctrl+C).
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    const QString name = QStringLiteral("qt_msgbox_label");
    auto* own = box.findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    if (auto* shown = dynamic_cast<WrappingLabel*>(own)) {
        shown->setText(text);
        return;
    }
    if (!own || !box.layout())
        return;
    auto* shown = new WrappingLabel(text, &box);
    shown->setAlignment(own->alignment());
    shown->setContentsMargins(own->contentsMargins());
    // The layout hands back the old label's item: deleting it leaves the
    // label itself, which stays hidden in the box.
    QLayoutItem* replaced = box.layout()->replaceWidget(own, shown);
    if (!replaced) {
        delete shown;
        return;
    }
    delete replaced;
    own->setObjectName(QStringLiteral("pellory_msgbox_unwrapped_label"));
    own->hide();
    shown->setObjectName(name);
}

int QtMessageService::show(const QString& text, int style, const QString& title)
{
    // The box belongs to the active window so that it sits over it; that
    // window may close while the box is up (a timer), which then takes the box
    // with it: hold it through a guard, never on the stack.
    QPointer<QMessageBox> guard = new QMessageBox(QApplication::activeWindow());
    QMessageBox& box = *guard;
    box.setWindowTitle(title);
    // The icon first: setting it lays the box out anew around the box's own
    // label, which would leave the wrapping label out of the layout and the
    // box sized for a text it no longer shows.
    switch (style & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    SetWrappingText(box, text);
    const bool second = (style & 0x300) == mb::DefaultButton2;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton other = QMessageBox::NoButton;
    switch (style & 0x7) {
    case mb::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; first = QMessageBox::Ok; other = QMessageBox::Cancel; break;
    case mb::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; first = QMessageBox::Yes; other = QMessageBox::No; break;
    case mb::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; first = QMessageBox::Yes; other = QMessageBox::No; break;
    default: buttons = QMessageBox::Ok; break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(second && other != QMessageBox::NoButton ? other : first);
    for (QAbstractButton* button : box.buttons())
        button->setAccessibleName(SpokenCaption(button->text()));
    if (style & mb::SystemModal)
        box.setWindowModality(Qt::ApplicationModal);
    const int pressed = box.exec();
    if (guard)
        delete guard.data();
    switch (pressed) {
    case QMessageBox::Yes: return mb::Yes;
    case QMessageBox::No: return mb::No;
    case QMessageBox::Cancel: return mb::Cancel;
    default:
        if ((style & 0x7) == mb::YesNo)
            return mb::No;
        return (style & 0x7) == mb::OKOnly ? mb::OK : mb::Cancel;
    }
}

MessageService& messageService()
{
    static QtMessageService qtService;
    return g_service ? *g_service : qtService;
}

MessageService* setMessageService(MessageService* service)
{
    MessageService* previous = g_service;
    g_service = service;
    return previous;
}

void setAppTitle(const QString& title)
{
    g_title = title;
}

QString appTitle()
{
    return g_title;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return messageService().show(text, style, title.isEmpty() ? g_title : title);
}

} // namespace pellory
