/*
 * Defines the closed set of track kinds as compile-time constants, each pairing an id with its
 * tag. Parsing turns a tag into one of these constants, and the kind then decides how
 * Attribute.cpp reads the values of the track's keys. The ids, the count and the order of VALUES
 * depend on each other and have to be changed together.
 */
#pragma once
// The 33 kinds of attribute track a part animation may carry; the id indexes a part animation's
// slots. Text forms are the upper-case tags in any case.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class AttributeKind final : public EnumValue<AttributeKind> {
public:
    // To add a kind, raise this count, give the kind the next free id and append it to VALUES. A
    // count that is too low makes the VALUES initializer fail to compile; one that is too high
    // leaves null pointers at its end.
    static constexpr int NUM_OF_KINDS = 33;

    // The constants are only declared here, because the class is still incomplete inside its own
    // body; their definitions follow below it. CELL keys hold a CellRef, from which
    // Anime::getRequiredCellMapIds collects the map ids.
    static const AttributeKind CELL;
    static const AttributeKind POSX;
    static const AttributeKind POSY;
    static const AttributeKind POSZ;
    static const AttributeKind ROTX;
    static const AttributeKind ROTY;
    static const AttributeKind ROTZ;
    static const AttributeKind SCLX;
    static const AttributeKind SCLY;
    static const AttributeKind SCLZ;
    static const AttributeKind ALPH;
    // A number like most kinds, but read by a parser of its own, and it may be NaN. NaN never
    // equals itself, so such keys are not folded away.
    static const AttributeKind PRIO;
    // FLPH, FLPV, IFLH and IFLV have no case in parseValue and hold numbers, so findLeft<bool>
    // gives null for them, unlike for HIDE.
    static const AttributeKind FLPH;
    static const AttributeKind FLPV;
    // The one kind whose keys hold a Boolean.
    static const AttributeKind HIDE;
    // VCOL keys hold a ColorBlend record and VERT keys a VertexAnime record, so neither can be
    // read as a number.
    static const AttributeKind VCOL;
    static const AttributeKind VERT;
    static const AttributeKind PVTX;
    static const AttributeKind PVTY;
    static const AttributeKind ANCX;
    static const AttributeKind ANCY;
    static const AttributeKind SIZX;
    static const AttributeKind SIZY;
    static const AttributeKind IFLH;
    static const AttributeKind IFLV;
    static const AttributeKind UVTX;
    static const AttributeKind UVTY;
    static const AttributeKind UVRZ;
    static const AttributeKind UVSX;
    static const AttributeKind UVSY;
    static const AttributeKind BNDR;
    static const AttributeKind USER;
    // Keys hold an Instance record.
    static const AttributeKind IPRM;

    // Every kind, indexed by id.
    static const std::array<const AttributeKind*, NUM_OF_KINDS> VALUES;
    // The kinds the player evaluates; the others are parsed as numbers and kept.
    static const std::array<const AttributeKind*, 16> SUPPORTED_ATTRS;

    // Throws ArgumentError "Unknown tag: " + tag.
    [[nodiscard]] static const AttributeKind& parse(std::string_view tag);

private:
    using EnumValue::EnumValue;
};

// inline lets several source files include these definitions without a clash at link time. The
// number is the constant's position in VALUES, and the text is the name that Attribute's error for
// keys out of order prints.
inline constexpr AttributeKind AttributeKind::CELL{0, "CELL"};
inline constexpr AttributeKind AttributeKind::POSX{1, "POSX"};
inline constexpr AttributeKind AttributeKind::POSY{2, "POSY"};
inline constexpr AttributeKind AttributeKind::POSZ{3, "POSZ"};
inline constexpr AttributeKind AttributeKind::ROTX{4, "ROTX"};
inline constexpr AttributeKind AttributeKind::ROTY{5, "ROTY"};
inline constexpr AttributeKind AttributeKind::ROTZ{6, "ROTZ"};
inline constexpr AttributeKind AttributeKind::SCLX{7, "SCLX"};
inline constexpr AttributeKind AttributeKind::SCLY{8, "SCLY"};
inline constexpr AttributeKind AttributeKind::SCLZ{9, "SCLZ"};
inline constexpr AttributeKind AttributeKind::ALPH{10, "ALPH"};
inline constexpr AttributeKind AttributeKind::PRIO{11, "PRIO"};
inline constexpr AttributeKind AttributeKind::FLPH{12, "FLPH"};
inline constexpr AttributeKind AttributeKind::FLPV{13, "FLPV"};
inline constexpr AttributeKind AttributeKind::HIDE{14, "HIDE"};
inline constexpr AttributeKind AttributeKind::VCOL{15, "VCOL"};
inline constexpr AttributeKind AttributeKind::VERT{16, "VERT"};
inline constexpr AttributeKind AttributeKind::PVTX{17, "PVTX"};
inline constexpr AttributeKind AttributeKind::PVTY{18, "PVTY"};
inline constexpr AttributeKind AttributeKind::ANCX{19, "ANCX"};
inline constexpr AttributeKind AttributeKind::ANCY{20, "ANCY"};
inline constexpr AttributeKind AttributeKind::SIZX{21, "SIZX"};
inline constexpr AttributeKind AttributeKind::SIZY{22, "SIZY"};
inline constexpr AttributeKind AttributeKind::IFLH{23, "IFLH"};
inline constexpr AttributeKind AttributeKind::IFLV{24, "IFLV"};
inline constexpr AttributeKind AttributeKind::UVTX{25, "UVTX"};
inline constexpr AttributeKind AttributeKind::UVTY{26, "UVTY"};
inline constexpr AttributeKind AttributeKind::UVRZ{27, "UVRZ"};
inline constexpr AttributeKind AttributeKind::UVSX{28, "UVSX"};
inline constexpr AttributeKind AttributeKind::UVSY{29, "UVSY"};
inline constexpr AttributeKind AttributeKind::BNDR{30, "BNDR"};
inline constexpr AttributeKind AttributeKind::USER{31, "USER"};
// The highest id has to stay NUM_OF_KINDS - 1, here 32.
inline constexpr AttributeKind AttributeKind::IPRM{32, "IPRM"};

// The order must follow the ids, since the position is the id: each row holds 11 entries, so the
// second begins with PRIO, id 11, and the third with SIZY, id 22.
inline constexpr std::array<const AttributeKind*, AttributeKind::NUM_OF_KINDS> AttributeKind::VALUES{
    &CELL, &POSX, &POSY, &POSZ, &ROTX, &ROTY, &ROTZ, &SCLX, &SCLY, &SCLZ, &ALPH,
    &PRIO, &FLPH, &FLPV, &HIDE, &VCOL, &VERT, &PVTX, &PVTY, &ANCX, &ANCY, &SIZX,
    &SIZY, &IFLH, &IFLV, &UVTX, &UVTY, &UVRZ, &UVSX, &UVSY, &BNDR, &USER, &IPRM};
// Not in id order: SCLX has id 7 but stands at position 1, so a position here must not be used as
// an id. Each kind that parseValue treats specially is in this list; the 17 kinds left out are all
// plain numbers.
inline constexpr std::array<const AttributeKind*, 16> AttributeKind::SUPPORTED_ATTRS{
    &CELL, &SCLX, &SCLY, &POSX, &POSY, &ROTZ, &HIDE, &ALPH,
    &PRIO, &PVTX, &PVTY, &UVTX, &UVTY, &VERT, &VCOL, &IPRM};

} // namespace vesk::sspjplayer
