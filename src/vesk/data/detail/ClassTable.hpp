#pragma once
// The generated class tables: classInfo<T>() for every protocol class, and all of them.

#include "vesk/data/Messages.hpp"
#include "vesk/data/detail/Codec.hpp"

#include <span>

namespace vesk::data::detail {

#define VESK_CLASS(N, number)                                                                                \
    template <>                                                                                              \
    const ClassInfo& classInfo<N>();
#define VESK_MEMBER(type, member)
#define VESK_END()
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END

[[nodiscard]] std::span<const ClassInfo* const> allClassInfos();

} // namespace vesk::data::detail
