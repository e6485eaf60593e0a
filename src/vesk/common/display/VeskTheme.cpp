/*
 * Sets the theme's colours and fonts and draws the scroll bar thumb as pixels instead of loading a
 * picture. The pixels become a texture when there is a renderer, and the list styles then carry
 * that texture into the lists they are applied to. The constructor therefore has to make the
 * texture before it sets the styles. A missing texture passes through the same path and ends as a
 * null thumb.
 */
#include "vesk/common/display/VeskTheme.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/ThreeSliceImage.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::common {

namespace {

// Opacity of a pixel of the thumb: a bar with half-round ends, edges smoothed over one pixel.
double thumbCoverage(int x, int y)
{
    // With a width of 8 the radius is 4, and the 0.5 offsets measure from pixel centres. Only rows
    // 0 to 3 and 20 to 23 reach the distance test; the rows between are fully opaque.
    const double radius = VeskTheme::THUMB_WIDTH / 2.0;
    const double cx = x + 0.5;
    double cy = y + 0.5;
    if (cy < radius) {
        // top cap
    } else if (cy > VeskTheme::THUMB_HEIGHT - radius) {
        // Moves the bottom cap up by 16 rows so that one circle serves both ends: row 23 has its
        // centre at 23.5, which becomes 7.5, as far from the circle's centre as row 0.
        cy = cy - (VeskTheme::THUMB_HEIGHT - 2 * radius);
    } else {
        return 1;
    }
    const double distance = std::hypot(cx - radius, cy - radius);
    // Pixel (1, 0) lies about 4.30 from the centre, so its coverage is about 0.20 and its alpha
    // byte 51. Pixel (0, 0) lies about 4.95 away, goes below zero and is clamped to 0.
    return std::clamp(radius - distance + 0.5, 0.0, 1.0);
}

} // namespace

VeskTheme::VeskTheme(engine::Renderer* renderer)
{
    backgroundColor = BACKGROUND_COLOR;
    selectedColor = FOREGROUND_COLOR;
    textFormat.font = NotoSans;
    disabledTextFormat.font = NotoSans;
    headingFormat.font = NotoSans;
    calloutEdgeGap = smallGutterSize;
    modalOverlayFactory = [] {
        auto shade = std::make_shared<engine::Quad>(100, 100, MODAL_OVERLAY_COLOR);
        shade->setAlpha(MODAL_OVERLAY_ALPHA);
        return shade;
    };
    if (renderer != nullptr) {
        makeThumbTexture(*renderer);
    }
    // Has to come after makeThumbTexture, because the styles copy the texture pointer as it is at
    // this moment.
    setListStyles();
}

VeskTheme::~VeskTheme() = default;

std::shared_ptr<VeskTheme> VeskTheme::install(engine::Renderer* renderer)
{
    auto theme = std::make_shared<VeskTheme>(renderer);
    engine::Theme::install(theme);
    return theme;
}

std::vector<std::uint8_t> VeskTheme::redThumbPixels()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(THUMB_WIDTH * THUMB_HEIGHT * 4));
    for (int y = 0; y < THUMB_HEIGHT; ++y) {
        for (int x = 0; x < THUMB_WIDTH; ++x) {
            const auto i = static_cast<std::size_t>((y * THUMB_WIDTH + x) * 4);
            pixels[i] = 0x30;     // blue
            pixels[i + 1] = 0x10; // green
            pixels[i + 2] = 0xE0; // red
            // Only alpha varies. The colour bytes stay the same even in clear pixels, as straight
            // alpha requires here.
            pixels[i + 3] = static_cast<std::uint8_t>(std::lround(255 * thumbCoverage(x, y)));
        }
    }
    return pixels;
}

void VeskTheme::makeThumbTexture(engine::Renderer& renderer)
{
    thumbTexture_ = engine::Texture::fromBgra(renderer, redThumbPixels(), THUMB_WIDTH, THUMB_HEIGHT);
    // After a lost context the picture is drawn again into the same texture.
    thumbTexture_->setRestoreCallback(
        [root = std::weak_ptr<engine::ConcreteTexture>(thumbTexture_->rootPtr())] {
            if (const auto target = root.lock()) {
                target->uploadBgra(redThumbPixels());
            }
        });
}

std::shared_ptr<engine::DisplayObject> VeskTheme::makeScrollBarThumb(bool vertical) const
{
    return makeThumb(thumbTexture_, vertical);
}

std::shared_ptr<engine::DisplayObject> VeskTheme::makeThumb(const std::shared_ptr<engine::Texture>& texture,
                                                            bool vertical)
{
    if (!vertical || !texture) {
        return nullptr;
    }
    // The slices are 5, 14 and the remaining 5 rows. The middle, rows 5 to 18, is a plain
    // full-width bar, so stretching it leaves the round ends in shape.
    auto thumb = std::make_shared<engine::ThreeSliceImage>(texture, THUMB_TOP_CAP, THUMB_MIDDLE,
                                                           engine::ThreeSliceImage::Direction::Vertical);
    thumb->setName(RED_VERTICAL_SIMPLE_SCROLL_BAR_THUMB);
    return thumb;
}

void VeskTheme::setListStyles()
{
    // The styles hold what they need, so a list made after the theme was replaced still works.
    const auto listStyle = [size = gridSize, texture = thumbTexture_](engine::List& list) {
        list.setBackgroundSkin(std::make_shared<engine::Quad>(size, size, BACKGROUND_COLOR));
        list.setScrollBarThumbFactory([texture](bool vertical) { return makeThumb(texture, vertical); });
    };
    setStyle<engine::List>("", listStyle);
    // The banner style runs the common list style itself and then turns the bar off, so a change
    // to the common style reaches banner lists too.
    setStyle<engine::List>(BANNER_LIST_NAME, [listStyle](engine::List& list) {
        listStyle(list);
        list.setScrollBarDisplayMode(engine::Scroller::ScrollBarDisplayMode::None);
    });
}

} // namespace vesk::common
