/*
 * Sets up the application's identity, style sheet, fonts and icon, then shows the main window and
 * hands it the project named on the command line, if any. The style sheet is required: without it
 * the program ends with 101, while a failed font registration costs only a message. The
 * QApplication must exist before the fonts, the icon and the window are made, and startUp runs
 * once the window is shown but before the event loop starts.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/AppInfo.h"
#include "app/MainWindow.h"
#include "views/widgets/Theme.h"

namespace {

// The configuration is everything compiled into the program; without its
// style sheet the editor cannot be shown as designed.
bool loadStyleSheet(QApplication& app) {
    QFile sheet(QStringLiteral(":/theme.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rigwell;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(appinfo::kName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(appinfo::kName));
    QApplication::setApplicationVersion(QString::fromLatin1(appinfo::kVersion));
    QApplication::setOrganizationName(QString::fromLatin1(appinfo::kOrganization));
    QApplication::setDesktopFileName(QString::fromLatin1(appinfo::kIdentifier));

    if (!loadStyleSheet(app)) {
        std::fputs("error while building the Rigwell application configuration\n", stderr);
        return 101;
    }
    if (!theme::registerEmbeddedFonts()) {
        std::fputs("JetBrains Mono could not be registered; using the system's monospaced font\n", stderr);
    }
    QApplication::setFont(theme::monoFont(theme::kFontBase));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/rigwell.svg")));

    // `rigwell [project.json]`: the named project opens as if picked in Open.
    const QStringList arguments = QApplication::arguments();
    std::optional<std::string> project;
    if (arguments.size() > 1 && !arguments[1].isEmpty()) {
        // A relative name is resolved against the working directory now, so a later change of
        // directory cannot alter which file it means.
        project = QFileInfo(arguments[1]).absoluteFilePath().toStdString();
    }

    MainWindow window;
    window.show();
    window.activateWindow();
    window.startUp(project);

    const int status = QApplication::exec();
    if (status != 0) {
        // qFatal ends the process, so the return below is reached only with 0.
        qFatal("error while running the Rigwell application: event loop ended with status %d", status);
    }
    return status;
}
