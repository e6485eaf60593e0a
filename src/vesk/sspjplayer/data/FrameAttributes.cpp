/*
 * Turns the keys of one part's tracks into values that can be read by frame number. The
 * constructor sorts each number track and the vertex track into a constant or a per-frame table,
 * then cuts the stepped tracks into runs of frames with equal values. At playback motionAt looks
 * for a kept record first and otherwise has workOutMotion combine tables and constants into a
 * transform and an alpha, plus the index of the run. That record goes into a value table that may
 * be shared, in this object's own column, so const queries still write.
 */
#include "vesk/sspjplayer/data/FrameAttributes.hpp"

#include "engine/app/ArgumentError.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace vesk::sspjplayer {

namespace {

using Frame = std::int64_t;

[[noreturn]] void unsupported(const InterpolationType& type)
{
    throw engine::ArgumentError("Unsupported InterpolationType: " + std::to_string(type.id()));
}

// The easing function of a type; Hermite has none.
double ease(const InterpolationType& type, double r)
{
    if (type == InterpolationType::None) {
        // The ratio is a running sum and may end just under 1, so the jump to the right value
        // accepts 0.999 instead of asking for exactly 1.
        return r >= 0.999 ? 1 : 0;
    }
    if (type == InterpolationType::Linear) {
        return r;
    }
    if (type == InterpolationType::Acceleration) {
        return r * r * r;
    }
    if (type == InterpolationType::Deceleration) {
        const double d = r - 1;
        return d * d * d + 1;
    }
    unsupported(type);
}

double numberOf(const AttributeValue& value)
{
    const double* number = std::get_if<double>(&value);
    // NaN equals nothing, itself included, so a track whose first key holds no number is not taken
    // for a constant.
    return number ? *number : std::numeric_limits<double>::quiet_NaN();
}

// Walks the frames a..b of a segment that lie inside a table of `count` entries, with the ratio
// of each frame: it starts at `first` and grows by `step` per frame, by repeated addition.
template <typename Store>
void walkSegment(Frame a, Frame b, Frame count, double first, double step, Store store)
{
    const Frame last = std::min(b, count - 1);
    Frame f = std::max<Frame>(a, 0);
    if (f > last) {
        return;
    }
    // A segment that begins before frame 0 joins its ratio midway: for frames -3 to 4 with first
    // and step 1/8, frame 0 gets 1/8 + 3 * 1/8 = 0.5.
    double r = first + step * static_cast<double>(f - a);
    for (; f <= last; ++f, r += step) {
        store(static_cast<std::size_t>(f), r);
    }
}

class NumberTable {
public:
    NumberTable(std::vector<double>& table) : table_(table) {}

    void set(Frame f, double value)
    {
        if (f >= 0 && f < size()) {
            table_[static_cast<std::size_t>(f)] = value;
        }
    }

    // Frames a..b from p to q; the ratio of frame a + j is (j + 1) / (b - a + 1).
    void segment(Frame a, Frame b, double p, double q, const InterpolationType& type, const Curve* curve)
    {
        // The left key's own frame is not part of the segment. With keys 0 at frame 0 and 8 at
        // frame 4, the segment is 1 to 4, the step 0.25, and linear easing stores 2, 4, 6 and 8.
        const double step = 1.0 / static_cast<double>(b - a + 1);
        // Bezier comes before the test for equal ends, since its handles can bend the values
        // between two equal keys. The curve is copied because its key times belong to this
        // segment; without a curve all handles are 0.
        if (type == InterpolationType::Bezier) {
            Curve c = curve ? *curve : Curve{};
            c.startKeyTime = static_cast<double>(a);
            c.endKeyTime = static_cast<double>(b);
            walkSegment(a, b, size(), step, step,
                        [&](std::size_t f, double r) { table_[f] = FrameAttributes::bezier(p, q, r, c); });
            return;
        }
        // Equal ends need no easing, so this also lets a Hermite segment through as long as its
        // two values agree.
        if (p == q) {
            walkSegment(a, b, size(), 0, 0, [&](std::size_t f, double) { table_[f] = p; });
            return;
        }
        if (type == InterpolationType::Hermite) {
            unsupported(type);
        }
        walkSegment(a, b, size(), step, step,
                    [&](std::size_t f, double r) { table_[f] = p + (q - p) * ease(type, r); });
    }

