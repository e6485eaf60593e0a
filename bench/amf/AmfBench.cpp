// Typed decoding of large replies and encoding of requests, each against the codec's validating
// skip-walk over the same bytes. Prints the ratios and the allocations of a warm encode.

#include "AllocationCounter.hpp"
#include "RatioReporter.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "engine/amf/Reader.hpp"
#include "engine/amf/Writer.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk::data;
using Bytes = std::vector<std::uint8_t>;

// Builds three large replies and two requests once, before main starts, and keeps them as
// constants that the benchmarks share by reference. The replies are kept only as bytes, to be
// walked and decoded; the requests are kept both as messages, to be encoded, and as bytes, to be
// walked. After the benchmarks have run, main pairs the times by benchmark name, so the names in
// the registrations and in its table have to agree. The allocation count is taken last and outside
// the timed loops.
std::string text(const char* stem, int i)
{
    return std::string(stem) + std::to_string(i);
}

Bytes receiveBox()
{
    CmdGetReceiveBoxResp reply;
    // The list is optional, so emplace has to create it before the first push_back reaches through
    // it. The other builders do the same for their lists and maps.
    reply.receiveItemList.emplace();
    // The remainders mix repeated and distinct values: 300 items share 7 descriptions, 5 present
    // names and 20 item names, while each receiveBoxId and date is its own. Item 299, for example,
    // gets itemId 119, num 3 and the name item19.
    for (int i = 0; i < 300; ++i) {
        auto item = std::make_shared<CmddReceiveItem>();
        item->description = text("ログインボーナスのプレゼントです ", i % 7);
        item->itemId = 100 + i % 20;
        item->presentName = text("ログインボーナス", i % 5);
        item->expireDate = vesk::engine::amf::Date{1.77e12 + i};
        item->receiveBoxId = 500000 + i;
        item->distributionDate = vesk::engine::amf::Date{1.76e12 + i};
        item->name = text("item", i % 20);
        item->num = i % 9 + 1;
        item->itemCategory = i % 14 + 1;
        item->itemName = text("アイテム", i % 20);
        item->itemUnit = "個";
        item->thumbnailPath = text("item_", i % 20);
        reply.receiveItemList->push_back(item);
    }
    reply.totalItemNum = 300;
    return encodeMessage(reply);
}

Bytes costumes()
{
    CmdGetCostumeResp reply;
    reply.costMax = 120;
    reply.costumeList.emplace();
    // Here most strings differ: the three picture names are new for each of the 500 costumes, 1500
    // in all, while the names repeat after 50. Costume 499 gets costumeId 2499, characterId 2 and
    // cost 1.
    for (int i = 0; i < 500; ++i) {
        auto c = std::make_shared<CmddCostume>();
        c->characterId = i % 6 + 1;
        c->imgFileName1 = text("c_up_", i);
        c->imgFileName2 = text("c_under_", i);
        c->costumeId = 2000 + i;
        c->isLocked = i % 3 == 0;
        c->sellingPrice = 100 + i;
        c->rarity = i % 5 + 1;
        c->isWorn = i % 11 == 0;
        c->assistEffects = std::vector<std::int32_t>{1, 3};
        c->storyId = i % 4;
        c->hpIncrement = 10;
        c->thumbnail = text("c_s_", i);
        c->attackIncrement = 5;
        c->instanceId = 900000 + i;
        c->position = i % 9 + 1;
        c->name = text("衣装", i % 50);
        c->cost = i % 6;
        c->genre = "casual";
        reply.costumeList->push_back(c);
    }
    return encodeMessage(reply);
}

Bytes startQuest()
{
    CmdStartQuestResp reply;
    reply.processId = "process-0001";
    auto data = std::make_shared<CmddChainBattleData>();
    data->bgImage = "bg_forest";
    data->enemyPartyList.emplace();
    // This reply tests depth more than length: 10 parties of 3 enemies with 2 drops give 30
    // enemies and 60 drops. Each is an object of its own, not one pointer pushed repeatedly,
    // although the parties have equal contents.
    for (int p = 0; p < 10; ++p) {
        auto party = std::make_shared<CmddChainBattleEnemyParty>();
        party->enemyList.emplace();
        for (int e = 0; e < 3; ++e) {
            auto enemy = std::make_shared<CmddChainBattleEnemy>();
            enemy->enemyId = 10 + e;
            enemy->maxHp = 1000;
            enemy->atk = 40;
            enemy->atkInterval = 2;
            enemy->dropList.emplace();
            for (int d = 0; d < 2; ++d) {
                auto drop = std::make_shared<CmddChainBattleDrop>();
                drop->type = d + 1;
                drop->value = 1;
                enemy->dropList->push_back(drop);
            }
            party->enemyList->push_back(enemy);
        }
        data->enemyPartyList->push_back(party);
    }
    data->party = std::make_shared<CmddChainBattleParty>();
    data->party->characterList.emplace();
    for (int c = 1; c <= 5; ++c) {
        auto character = std::make_shared<CmddChainBattleCharacter>();
        character->charId = c;
        character->atk = 100 * c;
        data->party->characterList->push_back(character);
    }
    data->treasure = std::make_shared<CmddChainBattleTreasure>();
    data->treasure->expTable.emplace();
    for (int r = 0; r < 20; ++r) {
        auto row = std::make_shared<CmddChainBattleExpTable>();
        row->next = 100 + r;
        row->total = 1000 * r;
        data->treasure->expTable->push_back(row);
    }
    data->treasure->rewardList.emplace();
    for (int r = 0; r < 5; ++r) {
        auto reward = std::make_shared<CmddChainBattleReward>();
        reward->name = text("報酬", r);
        reward->imgFileName = text("reward_", r);
        data->treasure->rewardList->push_back(reward);
    }
    reply.battleData = data;
    return encodeMessage(reply);
}

