/*
 * Finds the rectangles that intersect a given one without testing them all, by sorting them into a
 * uniform grid. The order of calls is clear and add, then build, then any number of queries; after
 * further adds, build must run again before a query. A query visits the cells its rectangle
 * covers, tests each candidate once with intersectsRect and returns the ids in ascending order.
 * Although const, it writes to the shared seen_, stamp_ and marks_, so queries on one grid must
 * not run at the same time.
 */
#include "engine/core/rect_grid.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kCellSide = 16.0f;  // the least; cells grow to the rectangles' size
constexpr int kMaxCells = 64;       // per side
constexpr size_t kSweepFrom = 32;   // results this long are ordered by marks

// A rectangle's extent whatever the sign of its size: any two that intersect overlap here.
void extent(const Rect& r, float& x0, float& x1, float& y0, float& y1) {
    x0 = std::min(r.getMinX(), r.getMaxX());
    x1 = std::max(r.getMinX(), r.getMaxX());
    y0 = std::min(r.getMinY(), r.getMaxY());
    y1 = std::max(r.getMinY(), r.getMaxY());
}

// Guards the conversion to int in cellOf, which is undefined for NaN.
bool finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Build and query map alike, so any monotonic mapping finds every contact; a
// product and a truncation (clamped first) cost a fraction of a division and a floor.
int cellOf(float v, float origin, float perSide, int count) {
    // With origin 0 and 1/16 cells per unit, 40 gives 2.5 and so cell 2. Values outside the grid
    // land in the border cells, and the far edge itself, which would give count, falls into the
    // last cell.
    const float at = std::clamp((v - origin) * perSide, 0.0f, static_cast<float>(count - 1));
    return static_cast<int>(at);
}

}  // namespace

// Both ends of the span are inclusive. It depends on the origin and cell sizes set by build; a
// rectangle with a non-finite edge returns false and leaves span unset.
bool RectGrid::spanOf(const Rect& rect, Span& span) const {
    float x0, x1, y0, y1;
    extent(rect, x0, x1, y0, y1);
    if (!finite(x0, x1, y0, y1)) return false;
    span = {cellOf(x0, left_, perCellW_, cols_), cellOf(x1, left_, perCellW_, cols_),
            cellOf(y0, bottom_, perCellH_, rows_), cellOf(y1, bottom_, perCellH_, rows_)};
    return true;
}

void RectGrid::clear() {
    rects_.clear();
    ids_.clear();
}

// Ids must be distinct, because a query tests only the first rectangle it meets for an id. They
// index tables sized by the largest id, so small, dense ids keep those tables short.
void RectGrid::add(uint32_t id, const Rect& rect) {
    rects_.push_back(rect);
    ids_.push_back(id);
}

