#pragma once
// An entry of the common selection list: a title and, for a new entry, a mark.

#include <string>

namespace vesk::model {

class ICommonSelectListItem {
public:
    virtual ~ICommonSelectListItem() = default;

    [[nodiscard]] virtual bool isNew() const = 0;
    [[nodiscard]] virtual const std::string& title() const = 0;
};

} // namespace vesk::model
