/*
 * Builds the help window as a separate top-level window whose column of labels holds a large
 * centred title, the six numbered steps, and a web address line that is left empty. Step 6 takes
 * its mail address from SupportMail.
 */
#include "core/FrmHelp.h"

#include "core/FormHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellory {

namespace {

// Steps wrap to the window's width and can be selected with the mouse, so a reader can copy a
// step's text, such as the mail address.
QLabel* stepLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = NewLabel(parent, name, text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString FrmHelp::SupportMail()
{
    return QStringLiteral("support@pellory.example");
}

FrmHelp::FrmHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("帮助"));

    LblTitle = NewLabel(this, "LblTitle", QStringLiteral("使 用 步 骤"));
    QFont titleFont = LblTitle->font();
    // 隶书 is seldom installed; the look falls back to a Kai face, then to the
    // desktop's Chinese font.
    titleFont.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("AR PL UKai CN"),
                           QStringLiteral("KaiTi"), QStringLiteral("WenQuanYi Micro Hei")});
    // The title is set at twice the point size of the label's default font.
    titleFont.setPointSize(titleFont.pointSize() * 2);
    LblTitle->setFont(titleFont);
    LblTitle->setAlignment(Qt::AlignCenter);

    LblA = stepLabel(this, "LblA",
                     QStringLiteral("1.点击菜单\"系统设置\"->\"系统登录\"，弹出的登录界面，首先使用用户名\"Admin\",首次登录密码"
                                    "\"586\"，登录系统。（首次登录后请修改Admin的密码）"));
    Label1 = stepLabel(this, "Label1",
                       QStringLiteral("2.点击菜单\"系统设置\"->\"用户权限\"，弹出的界面中新增一个普通用户，并使用该用户名登录。"));
    Label2 = stepLabel(this, "Label2", QStringLiteral("3.点击菜单\"基本资料\"->\"账户信息\"，新增用于记录账务的账号。"));
    Label3 = stepLabel(this, "Label3", QStringLiteral("4.在各个界面中，双击表格中的某一行即可进入该栏位的详细信息。"));
    Label4 = stepLabel(this, "Label4",
                       QStringLiteral("5.本系统可以自动查找是否有最新版本以供更新，请您允许本系统上网；或者请您登录我们的网站查看。"));
    Label5 = stepLabel(this, "Label5",
                       QStringLiteral("6.如果还有其他疑问，请查看系统附带的《Pellory使用说明书》或者发电子邮件至") + SupportMail()
                           + QStringLiteral("。"));
    // The web address label is still created, so the layout and anything that looks up LblWebURL
    // by name find it.
    LblWebURL = stepLabel(this, "LblWebURL", QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(LblTitle);
    // Labels are stacked in step order below the title; the stretch keeps them at the top when the
    // window grows.
    for (QLabel* step : {LblA, Label1, Label2, Label3, Label4, Label5, LblWebURL})
        layout->addWidget(step);
    layout->addStretch();
    resize(560, 330);

    // Load: the web address line stays empty.
    LblWebURL->clear();
}

} // namespace pellory
