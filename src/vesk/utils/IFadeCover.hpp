#pragma once
// The black rectangle of a fade through black, as the display list gives it: laid over the
// stage's current content bounds, on top of everything.

namespace vesk::utils {

class IFadeCover {
public:
    virtual ~IFadeCover() = default;
    [[nodiscard]] virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void removeFromStage() = 0;
};

} // namespace vesk::utils
