#pragma once
// Loads a sample sprite-animation project kept in plain form under tests/fixtures (".ssae",
// ".ssce" and a PNG) through the real loader, stepping the scheduler until it is done.

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// `relative` is the ".ssae" under tests/fixtures; null (and a test failure) when it does not load.
inline std::shared_ptr<sspjplayer::Project> loadPlainProject(engine::Juggler& juggler,
                                                             engine::Renderer& renderer,
                                                             const std::string& relative,
                                                             const std::string& id)
{
    sspjplayer::RendererTextureBackend textures(renderer);
    sspjplayer::PlainUrlReader reader(juggler, nullptr);
    auto context = std::make_shared<sspjplayer::LoaderContext>();
    context->juggler = &juggler;
    context->textures = &textures;
    context->urls = &reader;
    context->log = [](const std::string&) {};
    sspjplayer::SspjLoaderManager manager(context);
    manager.addUrl(std::string(VESK_FIXTURES) + "/" + relative, id);
    bool done = false;
    manager.start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                  [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                      ADD_FAILURE() << failures.front();
                  });
    for (int step = 0; step < 100 && !done; ++step) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_TRUE(done) << relative;
    return done ? manager.result().at(id) : nullptr;
}

} // namespace vesk::testing
