/*
 * Shows a single row of texts: version, project name with an Open File link, a passing message and
 * a list of key hints, with a bar character between items. The editor store's notifications run
 * refresh, and showMessage puts up a text that a timer hides again. Whatever changes the room
 * taken, or the bar's width, ends in fitHints, which hides the hints that no longer fit. Each item
 * and its separator are shown and hidden together.
 */
#include "app/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTextDocumentFragment>
#include <algorithm>

#include "app/AppInfo.h"
#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "app/FileDialogs.h"
#include "io/PathRules.h"
#include "model/Stores.h"
#include "views/widgets/AnimatedButton.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kSideSpace = 12;
constexpr int kItemGap = 16;
constexpr int kMessageMilliseconds = 10000;

// A bold white label followed by plain text in the bar's dimmer white.
QString labelled(const QString& bold, const QString& rest) {
    // Both parts are escaped because the result is read as rich text: a project named a<b must
    // show as written and not start a tag.
    return QStringLiteral("<span style=\"color:#ffffff; font-weight:700\">%1</span>%2")
        .arg(bold.toHtmlEscaped(), rest.toHtmlEscaped());
}

QLabel* textItem(const QString& text, Qt::TextFormat format, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set explicitly, since a QLabel otherwise guesses the format from the text and could read a
    // message containing tags as HTML.
    label->setTextFormat(format);
    label->setText(text);
    label->setFont(theme::monoFont(theme::kFontSmall));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme::white80);
    label->setPalette(palette);
    return label;
}

}  // namespace

StatusBar::StatusBar(Stores& stores, HostServices& host, QWidget* parent)
    : QWidget(parent), stores_(stores), host_(host) {
    setObjectName(QStringLiteral("statusBar"));
    setMinimumWidth(0);  // a narrow window drops hints instead (fitHints)
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSideSpace, 0, kSideSpace, 0);
    layout->setSpacing(kItemGap);

    // Puts the separator directly before its item, and none before the first. The lookups below
    // that step back one place from an item rely on this order.
    const auto addItem = [&](QWidget* item) {
        if (!items_.empty()) layout->addWidget(textItem(QStringLiteral("|"), Qt::PlainText, this), 0, Qt::AlignVCenter);
        layout->addWidget(item, 0, Qt::AlignVCenter);
        items_.push_back(item);
    };

    addItem(textItem(QStringLiteral("Rigwell v") + QString::fromLatin1(appinfo::kVersion), Qt::PlainText, this));
    project_ = textItem({}, Qt::RichText, this);
    addItem(project_);

    openFile_ = new AnimatedButton(ButtonKind::Link, QStringLiteral("Open File"), {}, this);
    connect(openFile_, &QAbstractButton::clicked, this, [this] {
        // Read at the click, so the link opens the project that is current then.
        const auto& path = stores_.editor.state().currentProjectPath;
        if (!path) return;
        // The callback captures the host pointer and not this, so it does not depend on the bar
        // still existing when the answer comes.
        HostServices* host = &host_;
        openWithShell(host_, *path, [host](Result<void> opened) {
            if (!opened) host->showMessage(diag::failureMessage("Could not open the file", opened.error()));
        });
    });
    addItem(openFile_);
    openFileSeparator_ = qobject_cast<QLabel*>(layout->itemAt(layout->indexOf(openFile_) - 1)->widget());

    // What the last export did, until the next one or a while later.
    message_ = textItem({}, Qt::PlainText, this);
    addItem(message_);
    messageSeparator_ = qobject_cast<QLabel*>(layout->itemAt(layout->indexOf(message_) - 1)->widget());
    message_->hide();
    messageSeparator_->hide();
    messageTimer_ = new QTimer(this);
    messageTimer_->setSingleShot(true);
    connect(messageTimer_, &QTimer::timeout, this, [this] {
        message_->hide();
        messageSeparator_->hide();
        fitHints();
    });

    const std::pair<const char*, const char*> hints[] = {
        {"Bone tool:", " click to create"}, {"RMB", " pan"},         {"Scroll", " zoom"},
        {"Del", " delete"},                 {"K", " keyframe"},       {"Space", " play/pause"},
        {"W/E", " setup/animate"},          {"Q/B/M/R/S", " tools"},
    };
    for (const auto& [bold, rest] : hints) {
        addItem(textItem(labelled(QString::fromLatin1(bold), QString::fromLatin1(rest)), Qt::RichText, this));
        // addItem has just appended a separator and then the item, so the separator is at count()
        // - 2. This holds only until the stretch is added after the loop.
        hints_.push_back({layout->itemAt(layout->count() - 2)->widget(), items_.back()});
    }
    layout->addStretch(1);

    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    refresh();
}

