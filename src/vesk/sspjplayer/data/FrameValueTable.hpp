#pragma once
// The kept moving values of the parts of one animation, one column a part, stored frame by frame:
// the parts of one drawn frame read theirs one after another.

#include "vesk/sspjplayer/data/FrameValues.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vesk::sspjplayer {

class FrameValueTable {
public:
    FrameValueTable(int frameCount, std::size_t columns)
        : frameCount_(std::max(frameCount, 0)), columns_(columns),
          values_(static_cast<std::size_t>(frameCount_) * columns_)
    {
    }

    [[nodiscard]] int frameCount() const { return frameCount_; }
    [[nodiscard]] std::size_t columns() const { return columns_; }

    // The slot of a column at frame t; null outside the frames or the columns.
    [[nodiscard]] FrameMotion* slot(int t, std::size_t column)
    {
        if (t < 0 || t >= frameCount_ || column >= columns_) {
            return nullptr;
        }
        return &values_[static_cast<std::size_t>(t) * columns_ + column];
    }
    // The same when it holds worked-out values, else null.
    [[nodiscard]] const FrameMotion* kept(int t, std::size_t column) const
    {
        if (t < 0 || t >= frameCount_ || column >= columns_) {
            return nullptr;
        }
        const FrameMotion& at = values_[static_cast<std::size_t>(t) * columns_ + column];
        return at.step != FrameMotion::NOT_KEPT ? &at : nullptr;
    }
    // The slot of frame 0 of a column, null outside the columns or without frames; frame t is
    // columns() slots further on. The slots stay where they are for the table's life.
    [[nodiscard]] const FrameMotion* column(std::size_t column) const
    {
        return column < columns_ && !values_.empty() ? &values_[column] : nullptr;
    }

private:
    int frameCount_;
    std::size_t columns_;
    std::vector<FrameMotion> values_;
};

} // namespace vesk::sspjplayer
