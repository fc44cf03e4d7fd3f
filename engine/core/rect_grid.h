#pragma once
// Rectangles binned into a grid of cells over their extent, so that one rectangle
// finds those it intersects (Rect::intersectsRect) without testing every one.
// Built anew whenever the rectangles move; the buffers are kept between builds.
// Each rectangle carries an id (small: ids index a table).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/types.h"

namespace eng {

class RectGrid {
public:
    void clear();
    void add(uint32_t id, const Rect& rect);
    // After the last add, before the first query.
    void build();
    // The rectangle of that id is found no more (until the next build).
    void remove(uint32_t id) {
        if (id < gone_.size()) gone_[id] = 1;
    }
    // Ids, ascending, of the rectangles that intersect `rect`.
    void query(const Rect& rect, std::vector<uint32_t>& out) const;

private:
    struct Span {
        int x0, x1, y0, y1;
    };
    // The cells a rectangle covers; false when it has no finite place.
    bool spanOf(const Rect& rect, Span& span) const;
    // The middle width (across) or height of the finite rectangles; 0 for none.
    float medianSide(bool across);
    // Puts distinct ids in ascending order: a long list through marks, not a sort.
    void ascending(std::vector<uint32_t>& ids) const;

    std::vector<Rect> rects_;
    std::vector<uint32_t> ids_;
    std::vector<uint32_t> cellStart_;  // per cell, into cellItems_ (one more at the end)
    std::vector<uint32_t> cellItems_;
    std::vector<uint32_t> unplaced_;   // non-finite rectangles: tested by every query
    std::vector<Span> spans_;
    std::vector<char> placed_;
    std::vector<uint32_t> fill_;
    mutable std::vector<uint32_t> seen_;
    mutable std::vector<uint64_t> marks_;  // a bit per id, all clear between queries
    std::vector<float> sides_;
    std::vector<char> gone_;
    mutable uint32_t stamp_ = 0;
    float left_ = 0, bottom_ = 0, perCellW_ = 1, perCellH_ = 1;  // cells per unit of length
    int cols_ = 1, rows_ = 1;
};

}  // namespace eng
