// The six characters' display and romanised names. They are sample content invented for this
// client; a content release replaces them.

#include "vesk/Constants.hpp"

namespace vesk {

constinit const CharNameTable Constants::CHAR_ID_TO_NAME{
    {"霧島 慧", "真柴 蓮司", "瓜生 悠", "朝比奈 歩", "尾崎 陽向", "芽吹 理人"}};

constinit const CharNameTable Constants::CHAR_ID_TO_ROMAN{
    {"Kei Kirishima", "Renji Mashiba", "Yu Uryu", "Ayumu Asahina", "Hinata Ozaki", "Rihito Mebuki"}};

} // namespace vesk
