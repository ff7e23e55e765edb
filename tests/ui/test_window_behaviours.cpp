/*
 * Checks the small helpers that windows share: counting a substring, refusing quotes in a field,
 * moving focus with Enter, and closing a list together with its window. The widget tests build
 * bare windows by hand and judge the helpers by visible results such as focus, text, click counts
 * and recorded messages. The ModalWindow tests open a real list from a temporary archive and look
 * at it after the window has been deleted.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "data/ListModel.h"
#include "ui/EnterChain.h"
#include "ui/ModalWindow.h"
#include "ui/Msg.h"
#include "ui/QuoteGuard.h"
#include "support/TestRecorder.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

TEST(CountOccurrences, CountsNonOverlappingParts)
{
    struct Case {
        const char *text;
        const char *part;
        int count;
    };
    // Counting resumes after the end of each match: in "PPP" the part "PP" matches at 0, the
    // search goes on at 2, and the single P left gives no second match. An empty part counts as 0.
    const Case cases[] = {
        {"''", "'", 2}, {"", "'", 0}, {"PP", "P", 2}, {"PPP", "PP", 1}, {"O'Neil's", "'", 2},
        {"abc", "", 0}, {"张'三", "'", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountOccurrences(QString::fromUtf8(c.text), QString::fromUtf8(c.part)), c.count) << c.text;
}

TEST(QuoteGuard, RefusesAQuoteWithTheFieldsMessage)
{
    TestRecorder recorder;
    QWidget window;
    auto *field = new QLineEdit(QStringLiteral("O'Brien"), &window);
    auto *other = new QLineEdit(&window);
    activate(&window);
    // Focus starts in the other box, so the focus check below proves that rejectQuotes moved it to
    // the offending field.
    other->setFocus();
    EXPECT_TRUE(rejectQuotes(field, QStringLiteral("操作员名称")));
    EXPECT_EQ(recorder.last().text, QStringLiteral("操作员名称中不能出现引号！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(field->hasFocus());
    field->setText(QStringLiteral("OBrien"));
    EXPECT_FALSE(rejectQuotes(field, QStringLiteral("操作员名称")));
    // Still the one message from the first call: accepted text is passed over silently.
    EXPECT_EQ(recorder.messages().size(), 1);
}

TEST(EnterChain, MovesThroughTheFieldsToTheConfirmButtonWithoutPressingIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *disabled = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    auto *last = new QLineEdit(&window);
    auto *confirm = new QPushButton(QStringLiteral("确定(&O)"), &window);
    for (QWidget *w : QList<QWidget *>{first, disabled, memo, last, confirm})
        layout->addWidget(w);
    disabled->setEnabled(false);
    int pressed = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++pressed; });
    // The memo is not in the chain: Enter there is a new line.
    new EnterChain({first, disabled, last}, confirm, &window);
    activate(&window);

    first->setFocus();
    pressEnter(first);
    EXPECT_TRUE(last->hasFocus()) << "a disabled field is skipped";
    pressEnter(last);
    EXPECT_TRUE(confirm->hasFocus());
    // The last Enter only brought focus to the button; reaching it does not count as a click.
    EXPECT_EQ(pressed, 0);

    memo->setFocus();
    pressEnter(memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
}

TEST(EnterChain, EnterConfirmsWhereTheWindowSaysSo)
{
    QWidget window;
    auto *name = new QLineEdit(&window);
    auto *password = new QLineEdit(&window);
    auto *confirm = new QPushButton(&window);
    int pressed = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++pressed; });
    auto *chain = new EnterChain({name, password}, confirm, &window);
    // Opt-in for a single field: without this call Enter in the last field would only move focus
    // to the button, as in the test above.
    chain->confirmOnEnter(password);
    activate(&window);
    pressEnter(password);
    EXPECT_EQ(pressed, 1);
}

namespace {

// A window that follows its list (as the record lists' windows do) and says
// when its own part is gone.
class FollowingWindow : public ModalWindow {
public:
    FollowingWindow(ListModel &list, int &lateSignals) : m_lateSignals(lateSignals)
    {
        releaseOnClose(list);
        // The connection lives until the QObject base is destroyed unless it is cut sooner, so a
        // reset sent while the ModalWindow base is being destroyed could still arrive here.
        connect(&list, &QAbstractItemModel::modelReset, this, [this] {
            if (m_gone)
                ++m_lateSignals;
        });
    }
    // Runs before the base destructors, so the flag is already set when the base closes the list.
    ~FollowingWindow() override { m_gone = true; }

private:
    // Refers to the test's own counter, which can still be read after the window is deleted.
    int &m_lateSignals;
    bool m_gone = false;
};

} // namespace

// A window destroyed with its list open: closing the list in the base's
// destructor reaches no slot of the part already gone (it read freed memory).
TEST(ModalWindow, AWindowDestroyedWithItsListOpenHearsNothingAfterItsOwnPartIsGone)
{
    TempArchive archive;
    ListModel &list = archive.dm().UniQuery8();
    list.open(archive.db(), QStringLiteral("select * from operator"));
    int lateSignals = 0;
    delete new FollowingWindow(list, lateSignals);
    // Confirms that the list really was closed during the delete, so the zero below does not come
    // from a list that was left alone.
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(lateSignals, 0);
}

TEST(ModalWindow, ClosingReleasesTheListsItUsedWhicheverWayItCloses)
{
    TempArchive archive;
    ListModel &list = archive.dm().UniQuery8();
    for (int way = 0; way < 4; ++way) {
        // Reopened on each pass, since the pass before left it closed.
        list.open(archive.db(), QStringLiteral("select * from operator"));
        auto *window = new ModalWindow;
        window->releaseOnClose(list);
        switch (way) {
        case 0:
            window->accept();
            break;
        case 1:
            window->reject();
            break;
        case 2:
            window->show();
            window->close(); // the close box
            break;
        default:
            break; // destroyed without closing
        }
        // The loop deletes the window whichever way it was closed, so closing must not delete it.
        // The list is checked after this point, which lets one expectation cover the last way too,
        // where only the destructor can release it.
        delete window;
        EXPECT_FALSE(list.isOpen()) << "way " << way;
    }
}
