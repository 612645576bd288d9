#pragma once

#include <iterator>

namespace rigwell {

// Looks keys up in an ordered map when they mostly come in ascending order,
// as bone ids do down the bone list: each lookup first tries where the last
// one ended, which costs nothing, and falls back to the map's own search only
// when the order breaks. Answers are those of `map.find`.
template <class Map>
class OrderedLookup {
public:
    using Key = typename Map::key_type;
    using Iterator = typename Map::const_iterator;

    explicit OrderedLookup(const Map& map) : map_(map), next_(map.begin()) {}

    // The entry with `key`, or end().
    Iterator find(const Key& key) {
        const Iterator end = map_.end();
        if (next_ != end && next_->first == key) return take(next_);
        // Between the last entry found and the next one: certainly absent.
        const bool afterLast = next_ == map_.begin() || lastKey_ < key;
        if (afterLast && (next_ == end || key < next_->first)) return end;
        const Iterator found = map_.find(key);
        if (found == end) return end;
        return take(found);
    }

    Iterator end() const { return map_.end(); }

private:
    Iterator take(Iterator at) {
        lastKey_ = at->first;
        next_ = std::next(at);
        return at;
    }

    const Map& map_;
    Iterator next_;
    Key lastKey_{};  // the key before next_, when next_ is not the first entry
};

}  // namespace rigwell