    void holdFrom(Frame from, double value)
    {
        walkSegment(from, size() - 1, size(), 0, 0, [&](std::size_t f, double) { table_[f] = value; });
    }

private:
    [[nodiscard]] Frame size() const { return static_cast<Frame>(table_.size()); }
    std::vector<double>& table_;
};

VertexAnime interpolate(const VertexAnime& p, const VertexAnime& q, double f)
{
    VertexAnime::Offsets offsets;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        offsets[i] = {p.offsets()[i].x + (q.offsets()[i].x - p.offsets()[i].x) * f,
                      p.offsets()[i].y + (q.offsets()[i].y - p.offsets()[i].y) * f};
    }
    return VertexAnime(offsets);
}

class VertexTable {
public:
    VertexTable(std::vector<VertexAnime>& table) : table_(table) {}

    void set(Frame f, const VertexAnime& value)
    {
        if (f >= 0 && f < size()) {
            table_[static_cast<std::size_t>(f)] = value;
        }
    }

    // Frames a..b from P to Q; the ratio of frame a + j is j / (b - a), one frame behind numbers.
    void segment(Frame a, Frame b, const VertexAnime& p, const VertexAnime& q, const InterpolationType& type)
    {
        // The type is checked before any values are compared, so here Hermite is refused even
        // between equal offsets.
        if (type == InterpolationType::Hermite || type == InterpolationType::Bezier) {
            unsupported(type);
        }
        // Needs b greater than a, which both calls in buildVertexTable ensure. With keys at frames
        // 0 and 4 the segment is 1 to 4 and the ratios are 0, 1/3, 2/3 and 1, so frame 1 still
        // shows the left key.
        const double step = 1.0 / static_cast<double>(b - a);
        walkSegment(a, b, size(), 0, step,
                    [&](std::size_t f, double r) { table_[f] = interpolate(p, q, ease(type, r)); });
    }

    void holdFrom(Frame from, const VertexAnime& value)
    {
        walkSegment(from, size() - 1, size(), 0, 0, [&](std::size_t f, double) { table_[f] = value; });
    }

private:
    [[nodiscard]] Frame size() const { return static_cast<Frame>(table_.size()); }
    std::vector<VertexAnime>& table_;
};

} // namespace

// column_ is chosen by looking at values_, so values_ must stay declared before it. Without a
// given table the column asked for is ignored, as the private table has just column 0.
FrameAttributes::FrameAttributes(const Anime& anime, std::shared_ptr<const PartAnime> partAnime,
                                 std::shared_ptr<FrameValueTable> values, std::size_t column)
    : values_(std::move(values)), column_(values_ ? column : 0), frameCount_(anime.frameCount()),
      partAnime_(std::move(partAnime))
{
    if (!values_) {
        values_ = std::make_shared<FrameValueTable>(frameCount_, 1);
    }
    // Done before the early return, so that without a part animation getNumberAt finds no constant
    // and no table and gives the caller's default.
    numberConstants_.fill(INVALID_NUMBER);
    if (!partAnime_) {
        return;
    }
    for (const AttributeKind* kind : AttributeKind::VALUES) {
        if (partAnime_->hasAttr(*kind)) {
            // The kind's id is its bit number, so ids must stay below 64.
            tracks_ |= std::uint64_t{1} << kind->id();
        }
    }
    for (const AttributeKind* kind : NUMBER_ATTRS) {
        const Attribute* track = partAnime_->attribute(*kind);
        if (!track) {
            continue;
        }
        // A track must have at least one key, as the first is read unchecked.
        const double first = numberOf(track->keys().front().value);
        const bool constant =
            std::all_of(track->keys().begin(), track->keys().end(),
                        [first](const Attribute::Key& key) { return numberOf(key.value) == first; });
        if (constant) {
            // A constant also holds before the first key, where a table would give getDefault: a
            // lone POSX key of 5 at frame 10 yields 5 at frame 0, but followed by a key of another
            // value it yields 0 there.
            numberConstants_[static_cast<std::size_t>(kind->id())] = first;
        } else {
            buildNumberTable(*kind, *track);
        }
    }
    if (const Attribute* vert = partAnime_->attribute(AttributeKind::VERT)) {
        // Keys of one frame hold one value, so such a track is constant.
        const std::int32_t firstTime = vert->keys().front().time;
        // Only the times are compared, so keys on different frames get a table even if their
        // offsets are equal.
        const bool constant =
            std::all_of(vert->keys().begin(), vert->keys().end(),
                        [firstTime](const Attribute::Key& key) { return key.time == firstTime; });
        if (constant) {
            vertexConstant_ = std::get<VertexAnime>(vert->keys().front().value);
        } else {
            buildVertexTable(*vert);
        }
    }
    buildSteps();
}

