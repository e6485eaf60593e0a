/*
 * Paints the picture a description gives and adds it to the tree as a JPEG, PNG or RQZ file. Width
 * and height are required in each case. Only the RQZ builder reads a scale, which it hands to both
 * the painter and the encoder; the other two paint at 1.
 */
#include "content/build/Source.hpp"
#include "content/writers/ImageFiles.hpp"

namespace vesk::content {
namespace {

PictureSize sizeOf(const Json& d, double scale)
{
    return {required<double>(d, "width"), required<double>(d, "height"), scale};
}

} // namespace

void buildJpeg(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    const Canvas canvas = source.painter->paint(d, sizeOf(d, 1), source.stem);
    addOutput(tree, source.output(".jpg"), encodeJpeg(canvas, member(d, "quality", 90)));
}

void buildPng(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    addOutput(tree, source.output(".png"), encodePng(source.painter->paint(d, sizeOf(d, 1), source.stem)));
}

void buildRqz(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    const double scale = member(d, "scale", 1.0);
    addOutput(tree, source.output(".rqz"),
              encodeRqz(source.painter->paint(d, sizeOf(d, scale), source.stem), scale));
}

} // namespace vesk::content
