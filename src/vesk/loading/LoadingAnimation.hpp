#pragma once
// A private copy of the loading overlay for loading dialogs: the backdrop shows at once, the clip
// only from the first start() on, and stays visible, playing or stopped, afterwards.

#include "vesk/loading/LoadingLayer.hpp"

namespace vesk::loading {

class LoadingAnimation : public LoadingLayer {
public:
    explicit LoadingAnimation(const Bundle& bundle);

    // Shows the clip and plays it.
    void start();
    // Stops the clip on its current frame.
    void stop();
    [[nodiscard]] bool clipVisible() const;
};

} // namespace vesk::loading