void FrameAttributes::buildNumberTable(const AttributeKind& kind, const Attribute& track)
{
    std::vector<double>& values = numberTables_[static_cast<std::size_t>(kind.id())];
    values.assign(static_cast<std::size_t>(frameCount_), 0);
    NumberTable table(values);
    const std::vector<Attribute::Key>& keys = track.keys();
    const double first = numberOf(keys.front().value);
    // A first key before frame 0 needs no lead-in, since the later segments and the hold are
    // clipped to the table.
    if (keys.front().time == 0) {
        table.set(0, first);
    } else if (keys.front().time > 0) {
        table.segment(0, keys.front().time, getDefault(kind, first), first, InterpolationType::None, nullptr);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Attribute::Key& left = keys[i - 1];
        const Attribute::Key& right = keys[i];
        // Widened to 64 bits so that the difference of two far-apart times cannot overflow. Keys
        // on neighbouring frames leave nothing to ease, so the right value is stored directly and
        // its interpolation type is never looked at; of two keys on one frame the later wins.
        if (Frame(right.time) - left.time > 1) {
            table.segment(Frame(left.time) + 1, right.time, numberOf(left.value), numberOf(right.value),
                          *left.ipType, left.curve ? &*left.curve : nullptr);
        } else {
            table.set(right.time, numberOf(right.value));
        }
    }
    table.holdFrom(Frame(keys.back().time) + 1, numberOf(keys.back().value));
}

void FrameAttributes::buildVertexTable(const Attribute& track)
{
    vertexTable_.assign(static_cast<std::size_t>(frameCount_), VertexAnime::EMPTY);
    VertexTable table(vertexTable_);
    const std::vector<Attribute::Key>& keys = track.keys();
    // std::get throws std::bad_variant_access if a key holds another type, whereas number tracks
    // turn such a key into NaN.
    const auto& first = std::get<VertexAnime>(keys.front().value);
    if (keys.front().time == 0) {
        table.set(0, first);
    } else if (keys.front().time > 0) {
        // With easing None the frames before the key stay EMPTY: for a first key at frame 5 the
        // ratios are 0 to 0.8 on frames 0 to 4 and 1 on frame 5.
        table.segment(0, keys.front().time, VertexAnime::EMPTY, first, InterpolationType::None);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Attribute::Key& left = keys[i - 1];
        const Attribute::Key& right = keys[i];
        const auto& rightValue = std::get<VertexAnime>(right.value);
        if (Frame(right.time) - left.time > 1) {
            table.segment(Frame(left.time) + 1, right.time, std::get<VertexAnime>(left.value), rightValue,
                          *left.ipType);
        } else {
            table.set(right.time, rightValue);
        }
    }
    table.holdFrom(Frame(keys.back().time) + 1, std::get<VertexAnime>(keys.back().value));
}

double FrameAttributes::getNumberAt(const AttributeKind& kind, int t, double defaultVal) const
{
    const auto slot = static_cast<std::size_t>(kind.id());
    if (numberConstants_[slot] != INVALID_NUMBER) {
        return numberConstants_[slot];
    }
    const std::vector<double>& table = numberTables_[slot];
    // Besides a kind without a track, this covers an animation of no frames, for which the clamp
    // below would have an upper bound of -1.
    if (table.empty()) {
        return defaultVal;
    }
    return table[static_cast<std::size_t>(std::clamp(t, 0, static_cast<int>(table.size()) - 1))];
}