void RectGrid::build() {
    unplaced_.clear();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const Rect& r : rects_) {
        float x0, x1, y0, y1;
        extent(r, x0, x1, y0, y1);
        if (!finite(x0, x1, y0, y1)) continue;
        // The first finite rectangle sets the bounds outright; otherwise the starting zeros would
        // stretch the grid to the origin.
        minX = any ? std::min(minX, x0) : x0;
        maxX = any ? std::max(maxX, x1) : x1;
        minY = any ? std::min(minY, y0) : y0;
        maxY = any ? std::max(maxY, y1) : y1;
        any = true;
    }
    left_ = minX;
    bottom_ = minY;
    // Cells about the size of a typical rectangle: each sits in few cells and a query
    // looks at few, so a crowd is walked with few repeats.
    const float sideX = std::max(kCellSide, medianSide(true));
    const float sideY = std::max(kCellSide, medianSide(false));
    // An extent of 800 with a median side of 20 gives 41 columns; one of 2000 would give 101 and
    // is cut to 64. With no rectangles there is still one cell.
    cols_ = std::clamp(static_cast<int>((maxX - minX) / sideX) + 1, 1, kMaxCells);
    rows_ = std::clamp(static_cast<int>((maxY - minY) / sideY) + 1, 1, kMaxCells);
    // The extent is shared out evenly among the columns and stored as a reciprocal for cellOf. The
    // lower bound avoids a division by zero when every rectangle lies on one line.
    perCellW_ = 1.0f / std::max((maxX - minX) / static_cast<float>(cols_), 1e-3f);
    perCellH_ = 1.0f / std::max((maxY - minY) / static_cast<float>(rows_), 1e-3f);

    // Counted into place: one pass to size every cell, one to fill it.
    const size_t cells = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
    // One slot more than there are cells: counts are entered one place late, so that the running
    // sum turns them into start offsets. Counts 2, 0, 3 become 0, 2, 2, 5, and cell c owns the
    // items from cellStart_[c] up to cellStart_[c + 1].
    cellStart_.assign(cells + 1, 0);
    spans_.resize(rects_.size());
    placed_.resize(rects_.size());
    std::vector<Span>& spans = spans_;
    std::vector<char>& placed = placed_;
    for (size_t i = 0; i < rects_.size(); ++i) {
        placed[i] = spanOf(rects_[i], spans[i]) ? 1 : 0;
        if (!placed[i]) {
            // Rectangles without a cell are kept aside, and every query that uses the grid tests
            // them as well.
            unplaced_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        for (int y = spans[i].y0; y <= spans[i].y1; ++y)
            for (int x = spans[i].x0; x <= spans[i].x1; ++x) ++cellStart_[static_cast<size_t>(y * cols_ + x) + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellItems_.assign(cellStart_[cells], 0);
    // A moving write position for each cell; cellStart_ itself must stay intact for the queries.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    std::vector<uint32_t>& fill = fill_;
    for (size_t i = 0; i < rects_.size(); ++i) {
        if (!placed[i]) continue;
        for (int y = spans[i].y0; y <= spans[i].y1; ++y)
            for (int x = spans[i].x0; x <= spans[i].x1; ++x)
                cellItems_[fill[static_cast<size_t>(y * cols_ + x)]++] = static_cast<uint32_t>(i);
    }
    // These tables are indexed by id, not by position in rects_. Zero in seen_ means not yet seen,
    // which is why query raises stamp_ before using it. Clearing gone_ brings back every id that
    // was marked there.
    seen_.assign(ids_.empty() ? 0 : *std::max_element(ids_.begin(), ids_.end()) + 1, 0);
    gone_.assign(seen_.size(), 0);
    marks_.assign((seen_.size() + 63) / 64, 0);
    stamp_ = 0;
}

void RectGrid::query(const Rect& rect, std::vector<uint32_t>& out) const {
    out.clear();
    Span span;
    if (!spanOf(rect, span)) {
        // No place to look: test them all.
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (!gone_[ids_[i]] && rects_[i].intersectsRect(rect)) out.push_back(ids_[i]);
        }
        std::sort(out.begin(), out.end());
        return;
    }
    // A fresh stamp makes all older marks stale without clearing the table. When the counter wraps
    // to 0, old marks could match again, so the table is wiped and counting restarts at 1.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto consider = [&](uint32_t i) {
        const uint32_t id = ids_[i];
        if (seen_[id] == stamp_ || gone_[id]) return;
        // Marked before the exact test, so a rectangle that spans several cells is tested once,
        // whether it hits or not.
        seen_[id] = stamp_;
        if (rects_[i].intersectsRect(rect)) out.push_back(id);
    };
    for (int y = span.y0; y <= span.y1; ++y) {
        const size_t row = static_cast<size_t>(y * cols_);
        for (int x = span.x0; x <= span.x1; ++x) {
            for (uint32_t k = cellStart_[row + x]; k < cellStart_[row + x + 1]; ++k) consider(cellItems_[k]);
        }
    }
    for (uint32_t i : unplaced_) consider(i);
    ascending(out);
}

// The median keeps a few huge rectangles from inflating the cells. For an even count the upper
// middle is taken: 10, 20, 30, 40 gives 30. With nothing finite it returns 0, and build falls back
// to kCellSide.
float RectGrid::medianSide(bool across) {
    sides_.clear();
    for (const Rect& r : rects_) {
        float x0, x1, y0, y1;
        extent(r, x0, x1, y0, y1);
        if (finite(x0, x1, y0, y1)) sides_.push_back(across ? x1 - x0 : y1 - y0);
    }
    if (sides_.empty()) return 0.0f;
    auto middle = sides_.begin() + static_cast<long>(sides_.size() / 2);
    std::nth_element(sides_.begin(), middle, sides_.end());
    return *middle;
}

// Long lists are ordered by setting one bit per id and reading the bits back in order, which
// avoids comparisons. The ids must be distinct, as query's are, since equal ones would merge into
// a single bit.
void RectGrid::ascending(std::vector<uint32_t>& ids) const {
    if (ids.size() < kSweepFrom) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    size_t lo = marks_.size(), hi = 0;
    for (uint32_t id : ids) {
        // Id 130 sets bit 2 of word 2. The lowest and highest words touched limit the sweep below.
        marks_[id / 64] |= uint64_t{1} << (id % 64);
        lo = std::min<size_t>(lo, id / 64);
        hi = std::max<size_t>(hi, id / 64);
    }
    ids.clear();
    for (size_t w = lo; w <= hi; ++w) {
        // bits & (bits - 1) drops the lowest set bit, so each round yields the next larger id. The
        // loop test also keeps zero away from __builtin_ctzll, which is undefined for it.
        for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
            ids.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
        }
        // Leaves marks_ all zero again, as the next call expects.
        marks_[w] = 0;
    }
}

}  // namespace eng
