#include "TfrmHelp.h"

#include "ui/WidgetKit.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace qh {

namespace {

// The manual is written for web browsers; the text browser does not know the
// figure elements and would set a picture inline beside its neighbours.
class ManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource)
            return resource;
        QString html = resource.typeId() == QMetaType::QString ? resource.toString()
                                                                : QString::fromUtf8(resource.toByteArray());
        html.replace(QStringLiteral("<figure>"), QStringLiteral("<p>"))
            .replace(QStringLiteral("</figure>"), QStringLiteral("</p>"))
            .replace(QStringLiteral("<figcaption>"), QStringLiteral("<br><span style=\"color:#555555\">"))
            .replace(QStringLiteral("</figcaption>"), QStringLiteral("</span>"));
        return html;
    }
};

QPointer<TfrmHelp> &theWindow()
{
    static QPointer<TfrmHelp> window;
    return window;
}

} // namespace

TfrmHelp::TfrmHelp() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("使用说明 - 青禾人事档案管理系统"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The program ends with its main window, whether the manual is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser = new ManualBrowser(this);
    m_browser->setObjectName(QStringLiteral("ManualBrowser"));
    // Links within the manual stay here; web addresses go to the desktop's browser.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isLocalFile() || url.isRelative())
            open(m_browser->source().resolved(url));
        else
            QDesktopServices::openUrl(url);
    });

    auto *bar = new QToolBar(this);
    const QList<QAction *> actions = addToolButtons(bar, {{"后退", "BackBtn"}, {"前进", "ForwardBtn"}, {"目录", "HomeBtn"}});
    connect(actions[0], &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(actions[1], &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(actions[2], &QAction::triggered, this, [this] {
        QUrl start = m_browser->source();
        start.setFragment(QString());
        open(start);
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, actions[0], &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, actions[1], &QAction::setEnabled);
    actions[0]->setEnabled(false);
    actions[1]->setEnabled(false);
    actions[0]->setShortcut(QKeySequence::Back);
    actions[1]->setShortcut(QKeySequence::Forward);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindEdt"));
    m_find->setPlaceholderText(QStringLiteral("要查找的文字"));
    m_find->setClearButtonEnabled(true);
    QPushButton *next = namedButton(this, QStringLiteral("查找下一个(&N)"), "FindBtn");
    connect(m_find, &QLineEdit::returnPressed, this, &TfrmHelp::findNext);
    connect(next, &QPushButton::clicked, this, &TfrmHelp::findNext);
    auto *findKey = new QAction(this);
    findKey->setShortcut(QKeySequence::Find);
    connect(findKey, &QAction::triggered, this, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    addAction(findKey);

    auto *top = new QHBoxLayout;
    top->addWidget(bar);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(m_find);
    top->addWidget(next);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_browser, 1);
    resize(900, 700);
}

TfrmHelp *TfrmHelp::current()
{
    return theWindow();
}

// The nearest window at or under `window` that is modal: the one whose child
// takes input while it is open.
QWidget *modalAtOrUnder(QWidget *window)
{
    for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->isModal() && w->isVisible())
            return w;
    }
    return nullptr;
}

void TfrmHelp::placeUnder(QWidget *owner)
{
    if (parentWidget() == owner)
        return;
    if (QWidget *old = parentWidget())
        old->removeEventFilter(this);
    // A modal window lets only its own children take input: the manual opened
    // from it is made one of them, and goes back to the window under it
    // (or to none) when that window closes.
    const QRect where = geometry();
    const bool shown = isVisible();
    setParent(owner, Qt::Window);
    setGeometry(where);
    if (owner)
        owner->installEventFilter(this);
    if (shown)
        show();
}

bool TfrmHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        QWidget *closing = parentWidget();
        QWidget *below = closing->parentWidget() ? closing->parentWidget()->window() : nullptr;
        placeUnder(modalAtOrUnder(below));
    }
    return QWidget::eventFilter(watched, event);
}

TfrmHelp *TfrmHelp::showManual(const QString &file, const QString &section)
{
    if (!theWindow())
        theWindow() = new TfrmHelp;
    TfrmHelp *window = theWindow();
    window->placeUnder(QApplication::activeModalWidget());
    QUrl page = QUrl::fromLocalFile(file);
    if (!section.isEmpty())
        page.setFragment(section);
    window->show();
    window->raise();
    window->activateWindow();
    window->open(page);
    return window;
}

void TfrmHelp::open(const QUrl &page)
{
    // The same manual is not read again: only the section changes. The
    // pictures carry their sizes, so the layout is final and the heading lands
    // at the top; a page without a section shows its start.
    m_browser->setSource(page);
    if (!page.hasFragment())
        m_browser->verticalScrollBar()->setValue(0);
}

bool TfrmHelp::findNext()
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return false;
    if (m_browser->find(text))
        return true;
    // From the start again, once.
    QTextCursor start = m_browser->textCursor();
    start.movePosition(QTextCursor::Start);
    m_browser->setTextCursor(start);
    return m_browser->find(text);
}

} // namespace qh
