#pragma once

#include <QSplitter>
#include <QList>
#include <QString>
#include <vector>

class QAbstractButton;

namespace rigwell {

class PanelHeader;

// A side column's panels one under another with a handle between each two,
// so the person shares the column's height out. A click on a panel's header
// (or its chevron) folds the panel to its header and back; the folded
// panels' room goes to the others. An open panel whose content comes later
// (a project opened, a bone chosen) grows towards what it then asks for, up
// to its share of the column, unless the person set its height by hand.
// Folds and heights are kept per user under "layout/<name>/…" and come back
// in the next run.
class PanelStack : public QSplitter {
    Q_OBJECT
public:
    PanelStack(const QString& name, QWidget* parent = nullptr);

    // Adds the panel at the bottom. `id` names it in the settings; a panel
    // with `grows` takes the room the others leave as the column resizes;
    // `folded` is its state until the person changes it.
    void addPanel(QWidget* panel, const QString& id, bool grows, bool folded);

    int panelCount() const { return static_cast<int>(sections_.size()); }
    QWidget* panel(int index) const;
    // The section that holds the panel: what the column shows of it.
    QWidget* section(int index) const;
    QAbstractButton* foldButton(int index) const;
    int indexOf(const QString& id) const;
    bool isFolded(int index) const;
    // Folds or opens the panel; an opened one gets back the height it had.
    void setFolded(int index, bool folded);

    // Applies the kept folds and heights; call once every panel is added.
    void restoreKept();

    // The least height the panel keeps when it gives room to another one,
    // opened or grown for its content (the bone tree's rows, say).
    void setLeastWhileGiving(int index, int height);
    // Whether the person set the panel's height with a handle (in this run
    // or an earlier one); such a height is never changed for content.
    bool isSizedByHand(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Section {
        QWidget* panel = nullptr;
        QWidget* frame = nullptr;
        PanelHeader* header = nullptr;
        QAbstractButton* fold = nullptr;
        QString id;
        bool grows = false;
        bool folded = false;
        int openHeight = 0;  // the height to come back to when opened
        int leastWhileGiving = 0;
        bool sizedByHand = false;
    };
    // The panel's content asks for more room than it has: an open panel
    // not sized by hand grows towards it, up to its share of the column.
    void followContent(int index);
    int fairShare() const;
    // Takes up to `need` from the other open panels into `sizes`; with
    // `halves` each keeps at least half of its height. Answers what it took.
    int giveRoom(QList<int>& sizes, int taker, int need, bool halves) const;
    int headerHeight(const Section& section) const;
    int naturalHeight(const Section& section) const;
    void applyFold(Section& section);
    void keep() const;
    void updateFiller();
    QString key(const char* what) const;

    QString name_;
    std::vector<Section> sections_;
    QWidget* filler_ = nullptr;
    bool restored_ = false;
    bool placed_ = false;
    bool hadKeptState_ = false;
};

}  // namespace rigwell
