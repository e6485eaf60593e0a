#pragma once
// GLSL ES 1.00 sources of the renderer's programs.

namespace vesk::engine::gl::shaders {

inline constexpr const char* VERTEX = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform vec4 uProjection;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uProjection.xy + uProjection.zw, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

#define VESK_FRAGMENT_HEADER                                                                                 \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"   \
    "varying vec2 vTexCoord;\nvarying vec4 vColor;\nuniform sampler2D uTexture;\nuniform float uStraight;\n" \
    "vec4 texel(vec2 at) {\n    vec4 t = texture2D(uTexture, at);\n    t.rgb *= mix(1.0, t.a, uStraight);\n" \
    "    return t;\n}\n"

inline constexpr const char* BASIC = VESK_FRAGMENT_HEADER R"(
void main() {
    gl_FragColor = texel(vTexCoord) * vColor;
}
)";

// BASIC for a batch whose vertex colours are all opaque white.
inline constexpr const char* BASIC_WHITE = VESK_FRAGMENT_HEADER R"(
void main() {
    gl_FragColor = texel(vTexCoord);
}
)";

// Textures uploaded with straight alpha (uStraight 1) are premultiplied as they are sampled;
// the colour matrix works on straight colours in between.
inline constexpr const char* COLOR_MATRIX = VESK_FRAGMENT_HEADER R"(
uniform mat4 uMatrix;
uniform vec4 uOffset;
void main() {
    vec4 c = texel(vTexCoord) * vColor;
    c.rgb /= max(c.a, 0.00001);
    c = clamp(uMatrix * c + uOffset, 0.0, 1.0);
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
)";

// One direction of a separable Gaussian blur: nine taps uStep apart.
inline constexpr const char* BLUR = VESK_FRAGMENT_HEADER R"(
uniform vec2 uStep;
uniform float uWeights[5];
void main() {
    vec4 sum = texture2D(uTexture, vTexCoord) * uWeights[0];
    for (int i = 1; i < 5; ++i) {
        vec2 offset = uStep * float(i);
        sum += (texture2D(uTexture, vTexCoord + offset) + texture2D(uTexture, vTexCoord - offset)) * uWeights[i];
    }
    gl_FragColor = sum;
}
)";

// The blurred alpha raised by the strength, in the glow colour.
inline constexpr const char* GLOW = VESK_FRAGMENT_HEADER R"(
uniform vec4 uGlowColor;
uniform float uStrength;
void main() {
    float a = clamp(texture2D(uTexture, vTexCoord).a * uStrength, 0.0, 1.0) * uGlowColor.a * vColor.a;
    gl_FragColor = vec4(uGlowColor.rgb * a, a);
}
)";

#undef VESK_FRAGMENT_HEADER

} // namespace vesk::engine::gl::shaders
