#pragma once
// One value per hex of a board numColumns wide and numRows high, kept as rows of hexes: row r
// holds q from firstColumn(r) = -floor(r / 2) on. The padding that evens the rows out to
// maxPadding + numColumns cells is structural: it holds no value and no access reaches it. A kind
// grid (values const HexType*) also refuses to read a hex holding HexType::INVALID.

#include "engine/app/ArgumentError.hpp"
#include "vesk/quest/data/hex/HexPoint.hpp"
#include "vesk/quest/data/hex/HexType.hpp"

#include <concepts>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vesk::quest {

// The value a new grid holds by default and whether a value marks a cell outside the board.
template <typename T>
struct HexGridValue {
    static T unused() { return T{}; }
    static bool isSentinel(const T&) { return false; }
};

template <>
struct HexGridValue<const HexType*> {
    static const HexType* unused() { return &HexType::UNUSED; }
    static bool isSentinel(const HexType* value) { return value == &HexType::INVALID; }
};

template <typename T>
class HexGrid {
public:
    // ArgumentError "Unsupported grid size" unless both are positive.
    HexGrid(int numColumns, int numRows, T unused = HexGridValue<T>::unused())
        : numColumns_(numColumns), numRows_(numRows), unused_(std::move(unused))
    {
        if (numColumns <= 0 || numRows <= 0) {
            throw engine::ArgumentError("Unsupported grid size");
        }
        table_.assign(static_cast<std::size_t>(numRows),
                      std::vector<Cell>(static_cast<std::size_t>(numColumns), Cell{unused_}));
    }

    [[nodiscard]] int numColumns() const { return numColumns_; }
    [[nodiscard]] int numRows() const { return numRows_; }
    [[nodiscard]] const T& unused() const { return unused_; }
    [[nodiscard]] static constexpr int getFirstColumn(int row) { return -(row / 2); }
    // The width of the last row's shift; every padded row is maxPadding + numColumns cells.
    [[nodiscard]] int maxPadding() const { return std::abs(getFirstColumn(numRows_ - 1)); }
    [[nodiscard]] int paddingLeft(int row) const { return maxPadding() + getFirstColumn(row); }

    [[nodiscard]] bool isValidRange(const HexPoint& point) const
    {
        const int first = getFirstColumn(point.r);
        return point.r >= 0 && point.r < static_cast<int>(table_.size()) && point.q >= first &&
               point.q <= first + numColumns_ - 1;
    }

    // ArgumentError "out of range: Hex(q, r)" off the board.
    void putValue(const HexPoint& point, T value) { at(*this, point).value = std::move(value); }

    // ArgumentError "out of range: Hex(q, r)" off the board, "Invalid hex point: Hex(q, r)" on a
    // hex holding the sentinel.
    [[nodiscard]] const T& getValue(const HexPoint& point) const
    {
        const T& value = at(*this, point).value;
        if (HexGridValue<T>::isSentinel(value)) {
            throw engine::ArgumentError("Invalid hex point: " + point.toString());
        }
        return value;
    }

    [[nodiscard]] bool getBooleanValue(const HexPoint& point) const requires std::same_as<T, bool>
    {
        return getValue(point);
    }

    // Calls visitor(point, value, value == unused) per hex that is not a sentinel, rows top to
    // bottom and hexes left to right. The point is one object reused for every call.
    template <typename Visitor>
    void forEach(Visitor&& visitor) const
    {
        HexPoint point;
        for (int r = 0; r < static_cast<int>(table_.size()); ++r) {
            const auto& row = table_[static_cast<std::size_t>(r)];
            for (int i = 0; i < numColumns_; ++i) {
                const T& value = row[static_cast<std::size_t>(i)].value;
                if (!HexGridValue<T>::isSentinel(value)) {
                    point.setTo(getFirstColumn(r) + i, r);
                    visitor(std::as_const(point), value, value == unused_);
                }
            }
        }
    }

    void fill(const T& value)
    {
        for (auto& row : table_) {
            row.assign(row.size(), Cell{value});
        }
    }

    // Empties the table: every hex is out of range afterwards.
    void dispose() { table_.clear(); }

private:
    // A cell of its own keeps std::vector<bool> out.
    struct Cell {
        T value;
    };

    // The cell of a hex of grid (const or not); the range is tested before any index is made.
    template <typename Grid>
    static auto& at(Grid& grid, const HexPoint& point)
    {
        if (!grid.isValidRange(point)) {
            throw engine::ArgumentError("out of range: " + point.toString());
        }
        const auto column = static_cast<std::size_t>(point.q - getFirstColumn(point.r));
        return grid.table_[static_cast<std::size_t>(point.r)][column];
    }

    int numColumns_;
    int numRows_;
    T unused_;
    std::vector<std::vector<Cell>> table_;
};

} // namespace vesk::quest
