/*
 * Runs the archive upkeep an operator starts by hand: copying it out, copying a backup in,
 * changing its key, compacting it and emptying it. Each window's main button checks the input,
 * asks for confirmation, hands the work to runLongWork and closes the window only when that
 * returns true. The two copying windows share makePathGroup for their widgets and showPages for
 * carrying page counts to the bars. Restoring and initialising take a safety copy inside the same
 * long task, ahead of the step that overwrites or deletes.
 */
#include "TfrmBackup.h"

#include "Maintenance.h"
#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "data/AppPaths.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/DbError.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// What the backup and restore windows share: their group with a read-only
// path box, the button beside it and a progress bar hidden until a copy runs.
struct PathGroup {
    QGroupBox *group;
    QGridLayout *grid;
    QLineEdit *path;
    QToolButton *browse;
    QProgressBar *progress;
};

// Creates and names the widgets but puts none of them into the grid: the caller must place path,
// browse and progress itself, because the backup window has the path in row 0, column 1 and the
// restore window in row 1, column 0. Qt's parent chain owns them all, so the returned struct may
// be dropped.
PathGroup makePathGroup(QDialog *window, const char *objectName, const QString &title)
{
    window->setObjectName(QLatin1String(objectName));
    window->setWindowTitle(title);
    PathGroup g;
    g.group = new QGroupBox(title, window);
    g.grid = new QGridLayout(g.group);
    g.path = new QLineEdit(g.group);
    g.path->setObjectName(QStringLiteral("PathEdt"));
    // Nothing can be typed here, so the text changes only through setText, from the pickers or the
    // backup window's starting folder.
    g.path->setReadOnly(true);
    g.path->setMinimumWidth(360);
    g.browse = new QToolButton(g.group);
    g.browse->setObjectName(QStringLiteral("btnBrowse"));
    g.browse->setText(QStringLiteral("…"));
    g.browse->setToolTip(QStringLiteral("选择备份数据存放位置"));
    g.progress = new QProgressBar(g.group);
    g.progress->setObjectName(QStringLiteral("ProgressBar"));
    // Matches the percentage showPages delivers; change the two together.
    g.progress->setRange(0, 100);
    // Its place is kept while it is hidden, so that the window neither grows
    // nor squeezes its notes when a copy starts.
    QSizePolicy keepsPlace = g.progress->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    g.progress->setSizePolicy(keepsPlace);
    g.progress->hide();
    return g;
}

// Shows the share of pages copied so far in the window's own bar and in the
// progress window, which alone takes input meanwhile.
PageProgress showPages(QProgressBar *bar, LongTask &task)
{
    // The returned function holds a reference to the task, so it must not be kept beyond the
    // runLongWork call that supplied it.
    return [bar, &task](int copied, int all) {
        // Widened before multiplying: 30,000,000 pages times 100 is 3,000,000,000, more than a
        // 32-bit int holds. The division rounds down, so 199 of 200 pages gives 99 and only the
        // last page gives 100. A total of zero counts as finished instead of dividing by zero.
        const int percent = all > 0 ? int(qint64(copied) * 100 / all) : 100;
        bar->setValue(percent);
        task.advance(percent);
    };
}

} // namespace

