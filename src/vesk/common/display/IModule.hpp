#pragma once
// The root object as start-up sees it, and screens that want to hear of the application going to
// the background and coming back.

namespace vesk::common {

class IModule {
public:
    virtual ~IModule() = default;
    // The application was sent to the background.
    virtual void pause() = 0;
    // The application came back to the foreground.
    virtual void resume() = 0;
};

} // namespace vesk::common
