#pragma once
// Raised for textures that cannot be made: bad sizes, short pixel data, atlas XML that does not parse.

#include "engine/app/Error.hpp"

namespace vesk::engine {

class TextureError : public Error {
public:
    using Error::Error;
};

} // namespace vesk::engine