const VertexAnime& FrameAttributes::getVertexAnimeAt(int t) const
{
    if (vertexConstant_) {
        return *vertexConstant_;
    }
    if (vertexTable_.empty()) {
        return VertexAnime::EMPTY;
    }
    return vertexTable_[static_cast<std::size_t>(
        std::clamp(t, 0, static_cast<int>(vertexTable_.size()) - 1))];
}

int FrameAttributes::getAttrInt(const AttributeKind& kind, int t, int defaultVal) const
{
    return partAnime_ ? partAnime_->getAttrInt(kind, t, defaultVal) : defaultVal;
}

bool FrameAttributes::getAttrBoolean(const AttributeKind& kind, int t, bool defaultVal) const
{
    return partAnime_ ? partAnime_->getAttrBoolean(kind, t, defaultVal) : defaultVal;
}

const CellRef* FrameAttributes::getCellRef(int t) const
{
    return partAnime_ ? partAnime_->getCellRef(t) : nullptr;
}

const Attribute* FrameAttributes::attribute(const AttributeKind& kind) const
{
    return partAnime_ ? partAnime_->attribute(kind) : nullptr;
}

engine::Matrix FrameAttributes::transformAt(int t, float scale) const
{
    // The angle, in degrees, and POSY are both negated on the way into the matrix. With ROTZ 90,
    // SCLX 2 and SCLY 3, c is 0 and s is -1, so the first four entries are 0, -3, 2 and 0.
    const double theta = -getNumberAt(AttributeKind::ROTZ, t, 0) * std::numbers::pi / 180.0;
    const double sx = getNumberAt(AttributeKind::SCLX, t, 1) * scale;
    const double sy = getNumberAt(AttributeKind::SCLY, t, 1) * scale;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {static_cast<float>(sx * c),
            static_cast<float>(sy * s),
            static_cast<float>(-sx * s),
            static_cast<float>(sy * c),
            static_cast<float>(getNumberAt(AttributeKind::POSX, t, 0)),
            static_cast<float>(-getNumberAt(AttributeKind::POSY, t, 0))};
}

FrameSteps FrameAttributes::stepsAt(int t) const
{
    FrameSteps steps;
    steps.cell = getCellRef(t);
    if (const Attribute* vcol = attribute(AttributeKind::VCOL)) {
        steps.colorBlend = vcol->findLeft<ColorBlend>(t);
    }
    // Without a part animation the fallbacks apply: no cell, priority 0 and hidden.
    steps.priority = getAttrInt(AttributeKind::PRIO, t, 0);
    steps.hidden = getAttrBoolean(AttributeKind::HIDE, t, true);
    return steps;
}

// The stepped values change only on the frames of their keys: one run starts at 0 and one at
// each such frame inside the animation that changes them.
void FrameAttributes::buildSteps()
{
    if (frameCount_ <= 0) {
        return;
    }
    std::vector<std::int32_t> starts{0};
    for (const AttributeKind* kind :
         {&AttributeKind::PRIO, &AttributeKind::HIDE, &AttributeKind::CELL, &AttributeKind::VCOL}) {
        if (const Attribute* track = attribute(*kind)) {
            for (const std::int32_t time : track->times()) {
                // Keys at or before frame 0 are covered by the run at 0, and keys from frameCount_
                // on would start a run no kept frame can reach.
                if (time > 0 && time < frameCount_) {
                    starts.push_back(time);
                }
            }
        }
    }
    // Sorted first because std::unique drops only adjacent duplicates, and several tracks may have
    // keys on the same frame.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (const std::int32_t start : starts) {
        FrameSteps steps = stepsAt(start);
        // A key that repeats the current values opens no new run, so neighbouring entries of
        // steps_ always differ.
        if (steps_.empty() || !(steps == steps_.back())) {
            stepStarts_.push_back(start);
            steps_.push_back(steps);
        }
    }
}

