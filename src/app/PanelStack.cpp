#include "app/PanelStack.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <algorithm>
#include <functional>

#include "views/panels/PanelHeader.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// An open panel keeps at least this much under its header.
constexpr int kLeastBody = 24;
// Below this a column is still being laid out, not yet shown at its size.
constexpr int kFirstLayoutHeight = 200;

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

// Holds one panel in the stack. The panel keeps at least its own least
// height and is clipped at the frame's bottom, so a short or folded section
// shows the panel's top (its header first) and never a squashed panel.
class SectionFrame : public QWidget {
public:
    SectionFrame(QWidget* panel, std::function<void()> contentChanged, QWidget* parent)
        : QWidget(parent), panel_(panel), contentChanged_(std::move(contentChanged)) {
        panel->setParent(this);
        setObjectName(panel->objectName() + QStringLiteral("Section"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    QSize sizeHint() const override { return panel_->sizeHint(); }
    // A folded panel is laid out at its natural height, so its header
    // keeps its own height above the clipped rest.
    void setFolded(bool folded) {
        folded_ = folded;
        place();
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) {
            place();
            // The panel's wish may have changed with what it shows.
            const int wish = panel_->sizeHint().height();
            if (wish != wish_) {
                wish_ = wish;
                contentChanged_();
            }
        }
        return QWidget::event(e);
    }

private:
    void place() {
        int least = std::max(panel_->minimumSizeHint().height(), panel_->minimumHeight());
        if (folded_) least = std::max(least, panel_->sizeHint().height());
        panel_->setGeometry(0, 0, width(), std::max(height(), least));
    }
    QWidget* panel_;
    std::function<void()> contentChanged_;
    int wish_ = -1;
    bool folded_ = false;
};

}  // namespace

PanelStack::PanelStack(const QString& name, QWidget* parent) : QSplitter(Qt::Vertical, parent), name_(name) {
    setObjectName(name + QStringLiteral("Stack"));
    setChildrenCollapsible(false);
    setHandleWidth(3);
    // A handle is the theme's 1 px border line with a little room to grab.
    setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; border-top: 1px solid %2; }")
                      .arg(theme::panel.name(), theme::border.name()));
    setOpaqueResize(true);
    // Under the panels, taking the column's room only while every panel is folded.
    filler_ = new QWidget(this);
    filler_->setObjectName(name + QStringLiteral("Filler"));
    addWidget(filler_);
    setStretchFactor(0, 1);
    filler_->hide();
    connect(this, &QSplitter::splitterMoved, this, [this](int, int handle) {
        // The open panels on either side of the handle are the ones sized.
        for (int i = handle - 1; i >= 0; --i) {
            Section& above = sections_[static_cast<std::size_t>(i)];
            if (above.folded) continue;
            above.sizedByHand = !above.grows;
            break;
        }
        for (int i = handle; i < panelCount(); ++i) {
            Section& below = sections_[static_cast<std::size_t>(i)];
            if (below.folded) continue;
            below.sizedByHand = !below.grows;
            break;
        }
        for (Section& section : sections_)
            if (!section.folded) section.openHeight = section.frame->height();
        keep();
    });
}

void PanelStack::addPanel(QWidget* panel, const QString& id, bool grows, bool folded) {
    Section section;
    section.panel = panel;
    section.id = id;
    section.grows = grows;
    section.folded = folded;
    section.header = panel->findChild<PanelHeader*>();
    const int index = static_cast<int>(sections_.size());
    section.frame = new SectionFrame(panel, [this, index] { followContent(index); }, this);
    if (section.header) {
        auto* chevron = new FoldChevron(section.header);
        chevron->setObjectName(QStringLiteral("fold_") + id);
        chevron->setToolTip(tr("Fold or open this panel"));
        section.header->addTrailing(chevron);
        section.header->installEventFilter(this);
        section.header->setCursor(Qt::PointingHandCursor);
        section.fold = chevron;
        connect(chevron, &QAbstractButton::clicked, this, [this, index] { setFolded(index, !isFolded(index)); });
    }
    insertWidget(panelCount(), section.frame);
    setStretchFactor(panelCount(), grows ? 1 : 0);
    sections_.push_back(section);
    applyFold(sections_.back());
}

