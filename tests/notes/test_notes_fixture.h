#pragma once
// For the tests of the personal notes: the main window loaded (the lists
// call its reminder checks), rows seeded straight into the tables, the lists
// opened as the menus open them, and modal entry windows driven by a script.
#include "core/test_mdimain_fixture.h"
#include "notes/FrmPersonalDtl.h"
#include "notes/FrmPersonalList.h"
#include "notes/NoteStore.h"
#include "notes/NotesMenus.h"
#include "platform/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <optional>

namespace pellory::test {

inline const char* kindName(NoteKind kind)
{
    switch (kind) {
    case NoteKind::Memo: return "memo";
    case NoteKind::Plan: return "plan";
    case NoteKind::Note: break;
    }
    return "note";
}

class NotesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        notes::WireMenus();
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        main->CloseDataWindows();
        flushDeletes();
        MainWindowTest::TearDown();
    }

    // A row written straight into the table; isOK, alarm and status are SQL
    // literals ("Null" allowed). Returns its key.
    qint64 seed(NoteKind kind, const QString& date, const QString& text, const QString& isOK = QStringLiteral("'N'"),
                const QString& alarm = QStringLiteral("'N'"), const QString& status = QStringLiteral("Null"))
    {
        const QString table = NoteStore::Table(kind);
        if (NoteStore::HasFlags(kind))
            env->exec(QStringLiteral("insert into %1 (PlanDate,PRemark,PIsOK,PisAlarm,RecStatus) values ('%2','%3',%4,%5,%6)")
                          .arg(table, date, text, isOK, alarm, status));
        else
            env->exec(QStringLiteral("insert into PNote (NoteDate,Remark,RecStatus) values ('%1','%2',%3)")
                          .arg(date, text, status));
        return env->scalar(QStringLiteral("select max(Sno) from ") + table).toLongLong();
    }

    QString field(NoteKind kind, qint64 sno, const char* column)
    {
        return env->scalar(QStringLiteral("select %1 from %2 where Sno=%3")
                               .arg(QLatin1String(column), NoteStore::Table(kind))
                               .arg(sno));
    }
    qint64 count(NoteKind kind, const QString& condition = QStringLiteral("1=1"))
    {
        return env->scalar(QStringLiteral("select count(*) from %1 where %2").arg(NoteStore::Table(kind), condition))
            .toLongLong();
    }

    // The list as its menu item opens it.
    FrmPersonalList* openList(NoteKind kind) { return notes::ShowList(*main, kind); }

    // The texts a list shows, in its order.
    static QStringList listed(const FrmPersonalList& list)
    {
        QStringList texts;
        for (int r = 1; r < list.GrdData->Rows(); ++r)
            texts << list.GrdData->TextMatrix(r, NoteStore::ColText);
        return texts;
    }

    // Runs act on the entry window once start() has shown it modally; false
    // when none came.
    static bool withEntry(const std::function<void()>& start, const std::function<void(FrmPersonalDtl*)>& act)
    {
        return whileModal<FrmPersonalDtl>(start, act);
    }

    // How many modal windows came up while start() ran (each is closed).
    static int modalsDuring(const std::function<void()>& start)
    {
        int seen = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++seen;
                w->close();
            }
        });
        poll.start();
        start();
        return seen;
    }

    static void typeInto(FrmPersonalDtl* w, const QString& text) { w->TextBox()->setPlainText(text); }
};

} // namespace pellory::test
