#pragma once
// A distinct, never-dereferenced shared pointer of a type the test does not construct, so that
// in-memory stores can hand out and compare asset identities.

#include <cstddef>
#include <memory>

namespace vesk::testing {

template <typename T>
std::shared_ptr<T> makeOpaqueToken()
{
    auto holder = std::make_shared<std::max_align_t>();
    return std::shared_ptr<T>(holder, reinterpret_cast<T*>(holder.get()));
}

} // namespace vesk::testing
