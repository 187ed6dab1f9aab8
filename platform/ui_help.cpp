// Help topics. A help "file" here is a folder of HTML pages named like the compiled help file
// ("ZKL Help EN.chm/ZKL Configuration.html"), or one HTML file; each is shown in a plain
// browser window.
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ui.h"
#include "platform/ui_private.h"

// Resolves a help file and topic to one HTML page on disk and shows it in a text browser. The
// windows are kept in a list, so a further request for the same file reuses its open window. A
// window deletes itself on close, which turns its guarded pointer null, so the pointers are tested
// before use.
static QList<QPointer<QTextBrowser>> gvUiHelpWindows;  // open help windows

static QTextBrowser* HelpWindow(const QString& file) {
    for (const QPointer<QTextBrowser>& w : gvUiHelpWindows)
        if (w && w->property("helpFile").toString() == file) return w;
    auto* w = new QTextBrowser;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty("helpFile", file);
    w->setOpenExternalLinks(false);
    w->resize(720, 560);
    gvUiHelpWindows.append(w);
    return w;
}

int ShowHtmlHelp(const char* helpFile, int command, const char* topic) {
    if (command == HH_CLOSE_ALL) {
        for (const QPointer<QTextBrowser>& w : gvUiHelpWindows)
            if (w) w->close();
        gvUiHelpWindows.clear();
        return 0;
    }
    if (command != HH_DISPLAY_TOPIC) return UIE_BAD_ATTRIBUTE;
    QString file = UiPathFromApp(helpFile);
    QString page = UiPathFromApp(topic);
    // The topic may be part of the file name: "a.chm::/b.html" becomes file "a.chm" and page
    // "b.html", unless the topic argument already names a page.
    const int sep = file.indexOf("::/");
    if (sep >= 0) {
        if (page.isEmpty()) page = file.mid(sep + 3);
        file = file.left(sep);
    }
    while (page.startsWith('/')) page.remove(0, 1);
    QString shown;
    const QFileInfo info(file);
    if (info.isDir()) {
        const QFileInfo p(file + "/" + (page.isEmpty() ? QString("index.html") : page));
        if (p.isFile()) shown = p.absoluteFilePath();
    } else if (info.isFile() && page.isEmpty()) {
        shown = info.absoluteFilePath();
    }
    // The window is fetched even when no page was found, as it then shows the message naming what
    // was looked for.
    QTextBrowser* w = HelpWindow(file);
    int status = 0;
    if (shown.isEmpty()) {
        const QString where = page.isEmpty() ? file : file + "::/" + page;
        w->setPlainText(QString("Help file not found: %1").arg(where));
        w->setWindowTitle("Help");
        status = UIE_LOAD_FAILED;
    } else {
        w->setSearchPaths({QFileInfo(shown).absolutePath()});
        w->setSource(QUrl::fromLocalFile(shown));
        w->setWindowTitle(w->documentTitle().isEmpty() ? QFileInfo(file).completeBaseName()
                                                       : w->documentTitle());
    }
    w->show();
    w->raise();
    return status;
}
