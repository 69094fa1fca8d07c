// Every box that takes money or a price (the record's amount, the account's
// balance, the currency's price) reads typed and pasted text the same strict
// way: what is not exactly a number is refused with the box marked, never
// stored as some other number. Money boxes take at most two decimals.
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/FrmAccountInfo.h"
#include "ledger/FrmEODtl.h"
#include "ledger/FrmInfo.h"
#include "ledger/ModFunction.h"
#include "support/KeyTyping.h"
#include "support/ScriptedMessages.h"
#include "test_inex_fixture.h"
#include "test_record_window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

namespace pellory::test {
namespace {

// One money box behind its window: puts text in the box, saves, and reads
// back what was stored (nothing when no row was written).
struct MoneyBox {
    const char* name;
    QString refusal;
    // Opens the window, lets enter() fill the box, saves; returns the box
    // and the window for the checks.
    std::function<std::optional<double>(const std::function<void(QLineEdit*)>& enter, QLineEdit*& box,
                                        QWidget*& window)>
        save;
};

class MoneyBoxesTest : public RecordWindowTest<InExTest> {
protected:
    void SetUp() override
    {
        RecordWindowTest::SetUp();
        MainCls().PubLoginGroupID(Value(QStringLiteral("0002")));
    }

    std::optional<double> number(const QString& sql)
    {
        const QString text = env->scalar(sql);
        if (text.isEmpty())
            return std::nullopt;
        return text.toDouble();
    }

    std::vector<MoneyBox> boxes()
    {
        std::vector<MoneyBox> all;
        all.push_back({"record amount", QStringLiteral("请输入正确的收支发生额!"),
                       [this](const auto& enter, QLineEdit*& box, QWidget*& window) {
                           const QString before = env->scalar("select coalesce(max(ID),0) from Tbl_InExData");
                           FrmEODtl& w = openRecordWindow(0, "9001", "餐饮", "现金");
                           w.activateWindow();
                           QApplication::processEvents();
                           box = w.TxtMsum;
                           window = &w;
                           box->clear();
                           enter(box);
                           w.CmdOk->click();
                           return number(QStringLiteral("select OcurrAmount from Tbl_InExData where ID>%1").arg(before));
                       }});
        all.push_back({"account balance", QStringLiteral("请输入正确的当前余额!"),
                       [this](const auto& enter, QLineEdit*& box, QWidget*& window) {
                           dialog_ = std::make_unique<FrmAccountInfo>();
                           dialog_->OpMode = QStringLiteral("AddNew");
                           dialog_->Form_Load();
                           dialog_->show();
                           dialog_->activateWindow();
                           QApplication::processEvents();
                           dialog_->TxtAName->setText(QStringLiteral("新户"));
                           dialog_->TxtAccount->setText(QStringLiteral("6222"));
                           box = dialog_->TxtMsum;
                           window = dialog_.get();
                           box->clear();
                           enter(box);
                           dialog_->CmdOk->click();
                           return number(QStringLiteral("select Msum from AccountInfo where AName='新户'"));
                       }});
        all.push_back({"currency price", QStringLiteral("请输入正确的汇率!"),
                       [this](const auto& enter, QLineEdit*& box, QWidget*& window) {
                           codes_ = ModFunction::NewInfoWindow(QStringLiteral("20"));
                           codes_->Form_Load();
                           codes_->show();
                           codes_->activateWindow();
                           QApplication::processEvents();
                           codes_->CmdAddnew->click();
                           const QString code = codes_->TxtSno->text();
                           codes_->TxtInfo->setText(QStringLiteral("新币"));
                           box = codes_->TxtBillRate;
                           window = codes_.get();
                           box->clear();
                           enter(box);
                           codes_->CmdSave->click();
                           return number(QStringLiteral("select PPrice from BillRate where Acode='%1'").arg(code));
                       }});
        return all;
    }

