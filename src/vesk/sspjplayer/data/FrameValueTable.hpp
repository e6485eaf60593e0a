#pragma once
// The kept frame values of the parts of one animation, one column a part, stored frame by frame:
// the parts of one drawn frame read theirs one after another. Room is made on first use.

#include "vesk/sspjplayer/data/FrameValues.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vesk::sspjplayer {

class FrameValueTable {
public:
    FrameValueTable(int frameCount, std::size_t columns)
        : frameCount_(std::max(frameCount, 0)), columns_(columns)
    {
    }

    [[nodiscard]] int frameCount() const { return frameCount_; }
    [[nodiscard]] std::size_t columns() const { return columns_; }

    // The slot of a column at frame t; null outside the frames or the columns.
    [[nodiscard]] FrameValues* slot(int t, std::size_t column)
    {
        if (t < 0 || t >= frameCount_ || column >= columns_) {
            return nullptr;
        }
        if (values_.empty()) {
            values_.resize(static_cast<std::size_t>(frameCount_) * columns_);
        }
        return &values_[static_cast<std::size_t>(t) * columns_ + column];
    }
    // The same when it holds worked-out values, else null.
    [[nodiscard]] const FrameValues* baked(int t, std::size_t column) const
    {
        const std::size_t at = static_cast<std::size_t>(t) * columns_ + column;
        return t >= 0 && column < columns_ && at < values_.size() && values_[at].baked ? &values_[at]
                                                                                       : nullptr;
    }

private:
    int frameCount_;
    std::size_t columns_;
    std::vector<FrameValues> values_;
};

} // namespace vesk::sspjplayer