TfrmBackup::TfrmBackup(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    const PathGroup parts = makePathGroup(this, "frmBackup", QStringLiteral("数据备份"));
    QGroupBox *group = parts.group;
    QGridLayout *grid = parts.grid;
    QToolButton *browse = parts.browse;
    m_path = parts.path;
    m_progress = parts.progress;
    grid->addWidget(new QLabel(QStringLiteral("备份路径："), group), 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(m_progress, 1, 0, 1, 3);
    // Anyone with the program can read a file under the default key.
    if (databaseKey(paths::settingsFile()) == defaultDatabaseKey()) {
        auto *note = new QLabel(QStringLiteral("提示：档案使用的是默认密钥，任何安装了本软件的人都能打开备份文件，请妥善保管。"), group);
        note->setObjectName(QStringLiteral("KeyNote"));
        note->setWordWrap(true);
        grid->addWidget(note, 2, 0, 1, 3);
    }
    QPushButton *ok = namedButton(this, QStringLiteral("备份(&S)"), "btnBackup");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(browse, &QToolButton::clicked, this, &TfrmBackup::chooseFolder);
    connect(ok, &QPushButton::clicked, this, &TfrmBackup::backUp);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The box shows native separators for the operator; chooseFolder and backUp turn them back
    // into Qt's forward slashes before using the path.
    runCommand([&] {
        m_path->setText(QDir::toNativeSeparators(backupFolderShown(m_data.UniCon1(), paths::appDir())));
    });
}

void TfrmBackup::chooseFolder()
{
    QString folder = Dialogs::chooseFolder(this, QStringLiteral("选择备份路径"), StartPlace(QDir::fromNativeSeparators(m_path->text())));
    // A cancelled dialog returns an empty string, and the path already shown stays.
    if (folder.isEmpty())
        return;
    folder = QDir::fromNativeSeparators(folder);
    // Gives every chosen folder the same closing slash: D:/data becomes D:/data/, while a drive
    // root such as D:/ already has one and is left alone.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_path->setText(QDir::toNativeSeparators(folder));
}

bool TfrmBackup::backUp()
{
    const QString folder = QDir::fromNativeSeparators(m_path->text().trimmed());
    // Has to come before the existence test, since a QDir made from an empty string means the
    // current directory and would pass it.
    if (folder.isEmpty()) {
        Msg::info(QStringLiteral("请选择数据备份路径！"));
        m_path->setFocus();
        return false;
    }
    // The starting folder comes from backupFolderShown without passing through the picker, and a
    // picked one may have been removed since, so existence is tested at the moment of use.
    if (!QDir(folder).exists()) {
        Msg::info(QStringLiteral("存放备份文件的目标文件夹不存在！"), QStringLiteral("请检查"));
        m_path->setFocus();
        return false;
    }
    if (!Msg::ask(QStringLiteral("确实要备份数据吗？")))
        return false;
    // Declared outside the work because the closing message names the written file; it is
    // meaningful only once runLongWork has returned true.
    QString target;
    m_progress->setValue(0);
    m_progress->show();
    const bool done = runLongWork({this, QStringLiteral("正在备份数据……"), 100}, [&](LongTask &task) {
        target = backUpInto(m_data.UniCon1(), folder, QDate::currentDate(), showPages(m_progress, task));
    }, {QStringLiteral("提示"), QStringLiteral("备份失败！")});
    // The window stays open with its path, so the operator can pick another folder and try again.
    // The bar is reset to 0 at the next start.
    if (!done) {
        m_progress->hide();
        return false;
    }
    Msg::info(QStringLiteral("数据已成功备份为〖%1〗文件！").arg(QDir::toNativeSeparators(target)));
    accept();
    return true;
}

TfrmRestore::TfrmRestore(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    const PathGroup parts = makePathGroup(this, "frmRestore", QStringLiteral("数据恢复"));
    QGroupBox *group = parts.group;
    QGridLayout *grid = parts.grid;
    QToolButton *browse = parts.browse;
    m_path = parts.path;
    m_progress = parts.progress;
    auto *warning = new QLabel(QStringLiteral("数据恢复是不可逆的，请谨慎操作！！"), group);
    // The label's own palette is copied and only its text colour replaced, which keeps its other
    // colours as they were.
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(red);
    grid->addWidget(new QLabel(QStringLiteral("请选择一个要恢复的数据库文件："), group), 0, 0, 1, 2);
    grid->addWidget(m_path, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(warning, 2, 0, 1, 2);
    grid->addWidget(m_progress, 3, 0, 1, 2);
    QPushButton *ok = namedButton(this, QStringLiteral("恢复(&R)"), "btnRestore");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(browse, &QToolButton::clicked, this, &TfrmRestore::chooseFile);
    connect(ok, &QPushButton::clicked, this, &TfrmRestore::restore);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Opens in the backup folder beneath the program's folder, whatever path is shown at the time.
// Cancelling keeps the earlier choice.
void TfrmRestore::chooseFile()
{
    const QString file = Dialogs::openFile(this, QStringLiteral("打开"), FileFilter(QStringLiteral("数据库文件(*.mdb)")),
                                           StartPlace(QDir(paths::appDir()).filePath(QStringLiteral("backup"))));
    if (!file.isEmpty())
        m_path->setText(QDir::toNativeSeparators(file));
}

bool TfrmRestore::restore()
{
    const QString file = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (file.isEmpty()) {
        Msg::warning(QStringLiteral("选择要恢复的备份数据文件！"));
        m_path->setFocus();
        return false;
    }
    // The copy is checked whole before anything is overwritten.
    const QString key = databaseKey(paths::settingsFile());
    Database &live = m_data.UniCon1();
    // The result must outlive the long task below, which restores from the copy held in it and not
    // from the path again.
    const CheckedBackup checked = checkBackupFile(file, key, live.path());
    // No copy means the file was turned down, and refusal carries the reason to show.
    if (!checked.copy) {
        Msg::error(checked.refusal, QStringLiteral("提示"));
        m_path->setFocus();
        return false;
    }
    // A history altered outside the program is said before it becomes the archive's.
    if (!checked.brokenHistory.isEmpty() &&
        !Msg::ask(brokenHistoryQuestion(checked.brokenHistory), QStringLiteral("警告"), this))
        return false;
    // Asked last, so the operator confirms the overwrite only for a file that has passed the check
    // and whose history, if broken, was accepted.
    if (!Msg::ask(QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？")))
        return false;
    // Once the copy in has begun it runs to its end: a stop midway would be
    // safe, yet an operator who asked for a restore waits for it.
    m_progress->setValue(0);
    m_progress->show();
    const bool done = runLongWork({this, QStringLiteral("正在恢复数据……"), 100, false}, [&](LongTask &task) {
        // Must stay ahead of restoreArchive: it saves the data about to be replaced, and an
        // exception thrown here leaves the lambda before the archive is touched.
        safetyCopy(live, backupFolderShown(live, paths::appDir()), QStringLiteral("恢复"));
        restoreArchive(live, *checked.copy, showPages(m_progress, task));
    });
    if (!done) {
        m_progress->hide();
        return false; // the archive is as it was
    }
    Msg::info(QStringLiteral("数据恢复成功！请重新登陆软件。。。"));
    accept();
    // The running session still belongs to the replaced data, so the program ends after the
    // message and the operator logs in anew.
    App::requestEnd();
    return true;
}

TfrmRekey::TfrmRekey(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmRekey"));
    setWindowTitle(QStringLiteral("数据库密钥设置"));
    auto *group = new QGroupBox(QStringLiteral("数据库密钥"), this);
    auto *grid = new QGridLayout(group);
    // Read once while the window is built, and it only selects the explanation shown; changeKey
    // reads the key again for its own check.
    const bool usesDefault = databaseKey(paths::settingsFile()) == defaultDatabaseKey();
    auto *state = new QLabel(usesDefault ? QStringLiteral("档案现在使用的是默认密钥：任何安装了本软件的人都能打开这个数据库文件和它的备份。"
                                                          "设置一个本单位自己的密钥后，只有保存了这个密钥的电脑才能打开。")
                                         : QStringLiteral("档案已经使用本单位自己的密钥。"),
                             group);
    state->setObjectName(QStringLiteral("KeyNote"));
    state->setWordWrap(true);
    m_key = new QLineEdit(group);
    m_key->setObjectName(QStringLiteral("KeyEdt"));
    // The typed characters are hidden, which is why a second box asks for the same key: a slip in
    // one of them can be noticed.
    m_key->setEchoMode(QLineEdit::Password);
    m_again = new QLineEdit(group);
    m_again->setObjectName(QStringLiteral("AgainEdt"));
    m_again->setEchoMode(QLineEdit::Password);
    auto *where = new QLabel(QStringLiteral("新密钥保存在程序文件夹的设置文件 qinghe.ini 中，之后的备份也使用新密钥；"
                                            "请另外妥善记下密钥，丢失后将无法打开备份文件。"),
                             group);
    where->setWordWrap(true);
    grid->addWidget(state, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("新密钥："), group), 1, 0);
    grid->addWidget(m_key, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("再输入一次："), group), 2, 0);
    grid->addWidget(m_again, 2, 1);
    grid->addWidget(where, 3, 0, 1, 2);
    QPushButton *ok = namedButton(this, QStringLiteral("确定(&O)"), "btnOk");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({ok, cancel}));
    setMinimumWidth(460);
    connect(ok, &QPushButton::clicked, this, &TfrmRekey::changeKey);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmRekey::changeKey()
{
    // Checked at the click, before the boxes are looked at, so another operator learns nothing
    // about whether the entered key would do.
    if (session().currentOperator != administratorName()) {
        Msg::info(QStringLiteral("只有系统管理员才能设置数据库密钥！"));
        return false;
    }
    const QString current = databaseKey(paths::settingsFile());
    // An empty result means the key is acceptable; otherwise it holds the message for the
    // operator. The current key is passed along so that the new one can be judged against it.
    if (const auto refusal = newKeyRefusal(m_key->text(), m_again->text(), current)) {
        Msg::info(*refusal);
        m_key->setFocus();
        return false;
    }
    if (!Msg::ask(QStringLiteral("确实要更换数据库密钥吗？更换后，以前的备份文件只能用原来的密钥打开。")))
        return false;
    // The range is 0 because changeArchiveKey is given no page callback, so there is no percentage
    // to advance, unlike the copies with their 100.
    const bool changed = runLongWork({this, QStringLiteral("正在更换数据库密钥……"), 0, false},
                                     [&](LongTask &) { changeArchiveKey(m_data.UniCon1(), paths::settingsFile(), m_key->text()); });
    if (!changed)
        return false;
    Msg::info(QStringLiteral("数据库密钥已经更换！"));
    accept();
    return true;
}

void compactCommand(DM_Data &data, QWidget *parent)
{
    // Comes before the question: on a server archive nothing is compacted from here, and the
    // operator gets an explanation instead of a confirmation.
    if (data.UniCon1().isServer()) {
        Msg::info(serverCompactMeaning(), QStringLiteral("提示"), parent);
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要压缩数据库文件吗？"), QStringLiteral("提示"), parent))
        return;
    // On false the function ends without the success message.
    if (!runLongWork({parent, QStringLiteral("正在压缩数据库文件……"), 0, false}, [&](LongTask &) { compactArchive(data.UniCon1()); }))
        return;
    Msg::info(QStringLiteral("数据库压缩成功！"), QStringLiteral("提示"), parent);
}

// Declining the question and failing in the work both return false, so the caller refreshes its
// views only after true.
bool initialiseCommand(DM_Data &data, QWidget *parent)
{
    if (!Msg::ask(QStringLiteral("数据库初始化后，将删除所有人员相关资料信息！\n\n但保留基本设置信息！是否确认？"),
                  QStringLiteral("提示"), parent))
        return false;
    const bool done = runLongWork({parent, QStringLiteral("正在初始化数据……"), 0, false}, [&](LongTask &) {
        Database &db = data.UniCon1();
        // Taken before the tables are emptied, in the same task, so that an exception from the
        // copy prevents initialiseArchive from running.
        safetyCopy(db, backupFolderShown(db, paths::appDir()), QStringLiteral("初始化"));
        initialiseArchive(db);
    }, {QStringLiteral("提示"), {}, parent});
    if (!done)
        return false;
    Msg::info(QStringLiteral("数据初始化成功！"), QStringLiteral("提示"), parent);
    return true;
}

} // namespace qh
