#include "app/PanelStack.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <algorithm>

#include "views/panels/PanelHeader.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// An open panel keeps at least this much under its header.
constexpr int kLeastBody = 24;

// The chevron at a header's right end: pointing down while the panel is
// open, right while it is folded.
class FoldChevron : public QAbstractButton {
public:
    explicit FoldChevron(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(underMouse() ? theme::text : theme::textDim, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        QPainterPath path;
        if (isChecked()) {  // folded
            path.moveTo(c + QPointF(-2, -4));
            path.lineTo(c + QPointF(2, 0));
            path.lineTo(c + QPointF(-2, 4));
        } else {
            path.moveTo(c + QPointF(-4, -2));
            path.lineTo(c + QPointF(0, 2));
            path.lineTo(c + QPointF(4, -2));
        }
        p.drawPath(path);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

}  // namespace

PanelStack::PanelStack(const QString& name, QWidget* parent) : QSplitter(Qt::Vertical, parent), name_(name) {
    setObjectName(name + QStringLiteral("Stack"));
    setChildrenCollapsible(false);
    setHandleWidth(3);
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        for (Section& section : sections_)
            if (!section.folded) section.openHeight = section.panel->height();
        keep();
    });
}

void PanelStack::addPanel(QWidget* panel, const QString& id, bool grows, bool folded) {
    Section section;
    section.panel = panel;
    section.id = id;
    section.grows = grows;
    section.folded = folded;
    section.minimum = panel->minimumHeight();
    section.header = panel->findChild<PanelHeader*>();
    if (section.header) {
        auto* chevron = new FoldChevron(section.header);
        chevron->setObjectName(QStringLiteral("fold_") + id);
        chevron->setToolTip(tr("Fold or open this panel"));
        section.header->addTrailing(chevron);
        section.header->installEventFilter(this);
        section.header->setCursor(Qt::PointingHandCursor);
        section.fold = chevron;
        const int index = static_cast<int>(sections_.size());
        connect(chevron, &QAbstractButton::clicked, this, [this, index] { setFolded(index, !isFolded(index)); });
    }
    addWidget(panel);
    setStretchFactor(count() - 1, grows ? 1 : 0);
    sections_.push_back(section);
    applyFold(sections_.back());
}

QWidget* PanelStack::panel(int index) const { return sections_.at(static_cast<std::size_t>(index)).panel; }

QAbstractButton* PanelStack::foldButton(int index) const { return sections_.at(static_cast<std::size_t>(index)).fold; }

int PanelStack::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool PanelStack::isFolded(int index) const { return sections_.at(static_cast<std::size_t>(index)).folded; }

int PanelStack::headerHeight(const Section& section) const {
    return section.header ? section.header->sizeHint().height() : 0;
}

void PanelStack::applyFold(Section& section) {
    const int header = headerHeight(section);
    if (section.fold) section.fold->setChecked(section.folded);
    if (section.folded && section.header) {
        section.panel->setMinimumHeight(header);
        section.panel->setMaximumHeight(header);
    } else {
        // The panel's own least height, but never so much that a short
        // column cannot show the others' headers.
        section.panel->setMinimumHeight(std::min(std::max(section.minimum, header + kLeastBody), header + 4 * kLeastBody));
        section.panel->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void PanelStack::setFolded(int index, bool folded) {
    Section& section = sections_.at(static_cast<std::size_t>(index));
    if (section.folded == folded || !section.header) return;
    if (folded && section.panel->height() > headerHeight(section)) section.openHeight = section.panel->height();
    section.folded = folded;
    QList<int> sizes = this->sizes();
    applyFold(section);
    if (!folded) {
        // The room comes from the panel that grows, else the tallest open one.
        const int wanted = std::max(section.openHeight > 0 ? section.openHeight : section.panel->sizeHint().height(),
                                    section.panel->minimumHeight());
        int giver = -1;
        for (int i = 0; i < panelCount(); ++i) {
            if (i == index || sections_[static_cast<std::size_t>(i)].folded) continue;
            if (giver < 0 || sections_[static_cast<std::size_t>(i)].grows ||
                (!sections_[static_cast<std::size_t>(giver)].grows && sizes[i] > sizes[giver]))
                giver = i;
        }
        const int now = sizes[index];
        int gain = std::max(0, wanted - now);
        if (giver >= 0) {
            // The giver keeps its least height and at least half of what it had.
            const int keeps = std::max(sections_[static_cast<std::size_t>(giver)].panel->minimumHeight(), sizes[giver] / 2);
            gain = std::min(gain, std::max(0, sizes[giver] - keeps));
            sizes[giver] -= gain;
        } else {
            gain = 0;
        }
        sizes[index] = now + gain;
    } else {
        // What the folded panel frees goes to the one that grows.
        const int freed = sizes[index] - headerHeight(section);
        sizes[index] = headerHeight(section);
        for (int i = 0; i < panelCount(); ++i) {
            if (i != index && sections_[static_cast<std::size_t>(i)].grows && !sections_[static_cast<std::size_t>(i)].folded) {
                sizes[i] += std::max(0, freed);
                break;
            }
        }
    }
    setSizes(sizes);
    keep();
}

QString PanelStack::key(const char* what) const {
    return QStringLiteral("layout/%1/%2").arg(name_, QString::fromLatin1(what));
}

void PanelStack::keep() const {
    if (!restored_) return;
    QStringList folded;
    QStringList heights;
    for (const Section& section : sections_) {
        if (section.folded) folded << section.id;
        if (section.openHeight > 0) heights << QStringLiteral("%1=%2").arg(section.id).arg(section.openHeight);
    }
    QSettings settings;
    settings.setValue(key("folded"), folded);
    settings.setValue(key("heights"), heights);
    settings.setValue(key("state"), saveState());
}

void PanelStack::restoreKept() {
    QSettings settings;
    if (settings.contains(key("folded"))) {
        const QStringList folded = settings.value(key("folded")).toStringList();
        for (Section& section : sections_) {
            section.folded = section.header && folded.contains(section.id);
            applyFold(section);
        }
    }
    for (const QString& entry : settings.value(key("heights")).toStringList()) {
        const qsizetype at = entry.lastIndexOf(u'=');
        const int index = indexOf(entry.left(at));
        bool ok = false;
        const int height = entry.mid(at + 1).toInt(&ok);
        if (index >= 0 && ok && height > 0) sections_[static_cast<std::size_t>(index)].openHeight = height;
    }
    if (settings.contains(key("state"))) restoreState(settings.value(key("state")).toByteArray());
    restored_ = true;
}

bool PanelStack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < panelCount(); ++i) {
            if (sections_[static_cast<std::size_t>(i)].header != watched) continue;
            setFolded(i, !isFolded(i));
            return true;
        }
    }
    return QSplitter::eventFilter(watched, event);
}

}  // namespace rigwell
