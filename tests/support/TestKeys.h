#pragma once

// Keys as the track tests write them by hand.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell::testing {

// A key holding `values` as its first numbers, its segment shaped by `curve`.
inline Key numbers(std::initializer_list<double> values, KeyCurve curve = {}) {
    Key k;
    std::size_t i = 0;
    for (double v : values) k.value.numbers[i++] = v;
    k.setCurve(curve);
    return k;
}

// A draw order key: the slots from the back to the front.
inline Key orderKey(std::initializer_list<SlotId> backToFront) {
    Key k;
    auto list = std::make_shared<KeyMore>();
    for (SlotId id : backToFront) list->numbers.push_back(id);
    k.value.more = std::move(list);
    return k;
}

// Offsets for every number of a deform key: a pattern scaled by `amount`.
inline Key deformKey(std::size_t length, double amount, KeyCurve curve = {}) {
    std::vector<double> list(length);
    for (std::size_t i = 0; i < length; ++i) list[i] = amount * (i % 2 == 0 ? 1.0 : -0.5) * static_cast<double>(i % 5 + 1);
    Key key;
    key.value.setList(std::move(list));
    key.setCurve(curve);
    return key;
}

}  // namespace rigwell::testing