CmdEndQuest endQuest()
{
    // The request is returned as a message and not as bytes, because encoding it is what gets
    // measured.
    CmdEndQuest request;
    request.questStatus = 1;
    request.processId = "process-0001";
    request.enemyMap.emplace();
    for (int i = 0; i < 40; ++i) {
        // The maps are filled as sequences of pairs, so the entries stay in the order of
        // insertion. The keys are strings from 1000 to 1039 and the values run 0 to 3 over and
        // over.
        request.enemyMap->emplace_back(std::to_string(1000 + i), i % 4);
    }
    request.chainMap.emplace();
    request.comboMap.emplace();
    for (int k = 1; k <= 6; ++k) {
        // For k = 6 the chain map gets the value 8 and the combo map 6.
        request.chainMap->emplace_back(std::to_string(k), k + 2);
        request.comboMap->emplace_back(std::to_string(k), k);
    }
    return request;
}

// Constants in one source file are initialised from top to bottom, so END_QUEST and USER_STATUS
// must stay above the byte constants made from them further down.
const Bytes RECEIVE_BOX = receiveBox();
const Bytes COSTUMES = costumes();
const Bytes START_QUEST = startQuest();
const CmdEndQuest END_QUEST = endQuest();
// Left with its default fields, this is the small counterpart to the filled request above.
const CmdGetUserStatus USER_STATUS;

void skipWalk(benchmark::State& state, const Bytes& bytes)
{
    for (auto _ : state) {
        // A fresh reader for each pass starts again at the first byte; its final position is
        // handed on so that the walk can't be optimised away.
        vesk::engine::amf::Reader reader(bytes);
        reader.skipValue();
        benchmark::DoNotOptimize(reader.position());
    }
}

void decode(benchmark::State& state, const Bytes& bytes)
{
    for (auto _ : state) {
        // The message is released at the end of each pass, so the time covers freeing the decoded
        // objects as well as making them.
        auto message = decodeMessage(bytes);
        benchmark::DoNotOptimize(message.get());
    }
}

void encode(benchmark::State& state, const Message& message)
{
    // The writer and the output live outside the loop, so later passes can reuse what the first
    // one allocated.
    vesk::engine::amf::Writer writer;
    Bytes out;
    for (auto _ : state) {
        encodeMessage(message, writer, out);
        benchmark::DoNotOptimize(out.data());
    }
}

Bytes encoded(const Message& message)
{
    return encodeMessage(message);
}

const Bytes END_QUEST_BYTES = encoded(END_QUEST);
const Bytes USER_STATUS_BYTES = encoded(USER_STATUS);

// The second argument becomes part of the name, as in skipWalk/receiveBox, which is the key main
// looks up. The bytes are passed by reference and not copied.
BENCHMARK_CAPTURE(skipWalk, receiveBox, RECEIVE_BOX);
BENCHMARK_CAPTURE(decode, receiveBox, RECEIVE_BOX);
BENCHMARK_CAPTURE(skipWalk, costumes, COSTUMES);
BENCHMARK_CAPTURE(decode, costumes, COSTUMES);
BENCHMARK_CAPTURE(skipWalk, startQuest, START_QUEST);
BENCHMARK_CAPTURE(decode, startQuest, START_QUEST);
BENCHMARK_CAPTURE(skipWalk, endQuest, END_QUEST_BYTES);
BENCHMARK_CAPTURE(encode, endQuest, END_QUEST);
BENCHMARK_CAPTURE(skipWalk, userStatus, USER_STATUS_BYTES);
BENCHMARK_CAPTURE(encode, userStatus, USER_STATUS);

long warmAllocations(const Message& message)
{
    vesk::engine::amf::Writer writer;
    Bytes out;
    // One encode before the count starts lets the buffers grow; the result is the total for the
    // 100 encodes that follow, not a figure per encode.
    encodeMessage(message, writer, out);
    const long before = vesk::bench::allocationCount();
    for (int i = 0; i < 100; ++i) {
        encodeMessage(message, writer, out);
    }
    return vesk::bench::allocationCount() - before;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    const std::pair<const char*, double> cases[] = {
        {"receiveBox", 3.0}, {"costumes", 3.0}, {"startQuest", 3.0}, {"endQuest", 1.5}, {"userStatus", 1.5}};
    for (const auto& [name, target] : cases) {
        // The target also selects the benchmark: above 2 means decoding, so receiveBox with 3.0
        // gives decode/receiveBox and endQuest with 1.5 gives encode/endQuest. A target moved
        // across 2 would look up the wrong name.
        const std::string measured = (target > 2 ? "decode/" : "encode/") + std::string(name);
        const double base = reporter.time("skipWalk/" + std::string(name));
        // A baseline without a time above zero prints no line, which also keeps the division
        // valid.
        if (base > 0) {
            std::printf("ratio %s / skipWalk/%s = %.2f (target at most %.1f)\n", measured.c_str(), name,
                        reporter.time(measured) / base, target);
        }
    }
    if (vesk::bench::countsAllocations) {
        std::printf("allocations in 100 warm encodes: CmdEndQuest %ld, CmdGetUserStatus %ld\n",
                    warmAllocations(END_QUEST), warmAllocations(USER_STATUS));
    }
    return 0;
}
