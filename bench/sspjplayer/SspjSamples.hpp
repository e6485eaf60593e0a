/*
 * Writes the text of one pack in a single pass: the part list, then one animation with its tracks
 * and keys, then the cell map name. Names, times and values are worked out from the loop indexes
 * alone, so equal arguments give identical bytes and runs can be compared. The number of keys is
 * animated x tracks x keys, which is what mainly sets the size.
 */
#pragma once
// Generated sprite-animation XML for the benchmarks: a pack of many parts whose animation moves
// every part on all ten continuous kinds.

#include <string>

namespace vesk::bench {

// A pack of `parts` parts and one animation of `frames` frames in which `animated` parts carry
// `tracks` tracks of `keys` keys each.
inline std::string samplePack(int parts, int animated, int tracks, int keys, int frames)
{
    static const char* const tags[] = {"POSX", "POSY", "SCLX", "SCLY", "ROTZ",
                                       "ALPH", "PVTX", "PVTY", "UVTX", "UVTY"};
    static const char* const types[] = {"linear", "acceleration", "deceleration", "none", "bezier"};
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SpriteAnimePack><name>bench</name><Model><partList>";
    for (int i = 0; i < parts; ++i) {
        // Parts form a tree with four children to a node: 1 to 4 hang under part 0, 5 to 8 under
        // part 1. A parent precedes its children.
        xml += "<value><name>part_" + std::to_string(i) + "</name><arrayIndex>" + std::to_string(i) +
               "</arrayIndex><parentIndex>" + std::to_string(i == 0 ? -1 : (i - 1) / 4) +
               "</parentIndex><type>normal</type><show>1</show><inheritType>parent</inheritType>"
               "<ineheritRates><ALPH>1</ALPH><HIDE>1</HIDE></ineheritRates><alphaBlendType>mix</"
               "alphaBlendType></value>";
    }
    xml +=
        "</partList></Model><animeList><anime><name>main</name><settings><fps>60</fps><frameCount>" +
        std::to_string(frames) +
        "</frameCount><sortMode>prio</sortMode><canvasSize>640 1136</canvasSize><pivot>0 0</pivot></settings>"
        "<partAnimes>";
    // Keep `animated` at or below `parts`, or tracks would name parts that the list lacks.
    for (int p = 0; p < animated; ++p) {
        xml += "<partAnime><partName>part_" + std::to_string(p) + "</partName><attributes>";
        for (int t = 0; t < tracks; ++t) {
            // More than ten tracks start the tags over, giving a part the same kind twice.
            xml += std::string("<attribute tag=\"") + tags[t % 10] + "\">";
            for (int k = 0; k < keys; ++k) {
                const char* type = types[(p + t + k) % 5];
                // Integer division spreads the keys from 0 to the last frame: 30 keys over 600
                // frames fall at 0, 20, 41 and so on to 599. The maximum avoids dividing by zero
                // for a single key.
                xml += "<key time=\"" + std::to_string(k * (frames - 1) / std::max(1, keys - 1)) +
                       "\" ipType=\"" + type + "\"><value>" + std::to_string((p * 7 + t * 3 + k * 11) % 97) +
                       "." + std::to_string(k % 10) + "</value>";
                // Among the types only bezier starts with b, so it alone gets a curve.
                if (type[0] == 'b') {
                    xml += "<curve>1 0.5 -1 -0.5</curve>";
                }
                xml += "</key>";
            }
            xml += "</attribute>";
        }
        xml += "</attributes></partAnime>";
    }
    xml += "</partAnimes></anime></animeList><cellmapNames><value>bench.ssce</value></cellmapNames>"
           "</SpriteAnimePack>\n";
    return xml;
}

} // namespace vesk::bench