QWidget* PanelStack::panel(int index) const { return sections_.at(static_cast<std::size_t>(index)).panel; }

QWidget* PanelStack::section(int index) const { return sections_.at(static_cast<std::size_t>(index)).frame; }

QAbstractButton* PanelStack::foldButton(int index) const { return sections_.at(static_cast<std::size_t>(index)).fold; }

int PanelStack::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool PanelStack::isFolded(int index) const { return sections_.at(static_cast<std::size_t>(index)).folded; }

bool PanelStack::isSizedByHand(int index) const { return sections_.at(static_cast<std::size_t>(index)).sizedByHand; }

void PanelStack::setLeastWhileGiving(int index, int height) {
    sections_.at(static_cast<std::size_t>(index)).leastWhileGiving = height;
}

int PanelStack::fairShare() const {
    // A third of the column, or more when fewer panels are open.
    const int open = static_cast<int>(
        std::count_if(sections_.begin(), sections_.end(), [](const Section& s) { return !s.folded; }));
    return std::max(height() / 3, open > 0 ? height() / open : height());
}

int PanelStack::giveRoom(QList<int>& sizes, int taker, int need, bool halves) const {
    // The panel that grows gives first, then the tallest others; a panel
    // sized by hand keeps its height, and each keeps its least one.
    std::vector<int> givers;
    for (int i = 0; i < panelCount(); ++i) {
        const Section& other = sections_[static_cast<std::size_t>(i)];
        if (i == taker || other.folded || (other.sizedByHand && !other.grows)) continue;
        givers.push_back(i);
    }
    std::stable_sort(givers.begin(), givers.end(), [&](int a, int b) {
        const bool ga = sections_[static_cast<std::size_t>(a)].grows;
        const bool gb = sections_[static_cast<std::size_t>(b)].grows;
        return ga != gb ? ga : sizes[a] > sizes[b];
    });
    int gained = 0;
    for (const int giver : givers) {
        if (need <= 0) break;
        const Section& other = sections_[static_cast<std::size_t>(giver)];
        const int keeps = std::max({other.frame->minimumHeight(), other.leastWhileGiving, halves ? sizes[giver] / 2 : 0});
        const int gives = std::clamp(sizes[giver] - keeps, 0, need);
        sizes[giver] -= gives;
        need -= gives;
        gained += gives;
    }
    return gained;
}

void PanelStack::followContent(int index) {
    if (!placed_) return;  // the first layout gives natural heights anyway
    Section& section = sections_.at(static_cast<std::size_t>(index));
    if (section.folded || section.grows || section.sizedByHand) return;
    QList<int> sizes = this->sizes();
    if (sizes.size() <= panelCount()) return;
    const int now = sizes[index];
    const int wanted = std::min(section.panel->sizeHint().height(), std::max(now, fairShare()));
    const int need = wanted - now;
    if (need <= 0) return;
    const int gained = giveRoom(sizes, index, need, false);
    if (gained <= 0) return;
    sizes[index] = now + gained;
    setSizes(sizes);
}

int PanelStack::headerHeight(const Section& section) const {
    if (!section.header) return 0;
    return section.header->mapTo(section.panel, QPoint(0, 0)).y() + section.header->sizeHint().height();
}

