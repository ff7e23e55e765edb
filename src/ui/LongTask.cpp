#include "LongTask.h"

#include "WidgetKit.h"
#include "data/DbError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// Esc, 取消 and the title bar's close button all ask the work to stop; the
// window itself closes only when the work has ended.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget *owner, bool stoppable) : QDialog(owner), m_stoppable(stoppable) {}
    bool cancelRequested = false;

    void reject() override { cancelRequested = m_stoppable; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        cancelRequested = m_stoppable;
        event->ignore();
    }

private:
    bool m_stoppable;
};

ProgressWindow *progressWindow(QDialog *dialog)
{
    return static_cast<ProgressWindow *>(dialog);
}

} // namespace

LongTask::LongTask(QWidget *owner, const QString &what, int steps, Stop stop)
{
    auto *window = new ProgressWindow(owner ? owner->window() : nullptr, stop == Stoppable);
    window->setObjectName(QString::fromLatin1(kWindowName));
    window->setWindowTitle(QStringLiteral("请稍候"));
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(window);
    m_label = new QLabel(what, window);
    m_label->setObjectName(QStringLiteral("TaskLbl"));
    m_bar = new QProgressBar(window);
    m_bar->setObjectName(QStringLiteral("TaskProgress"));
    m_bar->setRange(0, qMax(steps, 0)); // no steps: a bar that only shows the work goes on
    m_bar->setValue(0);
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    QPushButton *cancel = nullptr;
    if (stop == Stoppable) {
        cancel = namedButton(window, QStringLiteral("取消"), "TaskCancelBtn");
        QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
        layout->addLayout(buttonRow({cancel}));
    }
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
    if (cancel)
        cancel->setFocus();
    QApplication::processEvents();
    m_sinceEvents.start();
}

LongTask::~LongTask()
{
    delete m_window.data();
}

QDialog *LongTask::window() const
{
    return m_window.data();
}

void LongTask::beginStage(const QString &what, int steps)
{
    if (m_label)
        m_label->setText(what);
    if (m_bar) {
        m_bar->setRange(0, qMax(steps, 0));
        m_bar->setValue(0);
    }
    QApplication::processEvents();
    m_sinceEvents.restart();
}

bool LongTask::cancelRequested() const
{
    return m_window && progressWindow(m_window)->cancelRequested;
}

void LongTask::advance(int done)
{
    // The bar repaints at once whenever a pixel or its percentage changes: set
    // for every row of an export, that is hundreds of synchronous paints. It
    // moves when the window gets its events anyway, a few times a second.
    if (m_sinceEvents.elapsed() >= 50) {
        if (m_bar && m_bar->maximum() > 0)
            m_bar->setValue(qMin(done, m_bar->maximum()));
        // Only the progress window takes input now (it is modal for the whole program).
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    if (cancelRequested())
        throw WorkCancelled();
}

} // namespace qh
