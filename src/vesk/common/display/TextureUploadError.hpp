#pragma once
// A failed texture upload: "Texture upload error #<id>", with the GPU's error id.

#include "engine/app/Error.hpp"

#include <string>

namespace vesk::common {

class TextureUploadError : public engine::Error {
public:
    explicit TextureUploadError(int id)
        : engine::Error("Texture upload error #" + std::to_string(id)), id_(id)
    {
    }
    [[nodiscard]] int errorId() const { return id_; }

private:
    int id_;
};

} // namespace vesk::common
