/*
 * Builds the about dialog and makes its mail label act as a link. The constructor creates the
 * labels, the icon, the animated picture and the OK button, then lays them out: pictures on the
 * left, text on the right, and the mail label and OK along the bottom. Title and version are
 * filled in last, from appTitle and ModMain::VersionText. The dialog filters the mail label's
 * mouse events itself; a left click there opens MailLink through the launcher and closes the
 * dialog, which then deletes itself.
 */
#include "core/frmAbout.h"

#include "core/FormHelpers.h"
#include "core/FrmHelp.h"
#include "core/ModMain.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace pellory {

QString frmAbout::MailLink()
{
    // A mailto URL made of the support address and a fixed Subject query, such as "mailto:" +
    // address + "?Subject=About Ledvorn".
    return QStringLiteral("mailto:") + FrmHelp::SupportMail() + QStringLiteral("?Subject=About Ledvorn");
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The dialog frees itself once closed, so an opener must not use its pointer after close().
    setAttribute(Qt::WA_DeleteOnClose);

    Gif89a = NewLabel(this, "Gif89a");
    Gif89a->setFixedSize(64, 64);
    Gif89a->setAlignment(Qt::AlignCenter);
    picIcon = NewLabel(this, "picIcon");
    // The current style's standard information icon, drawn at 32×32.
    picIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    LblTitle = NewLabel(this, "LblTitle");
    QFont titleFont = LblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    LblTitle->setFont(titleFont);
    lblVersion = NewLabel(this, "lblVersion");
    Label1 = NewLabel(this, "Label1", QStringLiteral("[20051025]"));
    lblDescription = NewLabel(this, "lblDescription", QStringLiteral("Pellory是用于专门管理个人账务的程序！"));
    lblDescription->setWordWrap(true);
    lblMail = NewLabel(this, "lblMail", FrmHelp::SupportMail());
    QPalette mailColours = lblMail->palette();
    // QLabel draws its text in the WindowText colour, so setting that role turns the address blue.
    mailColours.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblMail->setPalette(mailColours);
    new LinkLook(lblMail);
    // Without this filter the label would never see clicks; eventFilter below turns a left-button
    // release over it into the mail link.
    lblMail->installEventFilter(this);
    CmdOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    // Enter presses it as the default button; Esc closes the dialog the same way.
    CmdOk->setDefault(true);
    CmdOk->setAutoDefault(true);
    // Clicking OK only closes the dialog; with WA_DeleteOnClose, closing also deletes it.
    connect(CmdOk, &QPushButton::clicked, this, &QWidget::close);

    auto* text = new QVBoxLayout;
    text->addWidget(LblTitle);
    text->addWidget(lblVersion);
    text->addWidget(Label1);
    text->addSpacing(8);
    text->addWidget(lblDescription);
    text->addStretch();
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(picIcon, 0, Qt::AlignHCenter);
    pictures->addWidget(Gif89a, 0, Qt::AlignHCenter);
    pictures->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addSpacing(12);
    // Stretch factor 1 gives all spare width to the text column, so the pictures keep their
    // natural width.
    top->addLayout(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblMail);
    bottom->addStretch();
    bottom->addWidget(CmdOk);
    auto* layout = new QVBoxLayout(this);
    // The top row takes all spare height, so the mail and OK row stays at the bottom.
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(420, 230);

    // Load. A missing or unreadable animation leaves the picture empty.
    auto* movie = new QMovie(ModMain::FileIn(paths::appDir(), QStringLiteral("love.gif")), QByteArray(), this);
    // A missing or unreadable file fails isValid and leaves the label empty; the movie is parented
    // to the dialog in either case and is freed with it.
    if (movie->isValid()) {
        Gif89a->setMovie(movie);
        movie->start();
    }
    setWindowTitle(QStringLiteral("关于 ") + appTitle());
    lblVersion->setText(QStringLiteral("Version ") + ModMain::VersionText());
    LblTitle->setText(appTitle());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only a release counts, and only one inside the label's own rectangle, so pressing on the
    // address and dragging off it opens nothing.
    if (watched == lblMail && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lblMail->rect().contains(mouse->position().toPoint())) {
            launcher().openUrl(QUrl(MailLink()));
            close();
        }
    }
    // The event is not consumed, so the label still gets the release after the link has opened.
    return QDialog::eventFilter(watched, event);
}

} // namespace pellory
