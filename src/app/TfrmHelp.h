#pragma once

#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QUrl;

namespace qh {

// The program's own help window "使用说明": the manual with its pictures and
// in-page links, 后退/前进/目录 and a find box. One window for the program,
// shown again (at the asked section) by every F1 and by 使用说明. Opened over a
// modal window (the login, a command window), it takes input while that stays open.
class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    // Shows the manual in `file`, at the heading with id `section` (the start for none).
    static TfrmHelp *showManual(const QString &file, const QString &section);
    // The window while it exists, for tests.
    static TfrmHelp *current();

    QTextBrowser *browser() const { return m_browser; }
    // Finds the find box's text after the cursor, from the start again at the end;
    // false when the manual does not hold it.
    bool findNext();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmHelp();
    void open(const QUrl &page);
    // Makes the window a child of `owner` (a modal window) or of none.
    void placeUnder(QWidget *owner);

    QTextBrowser *m_browser;
    QLineEdit *m_find;
};

} // namespace qh