const FrameMotion& FrameAttributes::workOutMotion(int t) const
{
    FrameMotion m;
    m.transform = transformAt(t);
    m.alpha = static_cast<float>(getNumberAt(AttributeKind::ALPH, t, 1));
    // Nothing is kept without a part animation or after dispose; such frames take the same path as
    // frames the table has no slot for.
    FrameMotion* kept = values_ && partAnime_ ? values_->slot(t, column_) : nullptr;
    if (kept == nullptr) {
        // The marker must not be a valid index into steps_, as steps() then falls back to
        // outsideSteps_. Both outside members are overwritten by the next such frame, so a
        // returned reference is short-lived.
        m.step = FrameMotion::OUTSIDE;
        outsideSteps_ = stepsAt(t);
        outsideMotion_ = m;
        return outsideMotion_;
    }
    const auto after = std::upper_bound(stepStarts_.begin(), stepStarts_.end(), t);
    // The last run starting at or before t. With starts 0, 10 and 25, frame 12 finds 25 at index 2
    // and gets run 1; since the first start is 0, the subtraction cannot go below 0 for a frame of
    // the animation.
    m.step = static_cast<std::uint32_t>(after - stepStarts_.begin() - 1);
    *kept = m;
    return *kept;
}

const FrameValues& FrameAttributes::valuesAt(int t) const
{
    // Must come before steps(), because for an outside frame this call is what fills
    // outsideSteps_.
    const FrameMotion& motion = motionAt(t);
    const FrameSteps& stepped = steps(motion);
    lastValues_ = {motion.transform,   motion.alpha,     stepped.cell,
                   stepped.colorBlend, stepped.priority, stepped.hidden};
    return lastValues_;
}

double FrameAttributes::bezier(double start, double end, double time, const Curve& c)
{
    // With equal ends and flat value handles the curve is a constant, so the search can be skipped
    // and the value is exact.
    if (start == end && c.startValue == 0 && c.endValue == 0) {
        return start;
    }
    const double k0 = c.startKeyTime;
    const double k1 = c.endKeyTime;
    const double target = (k1 - k0) * time + k0;
    // Searches for the u whose x is the wanted frame, which relies on x growing with u. For frames
    // 0 to 8, time 0.25 and zero handles the target is 2: u 0.5 gives x 4, so u drops to 0.25,
    // where x is 1.25, and rises to 0.375. The last step is 1/512, so u stays within 1/512 to
    // 511/512 and the ends are approached, not hit exactly.
    double u = 0.5;
    double h = 0.5;
    for (int round = 0; round < 8; ++round) {
        const double v = 1 - u;
        const double x = v * v * v * k0 + 3 * v * v * u * (c.startTime + k0) +
                         3 * v * u * u * (c.endTime + k1) + u * u * u * k1;
        h /= 2;
        u += x > target ? -h : h;
    }
    const double v = 1 - u;
    return v * v * v * start + 3 * v * v * u * (c.startValue + start) + 3 * v * u * u * (c.endValue + end) +
           u * u * u * end;
}

double FrameAttributes::getDefault(const AttributeKind& kind, double firstValue)
{
    // Using the first key's value makes the lead-in of an ALPH table flat, where other kinds jump
    // from 0 at the key.
    return kind == AttributeKind::ALPH ? firstValue : 0;
}

// Afterwards number queries give the caller's default and vertex queries EMPTY, while frameCount_
// and column_ keep their values. Only this object's hold on the value table is dropped, so other
// owners can go on using it.
void FrameAttributes::dispose()
{
    partAnime_.reset();
    for (auto& table : numberTables_) {
        table = {};
    }
    // Refilled with the marker and not with 0, which getNumberAt would return as a real constant.
    numberConstants_.fill(INVALID_NUMBER);
    vertexTable_ = {};
    vertexConstant_.reset();
    stepStarts_ = {};
    steps_ = {};
    values_.reset();
    tracks_ = 0;
}

} // namespace vesk::sspjplayer
