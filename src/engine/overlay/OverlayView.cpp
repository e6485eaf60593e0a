/*
 * Mirrors an overlay tree as display objects on each render. sync walks the tree through mirrorOf,
 * which keeps a Mirror per node with a container and the node's own content, while updateContent
 * remakes that content only when it is new or has changed. Containers are emptied and refilled on
 * each walk, so added, removed or reordered children need no tracking of their own. Each walk has
 * a pass number, and mirrors it did not reach are dropped at its end.
 */
#include "engine/overlay/OverlayView.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/overlay/OverlayPicture.hpp"
#include "engine/overlay/OverlayRaster.hpp"
#include "engine/overlay/OverlayShape.hpp"
#include "engine/overlay/OverlayText.hpp"

namespace vesk::engine {

struct OverlayView::Mirror {
    // Weak, so that the cache does not keep a removed node alive.
    std::weak_ptr<OverlayObject> source;
    std::shared_ptr<DisplayObjectContainer> node = std::make_shared<DisplayObjectContainer>();
    std::shared_ptr<DisplayObject> content;
    // Told apart from empty content: a node that yields nothing to show is not tried again on each
    // frame.
    bool built = false;
    std::uint64_t revision = 0;
    std::string text;
    std::uint64_t pass = 0;
};

namespace {

// A texture of straight BGRA pixels that uploads them again after a context loss.
std::shared_ptr<Texture> upload(Renderer& renderer, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                                int width, int height)
{
    auto root = ConcreteTexture::create(renderer, width, height, 1, false);
    auto* raw = root.get();
    raw->uploadBgra(*pixels);
    // The callback belongs to the texture it refills, so it holds a plain pointer to it, but it
    // shares the pixels to keep them alive for the next upload.
    root->setRestoreCallback([raw, pixels] { raw->uploadBgra(*pixels); });
    return std::make_shared<Texture>(std::move(root));
}

std::shared_ptr<DisplayObject> pictureOf(Renderer& renderer, const OverlayPicture& picture)
{
    const int width = picture.pixelWidth();
    const int height = picture.pixelHeight();
    // Counts the whole rows present by division, which cannot overflow as width x height x 4
    // could. For 10 x 10, 396 bytes make 99 pixels and 9 rows, so the picture is refused.
    if (width <= 0 || height <= 0 ||
        picture.bgra()->size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
        return nullptr;
    }
    return std::make_shared<Image>(upload(renderer, picture.bgra(), width, height));
}

std::shared_ptr<DisplayObject> shapeOf(Renderer& renderer, const OverlayShape& shape)
{
    auto canvas = OverlayRaster::paint(shape);
    if (canvas.width <= 0 || canvas.height <= 0) {
        return nullptr;
    }
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(canvas.bgra));
    auto image = std::make_shared<Image>(upload(renderer, std::move(pixels), canvas.width, canvas.height));
    // The canvas starts at its bounds and not at the node's origin: a rectangle at x -3.5 is
    // painted from -4, and the image has to stand there.
    image->setX(canvas.bounds.x);
    image->setY(canvas.bounds.y);
    return image;
}

std::shared_ptr<DisplayObject> textOf(const OverlayText& text)
{
    // The field's height follows from the font size: size 20 gives a box 30 high.
    auto field =
        std::make_shared<TextField>(text.boxWidth(), text.format().size * 1.5F, text.text(), text.format());
    return field;
}

} // namespace

OverlayView::OverlayView(std::shared_ptr<OverlayObject> root) : root_(std::move(root))
{
    setTouchable(false);
}

// Defined here because destroying the map's unique_ptrs needs the complete Mirror type.
OverlayView::~OverlayView() = default;

void OverlayView::updateContent(const OverlayObject& node, Mirror& mirror, Renderer& renderer)
{
    if (const auto* shape = dynamic_cast<const OverlayShape*>(&node)) {
        if (!mirror.built || mirror.revision != shape->revision()) {
            mirror.content = shapeOf(renderer, *shape);
            mirror.revision = shape->revision();
        }
    } else if (const auto* picture = dynamic_cast<const OverlayPicture*>(&node)) {
        // A picture's pixels cannot be replaced after construction, so one upload serves for the
        // mirror's whole life.
        if (!mirror.built) {
            mirror.content = pictureOf(renderer, *picture);
        }
    } else if (const auto* text = dynamic_cast<const OverlayText*>(&node)) {
        // Text is the one thing a text node lets callers change; its format and box width are
        // fixed at construction.
        if (!mirror.built || mirror.text != text->text()) {
            mirror.content = textOf(*text);
            mirror.text = text->text();
        }
    }
    mirror.built = true;
    if (mirror.content) {
        mirror.content->setTouchable(false);
    }
}

std::shared_ptr<DisplayObjectContainer> OverlayView::mirrorOf(const std::shared_ptr<OverlayObject>& node,
                                                              Renderer& renderer, std::uint64_t pass)
{
    auto& slot = mirrors_[node.get()];
    // The same address may belong to a newer node.
    if (!slot || slot->source.lock() != node) {
        slot = std::make_unique<Mirror>();
        slot->source = node;
    }
    // Refers to the Mirror on the heap, so it stays valid while the recursion below adds entries
    // to the map.
    Mirror& mirror = *slot;
    mirror.pass = pass;
    updateContent(*node, mirror, renderer);
    auto& view = *mirror.node;
    view.setX(node->x);
    view.setY(node->y);
    view.setScaleX(node->scaleX);
    view.setScaleY(node->scaleY);
    view.setAlpha(node->alpha);
    view.setVisible(node->visible);
    view.setTouchable(false);
    view.removeChildren(false);
    // Content goes in before the children, so that they draw over it.
    if (mirror.content) {
        view.addChild(mirror.content);
    }
    for (const auto& child : node->children()) {
        view.addChild(mirrorOf(child, renderer, pass));
    }
    return mirror.node;
}

void OverlayView::sync(Renderer& renderer)
{
    // Uploads must not cut into a batch the renderer is forming.
    renderer.flush();
    const std::uint64_t pass = ++pass_;
    removeChildren(false);
    if (root_) {
        addChild(mirrorOf(root_, renderer, pass));
    }
    // Must follow the complete walk. A node taken out before pass 8 still carries 7 here and loses
    // its mirror and content.
    std::erase_if(mirrors_, [pass](const auto& entry) { return entry.second->pass != pass; });
}

void OverlayView::render(Renderer& renderer)
{
    sync(renderer);
    DisplayObjectContainer::render(renderer);
}

DisplayObject* OverlayView::hitTest(Point, bool)
{
    // No hit is ever reported, whatever the point, so the overlay cannot become a touch target.
    return nullptr;
}

void OverlayView::dispose()
{
    // With the root gone as well, a later sync finds nothing to mirror.
    mirrors_.clear();
    root_.reset();
    DisplayObjectContainer::dispose();
}

} // namespace vesk::engine
