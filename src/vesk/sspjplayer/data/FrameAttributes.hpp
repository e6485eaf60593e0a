#pragma once
// The values of one part's attributes at every frame of one animation: the continuous kinds as
// fixed per-frame tables or constants, built once; the stepped kinds by key lookup per query;
// and, frame by frame as they are first asked for, the values a part player applies.

#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/data/FrameValueTable.hpp"
#include "vesk/sspjplayer/data/PartAnime.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::sspjplayer {

class FrameAttributes {
public:
    // A number constant slot holding this means "no constant".
    static constexpr double INVALID_NUMBER = -10000;
    // The kinds that become tables or constants, in build order (VERT is handled apart).
    static const std::array<const AttributeKind*, 10> NUMBER_ATTRS;

    // Throws ArgumentError "Unsupported InterpolationType: " + id where a segment needs the
    // easing of Hermite (numbers, VERT) or of Bezier (VERT). The frame values are kept in
    // `column` of `values`, or in a table of their own without one.
    FrameAttributes(const Anime& anime, std::shared_ptr<const PartAnime> partAnime,
                    std::shared_ptr<FrameValueTable> values = nullptr, std::size_t column = 0);

    [[nodiscard]] int frameCount() const { return frameCount_; }
    [[nodiscard]] const std::shared_ptr<const PartAnime>& partAnime() const { return partAnime_; }

    // For a kind of NUMBER_ATTRS: the constant, else the table's entry at frame t, else
    // `defaultVal`. Frames outside the table read its nearest end.
    [[nodiscard]] double getNumberAt(const AttributeKind& kind, int t, double defaultVal) const;
    // The vertex constant, else the VERT table's entry, else EMPTY.
    [[nodiscard]] const VertexAnime& getVertexAnimeAt(int t) const;

    [[nodiscard]] bool hasAttr(const AttributeKind& kind) const { return (tracks_ >> kind.id() & 1U) != 0; }
    [[nodiscard]] int getAttrInt(const AttributeKind& kind, int t, int defaultVal) const;
    [[nodiscard]] bool getAttrBoolean(const AttributeKind& kind, int t, bool defaultVal) const;
    [[nodiscard]] const CellRef* getCellRef(int t) const;
    // The track of a kind (VCOL and IPRM are read as the left key); null without one.
    [[nodiscard]] const Attribute* attribute(const AttributeKind& kind) const;

    // The table and column the frame values are kept in (null once disposed).
    [[nodiscard]] const std::shared_ptr<FrameValueTable>& valueTable() const { return values_; }
    [[nodiscard]] std::size_t valueColumn() const { return column_; }

    // The part's own transform at frame t, its scale factors multiplied by `scale`.
    [[nodiscard]] engine::Matrix transformAt(int t, float scale = 1) const;
    // The moving values of frame t, worked out on the first call for that frame and kept (32
    // bytes a frame); a frame outside the animation is worked out on every call.
    [[nodiscard]] const FrameMotion& motionAt(int t) const
    {
        if (const FrameMotion* kept = values_ ? values_->kept(t, column_) : nullptr) {
            return *kept;
        }
        return workOutMotion(t);
    }
    // The stepped values a record of motionAt names; for a frame outside the animation, those of
    // the frame last worked out.
    [[nodiscard]] const FrameSteps& steps(const FrameMotion& motion) const
    {
        return motion.step < steps_.size() ? steps_[motion.step] : outsideSteps_;
    }
    // Both for frame t; the reference holds until the next call.
    [[nodiscard]] const FrameValues& valuesAt(int t) const;

    // One value of a Bezier segment from `start` to `end` at ratio `time`, over the frames
    // c.startKeyTime to c.endKeyTime; 8 rounds of bisection find the curve parameter.
    [[nodiscard]] static double bezier(double start, double end, double time, const Curve& c);
    // The value before the first key of a table: 0, or for ALPH the first key's value.
    [[nodiscard]] static double getDefault(const AttributeKind& kind, double firstValue);

    // Drops the part animation, tables and constants; a second call does nothing.
    void dispose();

private:
    void buildNumberTable(const AttributeKind& kind, const Attribute& track);
    void buildVertexTable(const Attribute& track);
    void buildSteps();
    [[nodiscard]] FrameSteps stepsAt(int t) const;
    const FrameMotion& workOutMotion(int t) const;

    // Read on every drawn frame: first, together.
    std::shared_ptr<FrameValueTable> values_;
    std::size_t column_;
    // Bit `id` set for each kind the part animation has a track of.
    std::uint64_t tracks_ = 0;
    int frameCount_;
    std::shared_ptr<const PartAnime> partAnime_;
    std::array<std::vector<double>, AttributeKind::NUM_OF_KINDS> numberTables_;
    std::array<double, AttributeKind::NUM_OF_KINDS> numberConstants_;
    std::vector<VertexAnime> vertexTable_;
    std::optional<VertexAnime> vertexConstant_;
    // The runs of frames between the keys of the stepped tracks: their first frames and values.
    std::vector<std::int32_t> stepStarts_;
    std::vector<FrameSteps> steps_;
    mutable FrameMotion outsideMotion_;
    mutable FrameSteps outsideSteps_;
    mutable FrameValues lastValues_;
};

inline constexpr std::array<const AttributeKind*, 10> FrameAttributes::NUMBER_ATTRS{
    &AttributeKind::POSX, &AttributeKind::POSY, &AttributeKind::SCLX, &AttributeKind::SCLY,
    &AttributeKind::ROTZ, &AttributeKind::ALPH, &AttributeKind::PVTX, &AttributeKind::PVTY,
    &AttributeKind::UVTX, &AttributeKind::UVTY};

} // namespace vesk::sspjplayer
