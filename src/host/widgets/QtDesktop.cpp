/*
 * Builds each dialog on the heap, shows it with open() and returns before the user has answered.
 * When the dialog finishes, its handler turns Qt's result into plain standard types and passes it
 * to the caller's callback. The handlers hold the dialog and the callback but not the QtDesktop,
 * so a dialog already showing does not depend on that object staying alive. Dialogs delete
 * themselves on closing, so nothing here keeps track of them.
 */
#include "host/widgets/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace rigwell {

namespace {

QStringList nameFilters(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const auto& filter : filters) {
        QStringList patterns;
        // A filter named Images with the extensions png and jpg becomes "Images (*.png *.jpg)",
        // the form Qt parses its patterns from.
        for (const auto& ext : filter.extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
        list << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), patterns.join(u' '));
    }
    return list;
}

QFileDialog* makeDialog(QWidget* parent, const std::vector<FileFilter>& filters) {
    auto* dialog = new QFileDialog(parent);
    // Deletion on close is deferred to the event loop, so the finished handlers can still read the
    // selection from the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (!filters.empty()) dialog->setNameFilters(nameFilters(filters));
    return dialog;
}

}  // namespace

void QtDesktop::openFileDialog(const OpenDialogOptions& options,
                               std::function<void(std::vector<std::string>)> done) {
    QFileDialog* dialog = makeDialog(window_, options.filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A directory request wins over multiple, so both flags together pick one folder.
    dialog->setFileMode(options.directory ? QFileDialog::Directory
                        : options.multiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    if (!options.folder.empty()) dialog->setDirectory(QString::fromStdString(options.folder));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        std::vector<std::string> paths;
        // Only an accepted dialog counts, as selectedFiles may name something after a cancel too.
        // The text built here is what HostServices stores and compares, so a change to its form
        // changes which paths match.
        if (code == QDialog::Accepted)
            for (const QString& file : dialog->selectedFiles())
                paths.push_back(QDir::toNativeSeparators(file).toStdString());
        done(std::move(paths));
    });
    dialog->open();
}

void QtDesktop::saveFileDialog(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) {
    QFileDialog* dialog = makeDialog(window_, options.filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the first one of the first filter: with json there,
    // "level" is saved as "level.json".
    if (!options.filters.empty() && !options.filters.front().extensions.empty())
        dialog->setDefaultSuffix(QString::fromStdString(options.filters.front().extensions.front()));
    const QString start = QString::fromStdString(options.defaultPath);
    const QFileInfo info(start);
    // A folder in the default path beats options.folder: "/maps/a.json" starts in /maps. For a
    // bare "a.json" absolutePath would give the process's working directory, so options.folder is
    // used instead, or Qt's own choice when that is empty.
    if (start.contains(u'/') || start.contains(u'\\')) {
        dialog->setDirectory(info.absolutePath());
    } else if (!options.folder.empty()) {
        dialog->setDirectory(QString::fromStdString(options.folder));
    }
    dialog->selectFile(info.fileName());
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        std::optional<std::string> path;
        const QStringList files = dialog->selectedFiles();
        // A cancelled dialog leaves the path unset, which the caller reads as no choice.
        if (code == QDialog::Accepted && !files.isEmpty())
            path = QDir::toNativeSeparators(files.front()).toStdString();
        done(std::move(path));
    });
    dialog->open();
}

// No handler is attached, since the caller learns nothing from the box.
void QtDesktop::showMessage(const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                                QString::fromStdString(text), QMessageBox::Ok, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void QtDesktop::askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) {
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                QString::fromStdString(question),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    box->setDefaultButton(QMessageBox::Save);
    // Escape and the title bar's close button count as Cancel, while Enter takes the default,
    // Save.
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        // The choice is read from the clicked button rather than the result code. Whatever is
        // neither Save nor Discard falls through to Cancel, so an unclear ending never discards
        // changes.
        const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
        done(chosen == QMessageBox::Save      ? SaveChangesAnswer::Save
             : chosen == QMessageBox::Discard ? SaveChangesAnswer::Discard
                                              : SaveChangesAnswer::Cancel);
    });
    box->open();
}

bool QtDesktop::openPath(const std::string& path) {
    // fromLocalFile treats the text as a path, so a '#' or '%' in a file name is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace rigwell
