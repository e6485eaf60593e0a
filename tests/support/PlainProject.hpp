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
#include <utility>
#include <vector>

namespace vesk::testing {

// Each (".ssae" under `dir`, id) through one loader; what loaded, by id (a test failure when any
// does not load).
inline sspjplayer::SspjLoaderManager::ProjectMap
loadPlainProjectsIn(const std::string& dir, engine::Juggler& juggler, engine::Renderer& renderer,
                    const std::vector<std::pair<std::string, std::string>>& projects)
{
    sspjplayer::RendererTextureBackend textures(renderer);
    sspjplayer::PlainUrlReader reader(juggler, nullptr);
    auto context = std::make_shared<sspjplayer::LoaderContext>();
    context->juggler = &juggler;
    context->textures = &textures;
    context->urls = &reader;
    context->log = [](const std::string&) {};
    sspjplayer::SspjLoaderManager manager(context);
    for (const auto& [relative, id] : projects) {
        manager.addUrl(dir + "/" + relative, id);
    }
    bool done = false;
    manager.start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                  [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                      ADD_FAILURE() << failures.front();
                  });
    for (int step = 0; step < 200 && !done; ++step) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_TRUE(done) << projects.front().first;
    return done ? manager.result() : sspjplayer::SspjLoaderManager::ProjectMap{};
}

// Each (".ssae" under tests/fixtures, id), as above.
inline sspjplayer::SspjLoaderManager::ProjectMap
loadPlainProjects(engine::Juggler& juggler, engine::Renderer& renderer,
                  const std::vector<std::pair<std::string, std::string>>& projects)
{
    return loadPlainProjectsIn(VESK_FIXTURES, juggler, renderer, projects);
}

// `relative` is the ".ssae" under tests/fixtures; null (and a test failure) when it does not load.
inline std::shared_ptr<sspjplayer::Project> loadPlainProject(engine::Juggler& juggler,
                                                             engine::Renderer& renderer,
                                                             const std::string& relative,
                                                             const std::string& id)
{
    const auto loaded = loadPlainProjects(juggler, renderer, {{relative, id}});
    const auto found = loaded.find(id);
    return found != loaded.end() ? found->second : nullptr;
}

} // namespace vesk::testing
