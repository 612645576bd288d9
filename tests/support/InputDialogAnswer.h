#pragma once

#include <QApplication>
#include <QInputDialog>
#include <QString>
#include <QTimer>

namespace rigwell::testing {

// Answers the next text dialog once it is open: types `text` and accepts
// it, or cancels it when `accept` is false.
inline void answerNextInputDialog(const QString& text, bool accept = true) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, accept] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        dialog->setTextValue(text);
        if (accept) dialog->accept();
        else dialog->reject();
    });
    poll->start();
}

}  // namespace rigwell::testing
