#pragma once
// The window frame that the update program and the backup tool share: a
// borderless window with curved corners, its own caption bar with the
// minimise and close buttons, a question before it closes, the silent file
// copy both tools use and the support mail link.
#include <QDialog>
#include <QPoint>
#include <QRegion>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace pellory {

// The outline with curved corners of a window w pixels wide and h high: the
// union of four rectangles and four corner ellipses (the bottom-right curve
// is the tighter one, as the skin draws it).
QRegion RMeRegion(int w, int h);

class ToolWindow : public QDialog {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parent = nullptr);

    // The caption bar (the skin's part of the window) and its buttons.
    QWidget* XPWin = nullptr;
    QLabel* XPWinCaption = nullptr;
    QToolButton* XpMin = nullptr;
    QToolButton* XpClose = nullptr;

    // Where a tool puts its own controls.
    QWidget* body() const { return body_; }

    // Gives the window its curved outline for its present size. The outline
    // follows later size changes by itself.
    void RMe();

    // Copies source to target (a file), replacing an existing target without
    // a question, with a progress window the user can cancel. True only when
    // the target now holds the whole copy; a failed or cancelled copy leaves
    // the old target as it was.
    static bool FilesCopy(QWidget* owner, const QString& source, const QString& target);
    // FilesCopy with every error turned into false.
    static bool SafeFilesCopy(QWidget* owner, const QString& source, const QString& target);

    // The support mail link both tools open, and opening it.
    static QString ContactMailLink();
    static bool OpenContact();

    // The Yes/No question asked before the window closes, whatever closes it
    // (close button, exit button, Esc, the system); No keeps it open. With no
    // question the window closes at once.
    void setCloseQuestion(const QString& text) { closeQuestion_ = text; }
    QString closeQuestion() const { return closeQuestion_; }

    // While a long action runs the window refuses to close (it would take the
    // action's connection and files away under it); closeRefused() then
    // decides what the refused close does.
    void setClosingBlocked(bool blocked) { closingBlocked_ = blocked; }
    bool closingBlocked() const { return closingBlocked_; }

    void done(int result) override;

protected:
    // A close asked for while closing is blocked: nothing by default; a
    // window whose action can be stopped asks whether to stop it.
    virtual void closeRefused() {}
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayClose();

    QWidget* body_ = nullptr;
    QString closeQuestion_;
    bool closingBlocked_ = false;
    bool confirmed_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace pellory