void PanelStack::applyFold(Section& section) {
    const int header = headerHeight(section);
    if (section.fold) section.fold->setChecked(section.folded);
    static_cast<SectionFrame*>(section.frame)->setFolded(section.folded && section.header);
    if (section.folded && section.header) {
        section.frame->setMinimumHeight(header);
        section.frame->setMaximumHeight(header);
    } else {
        // Room for a little under the header; the handles give the rest.
        section.frame->setMinimumHeight(header + kLeastBody);
        section.frame->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void PanelStack::setFolded(int index, bool folded) {
    Section& section = sections_.at(static_cast<std::size_t>(index));
    if (section.folded == folded || !section.header) return;
    if (folded && section.frame->height() > headerHeight(section)) section.openHeight = section.frame->height();
    section.folded = folded;
    QList<int> sizes = this->sizes().mid(0, panelCount());
    applyFold(section);
    if (!folded) {
        // The room comes from the panel that grows, then the tallest open
        // ones, each keeping half of what it had; the panel's least height
        // is found anyway if the column has it.
        const int wanted = std::max(section.openHeight > 0 ? section.openHeight : naturalHeight(section),
                                    section.frame->minimumHeight());
        const int now = sizes[index];
        int gain = giveRoom(sizes, index, wanted - now, true);
        gain += giveRoom(sizes, index, section.frame->minimumHeight() - (now + gain), false);
        sizes[index] = now + gain;
    } else {
        // What the folded panel frees goes to the one that grows, else to
        // the last one open; with none open the filler under them takes it.
        const int freed = sizes[index] - headerHeight(section);
        sizes[index] = headerHeight(section);
        int taker = -1;
        for (int i = 0; i < panelCount(); ++i) {
            const Section& other = sections_[static_cast<std::size_t>(i)];
            if (i == index || other.folded) continue;
            if (taker < 0 || other.grows || !sections_[static_cast<std::size_t>(taker)].grows) taker = i;
            if (other.grows) break;
        }
        if (taker >= 0) sizes[taker] += std::max(0, freed);
    }
    updateFiller();
    int used = 0;
    for (const int h : sizes) used += h;
    sizes << (filler_->isVisible() ? std::max(0, height() - used - panelCount() * handleWidth()) : 0);
    setSizes(sizes);
    keep();
}

int PanelStack::naturalHeight(const Section& section) const {
    // Room for a few lines, and at most a third of the column, so the panel
    // that grows keeps the most; its content may still come later.
    const int least = headerHeight(section) + 3 * kLeastBody;
    return std::clamp(section.panel->sizeHint().height(), least, std::max(least, height() / 3));
}

void PanelStack::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // Only a shown column of some height is the first real layout.
    if (placed_ || height() < kFirstLayoutHeight) return;
    // The first real layout, without kept heights: folded panels their
    // header, open ones their natural height, the growing one the rest.
    placed_ = true;
    if (hadKeptState_) return;
    QList<int> sizes;
    int used = 0;
    int grower = -1;
    for (int i = 0; i < panelCount(); ++i) {
        const Section& section = sections_[static_cast<std::size_t>(i)];
        const int h = section.folded ? headerHeight(section) : section.grows ? 0 : naturalHeight(section);
        if (section.grows && !section.folded && grower < 0) grower = i;
        sizes << h;
        used += h;
    }
    if (grower >= 0) sizes[grower] = std::max(0, height() - used - handleWidth() * (panelCount() - 1));
    sizes << (filler_->isVisible() ? std::max(0, height() - used) : 0);
    setSizes(sizes);
}

void PanelStack::updateFiller() {
    const bool anyOpen = std::any_of(sections_.begin(), sections_.end(), [](const Section& s) { return !s.folded; });
    filler_->setVisible(!anyOpen);
}

QString PanelStack::key(const char* what) const {
    return QStringLiteral("layout/%1/%2").arg(name_, QString::fromLatin1(what));
}

void PanelStack::keep() const {
    if (!restored_) return;
    QStringList folded;
    QStringList heights;
    QStringList byHand;
    for (const Section& section : sections_) {
        if (section.folded) folded << section.id;
        if (section.sizedByHand) byHand << section.id;
        if (section.openHeight > 0) heights << QStringLiteral("%1=%2").arg(section.id).arg(section.openHeight);
    }
    QSettings settings;
    settings.setValue(key("folded"), folded);
    settings.setValue(key("heights"), heights);
    settings.setValue(key("sizedByHand"), byHand);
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
    // Heights kept before the hand-set ones were told apart all count as set by hand.
    const bool told = settings.contains(key("sizedByHand"));
    const QStringList byHand = settings.value(told ? key("sizedByHand") : key("heights")).toStringList();
    for (Section& section : sections_) {
        for (const QString& entry : byHand)
            if ((told ? entry : entry.left(entry.lastIndexOf(u'='))) == section.id) section.sizedByHand = !section.grows;
    }
    updateFiller();
    if (settings.contains(key("state"))) hadKeptState_ = restoreState(settings.value(key("state")).toByteArray());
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
