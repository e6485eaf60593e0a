// The per-class tables of the registry, generated from the catalogue.

#include "vesk/data/detail/ClassTable.hpp"

#include "vesk/data/detail/Fields.hpp"

#include <algorithm>

namespace vesk::data::detail {
namespace {

// Numbers makeInfo flags as neverSent; each ends in 0 and is a request by kindOf.
constexpr int NEVER_SENT[] = {10300, 10400, 80600, 110400, 150700, 190000, 190010};

// Derives the kind from the number alone: 10300 is a request, 10301 a reply, 1000001 a record. The
// error range 990000 to 999999 is tested before the last digit, so 990010 is an error reply
// although it ends in 0.
ClassKind kindOf(int cmd)
{
    if (cmd > 1000000) {
        return ClassKind::Record;
    }
    if (cmd / 10000 == 99) {
        return ClassKind::ErrorReply;
    }
    return cmd % 10 == 0 ? ClassKind::Request : ClassKind::Reply;
}

// Builds the entry of one class from its constants and member table. The span is stored without
// copying, so the table must outlive the entry; the static arrays below do.
template <class T>
ClassInfo makeInfo(std::span<const MemberInfo> members)
{
    ClassInfo info;
    info.cmd = T::CMD;
    info.name = T::NAME;
    info.alias = T::ALIAS;
    info.kind = kindOf(T::CMD);
    info.neverSent = std::find(std::begin(NEVER_SENT), std::end(NEVER_SENT), T::CMD) != std::end(NEVER_SENT);
    info.members = members;
    for (const auto& member : members) {
        info.memberNames.push_back(member.name);
    }
    // Captures nothing, so it converts to the plain function pointer that lets the decoder create
    // a class it knows only by its entry.
    info.create = []() -> std::shared_ptr<Message> { return std::make_shared<T>(); };
    return info;
}

} // namespace

// The first entry of each table is a placeholder so that a class without members has a table.
#define VESK_CLASS(N, number)                                                                                \
    template <>                                                                                              \
    const ClassInfo& classInfo<N>()                                                                          \
    {                                                                                                        \
        using S = N;                                                                                         \
        static const MemberInfo members[] = { {{}, nullptr, nullptr},
// Uses the alias S set by VESK_CLASS, and takes the wire name from the member's spelling, so
// renaming a member changes the protocol.
#define VESK_MEMBER(type, member)                                                                            \
    {#member, &readMember<S, type, &S::member>, &writeMember<S, type, &S::member>},
// Closes the table and skips its placeholder. The static entry keeps one address per class, which
// the codec compares as the class's identity.
#define VESK_END()                                                                                           \
    }                                                                                                        \
    ;                                                                                                        \
    static const ClassInfo info = makeInfo<S>(std::span(members).subspan(1));                                \
    return info;                                                                                             \
    }
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END

std::span<const ClassInfo* const> allClassInfos()
{
// The second pass over the catalogue reduces each class to the address of its entry, in catalogue
// order.
#define VESK_CLASS(N, number) &classInfo<N>(),
#define VESK_MEMBER(type, member)
#define VESK_END()
    static const ClassInfo* const all[] = {
#include "vesk/data/Catalogue.inc"
    };
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END
    return all;
}

} // namespace vesk::data::detail