QStringList StatusBar::visibleTexts() const {
    QStringList texts;
    for (QWidget* item : items_) {
        // isHidden tells whether the item itself was hidden, so the texts are also reported while
        // the bar or its window is not on screen.
        if (item->isHidden()) continue;
        if (const auto* label = qobject_cast<QLabel*>(item)) {
            texts << (label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                          : label->text());
        } else if (const auto* button = qobject_cast<QAbstractButton*>(item)) {
            texts << button->text();
        }
    }
    return texts;
}

void StatusBar::showMessage(const std::string& text) {
    message_->setText(QString::fromStdString(text));
    // The full text stays readable in the tooltip if the window is too narrow for the label.
    message_->setToolTip(message_->text());
    message_->show();
    messageSeparator_->show();
    // Starting a running timer restarts it, so a second message gets its full 10 seconds.
    messageTimer_->start(kMessageMilliseconds);
    fitHints();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::accent);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHints();
}

// Adds up the widths of the items that must stay, then keeps hints from the front while they fit.
// The first one too wide ends the search, even if a later one is shorter, so the hints vanish from
// the end.
void StatusBar::fitHints() {
    const auto* row = static_cast<QHBoxLayout*>(layout());
    const int spacing = row->spacing();
    const auto isHint = [this](const QWidget* w) {
        return std::any_of(hints_.begin(), hints_.end(), [w](const Hint& h) { return h.item == w || h.separator == w; });
    };
    // Everything but the hints, as it is shown now.
    int needed = row->contentsMargins().left() + row->contentsMargins().right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* w = row->itemAt(i)->widget();
        // The stretch has no widget and is skipped. Hints are left out whether shown or not, so
        // the result does not depend on the previous fit.
        if (!w || w->isHidden() || isHint(w)) continue;
        needed += w->sizeHint().width();
        ++shown;
    }
    // A row of n widgets has n - 1 gaps; max covers a row with none shown.
    needed += spacing * std::max(0, shown - 1);
    std::size_t kept = 0;
    for (const Hint& hint : hints_) {
        // A hint brings two gaps, one before its separator and one before its text. With a gap of
        // 16, a separator of 8 and a text of 60, it needs 32 + 8 + 60 = 100; from 500 needed in a
        // width of 720, two such hints fit.
        const int more = 2 * spacing + hint.separator->sizeHint().width() + hint.item->sizeHint().width();
        if (needed + more > width()) break;
        needed += more;
        ++kept;
    }
    for (std::size_t i = 0; i < hints_.size(); ++i) {
        hints_[i].separator->setVisible(i < kept);
        hints_[i].item->setVisible(i < kept);
    }
}

void StatusBar::refresh() {
    const auto& path = stores_.editor.state().currentProjectPath;
    const QString name = path ? QString::fromStdString(baseName(*path)) : QStringLiteral("Untitled");
    project_->setText(labelled(QStringLiteral("Project:"), QStringLiteral(" ") + name));
    openFile_->setVisible(path.has_value());
    openFileSeparator_->setVisible(path.has_value());
    openFile_->setToolTip(path ? QString::fromStdString(*path) : QString());
    // Comes last because the new name and the link's visibility change the room left for hints.
    fitHints();
}

}  // namespace rigwell
