#pragma once
// A banner of the side-view scene that plays its clip's "total" once, then leaves, is disposed
// and calls the completion. The clip is built at construction or on the first play.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <string>

namespace vesk::chainbattle {

class Banner : public BattleWidget {
public:
    Banner(Bundle bundle, std::string linkage);

    void play(Completion cb = {});

protected:
    void build();

private:
    std::string linkage_;
};

} // namespace vesk::chainbattle
