// vesk-devserver: serves the client configuration, the resource packs and the game protocol on
// loopback. Prints "listening on 127.0.0.1:PORT" once it accepts connections.

#include "devserver/DevServer.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

// Reads the whole file unchanged in binary mode. A file that cannot be opened throws, which main
// reports with exit code 1.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw vesk::engine::Error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void usage()
{
    std::cerr << "usage: vesk-devserver [--port N] [--db FILE] [--key HEX] [--seed players.json]\n"
                 "                      [--game-data game_data.json]\n"
                 "                      [--config-xml client-config.xml] [--ws-path PATH] [--admin]\n"
                 "                      [--max-connections N]\n"
                 "                      [--respack-dir DIR] [--config-app match|differ|missing]\n"
                 "                      [--config-href template|https|none|http] [--config-versions "
                 "all|one|empty]\n";
}

} // namespace

// Collects the options, creates the server, applies the configuration switches and then runs it.
// Unknown arguments end with code 2, exceptions with code 1 and a normal return from run with 0. A
// repeated option keeps its last value.
int main(int argc, char** argv)
{
    vesk::devserver::DevServerOptions options;
    options.dbPath = "devserver.db";
    std::map<std::string, std::string> switches;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Moves i onto the value, so the loop does not read it as another option. Each branch
            // must call it at most once.
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc) {
                    throw vesk::engine::Error(arg + " needs a value");
                }
                return argv[++i];
            };
            if (arg == "--port") {
                options.port = static_cast<std::uint16_t>(std::stoi(value()));
            } else if (arg == "--db") {
                options.dbPath = value();
            } else if (arg == "--key") {
                options.keyHex = value();
            } else if (arg == "--seed") {
                options.seedJson = readFile(value());
            } else if (arg == "--game-data") {
                options.gameDataJson = readFile(value());
            } else if (arg == "--config-xml") {
                options.configXml = readFile(value());
            } else if (arg == "--ws-path") {
                options.wsPath = value();
            } else if (arg == "--respack-dir") {
                options.respackDir = value();
            } else if (arg == "--config-app" || arg == "--config-href" || arg == "--config-versions") {
                // "--config-" has 9 characters, so "--config-href" is stored under "href". The
                // words themselves are checked later by setSwitches.
                switches[arg.substr(9)] = value();
            } else if (arg == "--max-connections") {
                options.limits.maxConnections = std::stoul(value());
            } else if (arg == "--admin") {
                options.admin = true;
            } else {
                usage();
                return 2;
            }
        }
        vesk::devserver::DevServer server(options);
        // An option not given reads as an empty text from the map, which keeps the current switch.
        // This comes before run, so the first request already sees the chosen configuration.
        server.config().setSwitches(switches["app"], switches["href"], switches["versions"]);
        // The port is asked from the server rather than taken from the options. std::endl flushes,
        // so a program reading this output through a pipe gets the line before run takes over.
        std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
        server.run();
    } catch (const std::exception& error) {
        // Also receives errors from option parsing, such as a missing value or a port that is not
        // a number.
        std::cerr << "vesk-devserver: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
