/*
 * Compares AMF3 values by content and looks into them. Value's operator== checks the variant index
 * first and the payloads second; for arrays, object vectors and objects it passes through the
 * container operators here, which compare their elements with Value's operator== again, so the
 * comparison recurses down the tree. The accessors answer a kind mismatch with nullptr or NaN
 * instead of throwing.
 */
#include "engine/amf/Value.hpp"

#include <cmath>

namespace vesk::engine::amf {
namespace {

template <class T>
bool sameShared(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b)
{
    // Equal pointers, two nulls included, settle the result without walking the subtree.
    if (a == b) {
        return true;
    }
    return a && b && *a == *b;
}

bool sameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool Array::operator==(const Array& other) const
{
    return associative == other.associative && dense == other.dense;
}

bool ObjectVector::operator==(const ObjectVector& other) const
{
    return fixed == other.fixed && typeName == other.typeName && items == other.items;
}

bool Object::operator==(const Object& other) const
{
    // Traits match by content too, so two objects holding separate but equal Traits can still be
    // equal.
    const bool sameTraits = traits == other.traits || (traits && other.traits && *traits == *other.traits);
    return sameTraits && sealed == other.sealed && dynamic == other.dynamic;
}

const Value* Object::find(std::string_view name) const
{
    if (traits) {
        // One index serves both lists, so the loop ends with the shorter one. A sealed member is
        // found before a dynamic one of the same name.
        for (std::size_t i = 0; i < traits->sealedNames.size() && i < sealed.size(); ++i) {
            if (traits->sealedNames[i] == name) {
                return &sealed[i];
            }
        }
    }
    for (const auto& [key, value] : dynamic) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

double Value::number() const
{
    if (const auto* i = get<std::int32_t>()) {
        return *i;
    }
    if (const auto* d = get<double>()) {
        return *d;
    }
    return std::nan("");
}

const Object* Value::object() const
{
    const auto* p = get<std::shared_ptr<const Object>>();
    return p ? p->get() : nullptr;
}

const Array* Value::array() const
{
    const auto* p = get<std::shared_ptr<const Array>>();
    return p ? p->get() : nullptr;
}

bool Value::operator==(const Value& other) const
{
    // Kinds must match exactly: the integer 1 and the double 1.0 are unequal. The std::get below
    // relies on this check and cannot throw after it.
    if (storage_.index() != other.storage_.index()) {
        return false;
    }
    return std::visit(
        [&](const auto& mine) {
            using T = std::decay_t<decltype(mine)>;
            const auto& theirs = std::get<T>(other.storage_);
            if constexpr (std::is_same_v<T, double>) {
                return sameDouble(mine, theirs);
            } else if constexpr (std::is_same_v<T, Date>) {
                return sameDouble(mine.ms, theirs.ms);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Vector<double>>>) {
                if (mine == theirs) {
                    return true;
                }
                // Elements are compared by hand because the defaulted operator== of Vector would
                // make a NaN element unequal to itself.
                if (!mine || !theirs || mine->fixed != theirs->fixed ||
                    mine->items.size() != theirs->items.size()) {
                    return false;
                }
                for (std::size_t i = 0; i < mine->items.size(); ++i) {
                    if (!sameDouble(mine->items[i], theirs->items[i])) {
                        return false;
                    }
                }
                return true;
            } else if constexpr (requires { mine.get(); }) {
                return sameShared(mine, theirs);
            } else {
                return mine == theirs;
            }
        },
        storage_);
}

} // namespace vesk::engine::amf
