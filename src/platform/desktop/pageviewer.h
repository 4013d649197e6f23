// The program's own page viewer: shows an HTML page (help, law texts) when the desktop has
// no program to open it.
#pragma once

#include <QDialog>
#include <QUrl>

class QFrame;
class QLabel;
class QPushButton;
class QSizeGrip;
class QTextBrowser;

namespace desktop {

// A borderless window with a title strip (the page's title), the page, and the buttons
// "返回" and "关闭". Links to pages are followed inside the viewer; anything else (web
// addresses, mail, other kinds of file) is handed to the desktop. Pages written for browsers
// are brought down to what Qt's rich-text engine reads (custom properties resolved, gradients
// as their first colour, style sheets linked without a type read), so they stay readable.
class PageViewer : public QDialog {
    Q_OBJECT
public:
    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // Loads a local page; false when it cannot be read.
    bool openPage(const QString& path);
    // The page's title, or its file name when it has none.
    QString pageTitle() const;
    QTextBrowser* browser() const { return browser_; }

    // Whether the viewer shows this kind of file (.htm, .html, .txt).
    static bool canShow(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followLink(const QUrl& link);
    void pageChanged();
    void fitToScreen();

    QFrame* strip_;
    QLabel* caption_;
    QTextBrowser* browser_;
    QPushButton* back_;
    QPushButton* close_;
    QSizeGrip* grip_;
};

// Shows a page in the viewer, modally over the program's active window (through
// desktop::execModal, so tests can answer it). False when the page cannot be read.
bool showPage(const QString& path);

} // namespace desktop