    std::unique_ptr<FrmAccountInfo> dialog_;
    std::unique_ptr<FrmInfo> codes_;
};

TEST_F(MoneyBoxesTest, TypedAndPastedAmountsOverEveryMoneyBox)
{
    enum class How { Paste, Type, Commit };
    struct Case {
        const char* text;
        How how;
        std::optional<double> stored;   // nothing: refused with the box's message
        bool filtered = false;          // the key filter dropped characters ("请输入数字")
        // The balance box alone reads a minus: expenses can take a balance
        // below zero, and the box shows it so.
        bool balanceOnly = false;
        // Money takes at most two decimals; the price box alone keeps more.
        bool priceOnly = false;
    };
    const Case cases[] = {
        {"12.5", How::Paste, 12.5},
        {" 7 ", How::Paste, 7.0},
        {"12。5", How::Paste, 12.5},
        {"12。5", How::Commit, 12.5},
        {"0.01", How::Type, 0.01},
        {"1000000000000", How::Paste, 1e12},
        // Pasted text reaches the box whole: each of these used to be stored
        // as some other number without a word.
        {"1,000.5", How::Paste, std::nullopt},
        {"1，000", How::Paste, std::nullopt},
        {"１２", How::Paste, std::nullopt},
        {"12abc", How::Paste, std::nullopt},
        {"0x10", How::Paste, std::nullopt},
        {"1e309", How::Paste, std::nullopt},
        {"1e3", How::Paste, std::nullopt},
        {"-5", How::Paste, -5.0, false, true},
        {"1.2.3", How::Paste, std::nullopt},
        {"0.125", How::Paste, 0.125, false, false, true},
        {"0.125", How::Type, 0.125, false, false, true},
        {"12.345", How::Paste, 12.345, false, false, true},
        {"12.3", How::Paste, 12.3},
        // A balance holds more than one record takes, up to the largest the
        // program keeps to the cent.
        {"1000000000000.5", How::Paste, 1000000000000.5, false, true},
        {"9999999999999.99", How::Paste, 9999999999999.99, false, true},
        {"10000000000000", How::Paste, std::nullopt},
        {"99999999999999999999", How::Paste, std::nullopt},
        // Typed text passes the key filter first: the comma never arrives.
        {"1,000.5", How::Type, 1000.5, true},
        {"1，000", How::Commit, 1000.0, true},
    };
    for (MoneyBox& m : boxes()) {
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE(std::string(m.name) + " <" + c.text + ">");
            const bool balance = std::string(m.name) == "account balance";
            const bool price = std::string(m.name) == "currency price";
            const std::optional<double> expected =
                (c.balanceOnly && !balance) || (c.priceOnly && !price) ? std::nullopt : c.stored;
            ScriptedMessages shown;
            QLineEdit* box = nullptr;
            QWidget* window = nullptr;
            const std::optional<double> stored = m.save(
                [&](QLineEdit* b) {
                    switch (c.how) {
                    case How::Paste: b->setText(text); break;
                    case How::Type: typeText(b, text); break;
                    case How::Commit: commitText(b, text); break;
                    }
                },
                box, window);
            ASSERT_NE(box, nullptr);
            QStringList texts;
            for (const ShownBox& s : shown.boxes)
                texts << s.text;
            if (expected) {
                ASSERT_TRUE(stored.has_value()) << texts.join(u'|').toStdString();
                EXPECT_DOUBLE_EQ(*stored, *expected);
                EXPECT_EQ(texts.contains(QStringLiteral("请输入数字")), c.filtered);
                EXPECT_FALSE(texts.contains(m.refusal));
            } else {
                EXPECT_FALSE(stored.has_value()) << *stored;
                EXPECT_EQ(shown.lastText(), m.refusal);
                EXPECT_EQ(BoxColour(box), kRefusedColour);
                EXPECT_EQ(window->focusWidget(), box);
                EXPECT_EQ(box->text(), text) << "the refused text stays for the user to mend";
                // The mark goes with the next change.
                box->setText(QStringLiteral("1"));
                EXPECT_NE(BoxColour(box), kRefusedColour);
            }
            if (FrmEODtl::Default().isVisible())
                FrmEODtl::Default().reject();
            dialog_.reset();
            codes_.reset();
            env->exec("delete from Tbl_InExData");
            env->exec("delete from AccountInfo where AName='新户'");
            env->exec("delete from BillRate where PName='新币'");
            env->exec("delete from act where aname='新币'");
        }
    }
}

} // namespace
} // namespace pellory::test
