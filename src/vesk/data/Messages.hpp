/*
 * Expands one class list three times, with VESK_CLASS, VESK_MEMBER and VESK_END redefined before
 * each pass and undefined after it. The first pass declares the names, the second defines the
 * message classes, and the third supplies the visitMembers bodies. Since each pass reads the same
 * list, the members and their visiting order can't drift apart.
 */
#pragma once
// Every protocol class, generated from the catalogue: CMD, NAME, ALIAS and the members in emit
// order. visitMembers(self, visitor) calls visitor(name, member) for each member in that order.

#include "vesk/data/Message.hpp"
#include "vesk/data/Types.hpp"

#include <string_view>

namespace vesk::data {

// Lets a member name a class defined later in the list, since a shared_ptr member such as Rec<T>
// needs only a declaration of T.
#define VESK_CLASS(N, number) class N;
#define VESK_MEMBER(type, member)
#define VESK_END()
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END

#define VESK_CLASS(N, number)                                                                                \
    class N final : public Message {                                                                         \
    public:                                                                                                  \
        static constexpr int CMD = number;                                                                   \
        static constexpr std::string_view NAME = #N;                                                         \
        static constexpr std::string_view ALIAS = "vesk.data." #N;                                           \
        [[nodiscard]] int cmd() const override { return CMD; }                                               \
        [[nodiscard]] std::string_view className() const override { return NAME; }                           \
        template <class S, class V>                                                                          \
        static void visitMembers(S& self, V&& visitor);
// The initializer matters for Number, which starts as NaN rather than 0; an integer or boolean
// starts as 0 or false.
#define VESK_MEMBER(type, member) type member = unsetValue<type>();
#define VESK_END()                                                                                           \
    }                                                                                                        \
    ;
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END

// visitMembers is a template over S, so one body serves both const and mutable objects. The
// maybe_unused marks cover a class without members, whose body uses neither parameter.
#define VESK_CLASS(N, number)                                                                                \
    template <class S, class V>                                                                              \
    void N::visitMembers([[maybe_unused]] S& self, [[maybe_unused]] V&& visitor)                             \
    {
#define VESK_MEMBER(type, member) visitor(std::string_view(#member), self.member);
#define VESK_END() }
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END

} // namespace vesk::data
