/*
 * Stores an animation's keys as shared values that are replaced, not changed in place. Edits to a
 * set swap one track's map pointer and then take a new stamp, so copies made earlier keep their
 * keys. Key values follow the same rule one level down: what does not fit in the key itself is
 * copied, altered and swapped in. Comparison descends from set to track to key, stopping early
 * where both sides share a pointer.
 */
#include "model/Tracks.h"

#include <atomic>
#include <utility>

#include "base/JsonNumber.h"
#include "model/TrackKinds.h"

namespace rigwell {

Tracks::Tracks(Tracks&& other) noexcept : entries_(std::move(other.entries_)), stamp_(other.stamp_) {
    // A moved-from map may still hold anything, so it is cleared; the stamp goes back to 0 with
    // it, or one stamp would stand for two different contents.
    other.entries_.clear();
    other.stamp_ = 0;
}

Tracks& Tracks::operator=(Tracks&& other) noexcept {
    // Without this check a self-move would clear the entries it should keep.
    if (this == &other) return *this;
    entries_ = std::move(other.entries_);
    stamp_ = other.stamp_;
    other.entries_.clear();
    other.stamp_ = 0;
    return *this;
}

void Tracks::stampEdit() {
    // One counter serves all sets, and is atomic so that edits on different threads draw different
    // numbers. The first edit gets 1, leaving 0 to new sets.
    static std::atomic<std::uint64_t> lastStamp{0};
    stamp_ = ++lastStamp;
}

const TrackKeys* Tracks::find(TrackId track) const {
    const auto it = entries_.find(track);
    return it == entries_.end() ? nullptr : it->second.get();
}

const std::shared_ptr<const TrackKeys>* Tracks::findShared(TrackId track) const {
    const auto it = entries_.find(track);
    return it == entries_.end() ? nullptr : &it->second;
}

void Tracks::set(TrackId track, TrackKeys keys) {
    // A fresh value: snapshots still holding the old keys keep seeing them.
    entries_.insert_or_assign(track, std::make_shared<const TrackKeys>(std::move(keys)));
    stampEdit();
}

void Tracks::setShared(TrackId track, std::shared_ptr<const TrackKeys> keys) {
    // Null becomes an empty map, because operator== dereferences the entries without checking.
    entries_.insert_or_assign(track, keys ? std::move(keys) : std::make_shared<const TrackKeys>());
    stampEdit();
}

void Tracks::erase(TrackId track) {
    // Erasing an absent track changes nothing, so the stamp stays and caches remain valid.
    if (entries_.erase(track) > 0) stampEdit();
}

void KeyValue::set(int i, double value) {
    if (i < kMaxKeyNumbers) {
        numbers[static_cast<std::size_t>(i)] = value;
        return;
    }
    // Copies of this value may share `more`, so a copy is changed instead. With i = 6, `at` is 2:
    // an empty list grows to three numbers, the two skipped ones zero.
    auto fresh = std::make_shared<KeyMore>(more ? *more : KeyMore{});
    const auto at = static_cast<std::size_t>(i - kMaxKeyNumbers);
    if (fresh->numbers.size() <= at) fresh->numbers.resize(at + 1, 0.0);
    fresh->numbers[at] = value;
    more = std::move(fresh);
}

const std::vector<double>& KeyValue::list() const {
    static const std::vector<double> none;
    return more ? more->numbers : none;
}

void KeyValue::setList(std::vector<double> list) {
    if (list.empty()) {
        more.reset();
        return;
    }
    auto fresh = std::make_shared<KeyMore>();
    fresh->numbers = std::move(list);
    fresh->listed = true;
    more = std::move(fresh);
}

void Key::setCurve(const KeyCurve& c) {
    curves.fill(c);
    // A list uses only the first curve, so it gets no further ones. A key with 7 numbers gets 3
    // here.
    if (value.more && !value.more->numbers.empty() && !value.more->listed) {
        auto fresh = std::make_shared<KeyMore>(*value.more);
        fresh->curves.assign(fresh->numbers.size(), c);
        value.more = std::move(fresh);
    }
}

void Key::setCurve(int component, const KeyCurve& c) {
    if (component < kMaxKeyNumbers) {
        curves[static_cast<std::size_t>(component)] = c;
        return;
    }
    auto fresh = std::make_shared<KeyMore>(value.more ? *value.more : KeyMore{});
    const auto at = static_cast<std::size_t>(component - kMaxKeyNumbers);
    if (fresh->curves.size() <= at) fresh->curves.resize(at + 1);
    fresh->curves[at] = c;
    value.more = std::move(fresh);
}

bool jsonEqual(TrackKind kind, const Key& a, const Key& b) {
    const TrackKindInfo& info = trackKind(kind);
    if (a.value.name != b.value.name) return false;
    if (info.listed) {
        const std::vector<double>& la = a.value.list();
        const std::vector<double>& lb = b.value.list();
        // Equal sizes let the loop below index both lists.
        if (la.size() != lb.size()) return false;
        if (info.curved && !(a.curve(0) == b.curve(0))) return false;
        for (std::size_t i = 0; i < la.size(); ++i)
            if (!jsonEqual(la[i], lb[i])) return false;
    }
    for (int i = 0; i < info.components; ++i) {
        if (!jsonEqual(a.value[i], b.value[i])) return false;
        if (info.curved && !(a.curve(i) == b.curve(i))) return false;
    }
    return true;
}

bool jsonEqual(TrackKind kind, const TrackKeys& a, const TrackKeys& b) {
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    // Both maps ascend by frame and have equal sizes, so stepping them together pairs the keys.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first || !jsonEqual(kind, ia->second, ib->second)) return false;
    return true;
}

bool Tracks::operator==(const Tracks& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (auto a = entries_.begin(), b = other.entries_.begin(); a != entries_.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        // Unchanged tracks share their keys between snapshots; skip the walk.
        if (a->second == b->second) continue;
        if (!jsonEqual(a->first.kind, *a->second, *b->second)) return false;
    }
    return true;
}

}  // namespace rigwell
