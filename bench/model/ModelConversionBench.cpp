// Converting decoded replies into model records, against decoding the same replies from AMF3:
// 500 costumes into clothing records, and 300 stills into still records.

#include "vesk/model/data/ClothesSku.hpp"
#include "vesk/model/data/StillItem.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "ui/RatioReporter.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

// Builds two synthetic replies, encodes them to bytes, and times decoding those bytes against
// turning the decoded objects into model records. The decode benchmarks keep the encoded bytes and
// decode them on each pass. The convert benchmarks decode once before the loop, so their timed
// part holds just the conversion and the record vector. main then divides each conversion time by
// the decode time of the same data.
std::vector<std::uint8_t> costumeReply()
{
    data::CmdGetCostumeResp reply;
    reply.costumeList.emplace();
    for (int i = 0; i < 500; ++i) {
        auto c = std::make_shared<data::CmddCostume>();
        // Positions cycle through 1 to 9: costume 8 gets 9 and costume 9 gets 1 again.
        c->position = static_cast<data::Uint>(i % 9 + 1);
        c->instanceId = 10000 + i;
        c->name = "costume " + std::to_string(i);
        c->imgFileName1 = "cl_" + std::to_string(i) + "_up";
        c->imgFileName2 = "cl_" + std::to_string(i) + "_under";
        c->thumbnail = "cl_" + std::to_string(i);
        c->cost = static_cast<data::Uint>(i % 30);
        c->assistEffects = std::vector<std::int32_t>{i % 5 + 1};
        reply.costumeList->push_back(c);
    }
    return data::encodeMessage(reply);
}

std::vector<std::uint8_t> stillReply()
{
    data::CmdGetStillListResp reply;
    reply.stillList.emplace();
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_shared<data::CmddStillSelector>();
        s->id = i;
        s->thumbnailPath = "still_" + std::to_string(i);
        s->rarity = i % 5 + 1;
        if (i % 2 == 0) {
            // Stills with an even id carry a date and the others leave it unset, so the conversion
            // meets both cases. Neighbouring dated stills differ by 2.
            s->dateGotten = engine::amf::Date{1.7e12 + i};
        }
        reply.stillList->push_back(s);
    }
    return data::encodeMessage(reply);
}

void decodeCostumes(benchmark::State& state)
{
    const auto bytes = costumeReply();
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::decodeMessage(bytes));
    }
}

void convertCostumes(benchmark::State& state)
{
    // The cast is unchecked. It holds because costumeReply() encodes exactly this message type.
    const auto reply = std::static_pointer_cast<data::CmdGetCostumeResp>(data::decodeMessage(costumeReply()));
    for (auto _ : state) {
        std::vector<std::shared_ptr<model::ClothesSku>> records;
        // Reserving up front keeps regrowth of the vector out of the measurement. The records are
        // released at the end of each pass, inside the timed part.
        records.reserve(reply->costumeList->size());
        for (const auto& c : *reply->costumeList) {
            records.push_back(model::ClothesSku::fromCmddCostume(*c));
        }
        benchmark::DoNotOptimize(records.data());
    }
}

void decodeStills(benchmark::State& state)
{
    const auto bytes = stillReply();
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::decodeMessage(bytes));
    }
}

void convertStills(benchmark::State& state)
{
    // As for the costumes, decoding happens once, before timing starts, and the cast relies on
    // what stillReply() encodes.
    const auto reply = std::static_pointer_cast<data::CmdGetStillListResp>(data::decodeMessage(stillReply()));
    for (auto _ : state) {
        std::vector<std::shared_ptr<model::StillItem>> records;
        records.reserve(reply->stillList->size());
        for (const auto& s : *reply->stillList) {
            records.push_back(model::StillItem::fromCmddStillSelector(1, 3, *s));
        }
        benchmark::DoNotOptimize(records.data());
    }
}

BENCHMARK(decodeCostumes);
BENCHMARK(convertCostumes);
BENCHMARK(decodeStills);
BENCHMARK(convertStills);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    // Each pair is the measured name, then its baseline. Both must equal the registered function
    // names.
    for (const auto& [measured, baseline] :
         {std::pair{"convertCostumes", "decodeCostumes"}, std::pair{"convertStills", "decodeStills"}}) {
        const double base = reporter.time(baseline);
        // Guards the division: a pair whose baseline has no positive time prints nothing. The
        // target is just printed and does not change the exit code.
        if (base > 0) {
            std::printf("ratio %s / %s = %.2f (target at most 0.50)\n", measured, baseline,
                        reporter.time(measured) / base);
        }
    }
    return 0;
}
