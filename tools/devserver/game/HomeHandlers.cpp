/*
 * Answers the home screen's commands by joining the fixed game data with what the stores hold for
 * the asking player. The registration function binds the stores and the data into one small bundle
 * of references, and each handler gets a copy of it. Login bonuses and pop-ups change stored rows,
 * so they read and write inside a transaction of the command's store and fill the reply in the
 * same pass. Mails, leader, voices and the "new" flags are built from lookups alone. The mail list
 * and the mail flag share one merged list and one set of read ids, so they agree on what is
 * unread.
 */
#include "devserver/game/HomeHandlers.hpp"

#include "devserver/Log.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/HomeStore.hpp"
#include "devserver/game/ModelStore.hpp"
#include "devserver/game/PartyStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

// Holds references only, so copying it into a handler copies no store; what they refer to must
// live as long as the handlers do.
struct Services {
    HomeStore& home;
    ModelStore& model;
    PartyStore& party;
    const GameData& data;
};

// Clamps instead of wrapping: -5 is sent as 0 and 4294967296 as 4294967295.
Uint u(std::int64_t v)
{
    return static_cast<Uint>(std::clamp<std::int64_t>(v, 0, UINT32_MAX));
}

// The signed counterpart of u: 3000000000 is sent as 2147483647.
Int i32(std::int64_t v)
{
    return static_cast<Int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A card to stamp today: its data and the 1-based day that this stamp reaches.
struct Stamp {
    // Points at the card's definition rather than copying it; stampsDue fills it only after the
    // lookup succeeded, so users of a Stamp need no null check.
    const LoginBonusDef* card = nullptr;
    std::int64_t day = 0;
};

// Her cards with a day left that were not stamped today (nor on a later day of a clock set back).
std::vector<Stamp> stampsDue(const Services& s, std::int64_t playerId, std::int64_t today)
{
    std::vector<Stamp> due;
    for (const auto& progress : s.home.cards(playerId)) {
        const auto* card = s.data.loginBonus(progress.cardId);
        // A stored card may have no definition in the game data. It is logged and passed over, so
        // her other cards still get their stamps.
        if (card == nullptr) {
            logLine("player " + std::to_string(playerId) + " holds unknown login-bonus card " +
                    std::to_string(progress.cardId));
            continue;
        }
        // With 3 of 7 days stamped, last on day 100, the card is due on day 101 and yields day 4.
        // At 7 of 7 it is finished and never due again. A new card has a last day of -1, so it is
        // due at once.
        if (progress.days < static_cast<std::int64_t>(card->days.size()) && progress.lastDay < today) {
            due.push_back({card, progress.days + 1});
        }
    }
    return due;
}

// The count comes from the caller, since the definition describes the item but not how many are
// given.
std::shared_ptr<CmddItem> itemOf(const ItemDef& def, std::int64_t num)
{
    auto item = std::make_shared<CmddItem>();
    item->itemId = u(def.itemId);
    item->name = def.name;
    item->imgFileName = def.imgFileName;
    item->caption = def.caption;
    item->itemCategory = u(def.category);
    item->num = u(num);
    item->unit = def.unit;
    return item;
}

// The card as the dialog shows it: the days before today stamped, today's present still open.
std::shared_ptr<CmddLoginBonus> bonusOf(const Services& s, const Stamp& stamp)
{
    auto bonus = std::make_shared<CmddLoginBonus>();
    bonus->loginBonusId = u(stamp.card->id);
    bonus->message = stamp.card->message;
    bonus->animationName = stamp.card->animationName;
    bonus->day = u(stamp.day);
    // Both lists are optional fields; creating them first lets the loop append. They stay
    // parallel, one mark and one item for each day of the card.
    bonus->markList.emplace();
    bonus->itemList.emplace();
    for (std::size_t i = 0; i < stamp.card->days.size(); ++i) {
        const auto& day = stamp.card->days[i];
        // The index is 0-based and the day 1-based: for day 3, indexes 0 and 1 give marks of 1,
        // while index 2 and later give 0.
        bonus->markList->push_back(static_cast<std::int64_t>(i) + 1 < stamp.day ? 1 : 0);
        bonus->itemList->push_back(itemOf(*s.data.item(day.itemId), day.num));
    }
    return bonus;
}

// Starter cards given, then each card due stamped with its present in her box, in one
// transaction.
Replies loginBonus(const Services& s, CommandContext& ctx)
{
    const auto playerId = ctx.player->id;
    // Taken once, so the check for due cards and the stamps written use the same day even if the
    // request runs past midnight.
    const auto today = serverDay(ctx.nowMs);
    auto resp = std::make_shared<CmdLoginBonusInfoResp>();
    resp->loginBonusList.emplace();
    ctx.store.inTransaction([&] {
        // Runs on every request, which is harmless because addCard ignores a card she already
        // holds. It must come before stampsDue, so that a card given now also gets its first stamp
        // now.
        for (const auto& card : s.data.loginBonuses) {
            if (card.starter) {
                s.home.addCard(playerId, card.id);
            }
        }
        for (const auto& stamp : stampsDue(s, playerId, today)) {
            // The day is 1-based, so day 1 reads index 0. stampsDue kept it within the card's
            // length.
            const auto& day = stamp.card->days[static_cast<std::size_t>(stamp.day - 1)];
            // Sets the last day to today, which is what makes a second request on the same day
            // find nothing due and answer with an empty list.
            s.home.stamp(playerId, stamp.card->id, today);
            // Shares the transaction with the stamp: a stamp kept without its present would lose
            // the present, as the card is not due again for that day.
            s.model.addPresent(playerId, {0, day.itemId, s.data.item(day.itemId)->category, day.num,
                                          stamp.card->name, ctx.nowMs});
            resp->loginBonusList->push_back(bonusOf(s, stamp));
        }
    });
    return {resp};
}

// Whether the mail is new depends on the player, so the caller decides it from her read ids.
std::shared_ptr<CmddMail> mailRecordOf(const MailDef& def, bool isNew)
{
    auto mail = std::make_shared<CmddMail>();
    mail->mailId = u(def.mailId);
    mail->type = u(def.type);
    mail->viewType = u(def.viewType);
    mail->title = def.title;
    mail->body = def.body;
    mail->titleImage = def.titleImage;
    mail->bodyImage = def.bodyImage;
    mail->bodyLink = def.bodyLink;
    mail->createDate = engine::amf::Date{static_cast<double>(def.createdMs)};
    mail->isNew = isNew;
    return mail;
}

// The mails of every player, then those sent to her alone.
std::vector<MailDef> mailsOf(const Services& s, std::int64_t playerId)
{
    // A copy, so that appending her own mails leaves the shared list as it is for other players.
    auto mails = s.data.mails;
    const auto own = s.home.mails(playerId);
    mails.insert(mails.end(), own.begin(), own.end());
    return mails;
}

Replies mailList(const Services& s, CommandContext& ctx)
{
    // Loaded once for the whole list; each mail is then only looked up by id in the set.
    const auto read = s.home.readMails(ctx.player->id);
    auto resp = std::make_shared<CmdGetMailListResp>();
    resp->mailList.emplace();
    for (const auto& mail : mailsOf(s, ctx.player->id)) {
        resp->mailList->push_back(mailRecordOf(mail, !read.contains(mail.mailId)));
    }
    return {resp};
}

// The leader is the first entry of the party; 0 stands for an empty party.
std::int64_t leaderOf(const Services& s, std::int64_t playerId)
{
    const auto party = s.party.party(playerId);
    return party.empty() ? 0 : party.front();
}

Replies homeVoices(const Services& s, CommandContext& ctx)
{
    auto resp = std::make_shared<CmdGetHomeVoiceResp>();
    resp->voices.emplace();
    // A leader without an entry in the voice data, or no leader at all, is no error: the reply
    // then carries whatever the lookup left, an empty list if nothing matched.
    if (const auto it = s.data.homeVoices.find(leaderOf(s, ctx.player->id)); it != s.data.homeVoices.end()) {
        for (const auto& def : it->second) {
            auto voice = std::make_shared<CmddVoice>();
            voice->voiceFileName = def.voiceFileName;
            voice->text = def.text;
            resp->voices->push_back(voice);
        }
    }
    return {resp};
}

Replies newFlags(const Services& s, CommandContext& ctx)
{
    const auto playerId = ctx.player->id;
    const auto read = s.home.readMails(playerId);
    const auto mails = mailsOf(s, playerId);
    auto resp = std::make_shared<CmdNewFlagResp>();
    resp->isNewPresent = !s.model.presents(playerId).empty();
    resp->isNewMail = std::any_of(mails.begin(), mails.end(),
                                  [&read](const MailDef& mail) { return !read.contains(mail.mailId); });
    // Any stored day other than today counts as not yet drawn, including the -1 of a player who
    // never drew.
    resp->isNewFendro = s.home.fortuneDay(playerId) != serverDay(ctx.nowMs);
    return {resp};
}

// Sorts one pop-up into the reply: stories and level-ups become records of their own, while points
// only add to the caller's totals. Both lists of the reply must exist before the call. A kind
// outside the four adds nothing.
void addPopupTo(CmdGetHomePopupsResp& resp, const HomePopup& popup, std::int64_t& clear, std::int64_t& assist,
                std::int64_t& assists)
{
    using Kind = HomePopup::Kind;
    if (popup.kind == Kind::Story) {
        auto story = std::make_shared<CmddHomeStoryPopup>();
        story->category = i32(popup.category);
        story->storyName = popup.storyName;
        resp.stories->push_back(story);
    } else if (popup.kind == Kind::ClearPoints) {
        clear += popup.points;
    } else if (popup.kind == Kind::AssistPoints) {
        assist += popup.points;
        assists += popup.assists;
    } else if (popup.kind == Kind::LevelUp) {
        auto up = std::make_shared<CmddHomeCharLvPopup>();
        up->characterId = i32(popup.characterId);
        up->previousLv = i32(popup.previousLv);
        up->currentLv = i32(popup.currentLv);
        up->voiceFileName = popup.voiceFileName;
        up->text = "";
        resp.charLvUps->push_back(up);
    }
}

// Her waiting pop-ups, read and cleared in one transaction: points add up, the rest in order.
Replies homePopups(const Services& s, CommandContext& ctx)
{
    auto resp = std::make_shared<CmdGetHomePopupsResp>();
    resp->stories.emplace();
    resp->charLvUps.emplace();
    // Summed in 64 bits and clamped once at the end: two pop-ups of 4000000000 points make
    // 8000000000, sent as 4294967295.
    std::int64_t clear = 0;
    std::int64_t assist = 0;
    std::int64_t assists = 0;
    ctx.store.inTransaction([&] {
        for (const auto& popup : s.home.popups(ctx.player->id)) {
            addPopupTo(*resp, popup, clear, assist, assists);
        }
        // Deletes all her rows, not just the ones read above, so without the shared transaction a
        // pop-up added in between could vanish unseen.
        s.home.clearPopups(ctx.player->id);
    });
    resp->friendPointByClear = u(clear);
    resp->friendPointByAssist = u(assist);
    resp->numAssist = u(assists);
    return {resp};
}

} // namespace

// The stores and the data are kept by reference in the handlers, so they must outlive the game
// service's use of them.
void registerHomeHandlers(GameService& game, HomeStore& home, ModelStore& model, PartyStore& party,
                          const GameData& data)
{
    const Services s{home, model, party, data};
    game.on<CmdLoginBonusInfo>(
        [s](CommandContext& ctx, const CmdLoginBonusInfo&) { return loginBonus(s, ctx); });
    game.on<CmdGetMailList>([s](CommandContext& ctx, const CmdGetMailList&) { return mailList(s, ctx); });
    // The return type is spelled out because a lambda cannot deduce one from a braced list.
    game.on<CmdGetLeaderCharacter>([s](CommandContext& ctx, const CmdGetLeaderCharacter&) -> Replies {
        auto resp = std::make_shared<CmdGetLeaderCharacterResp>();
        resp->leaderCharacterId = u(leaderOf(s, ctx.player->id));
        return {resp};
    });
    game.on<CmdGetHomeVoice>([s](CommandContext& ctx, const CmdGetHomeVoice&) { return homeVoices(s, ctx); });
    game.on<CmdNewFlag>([s](CommandContext& ctx, const CmdNewFlag&) { return newFlags(s, ctx); });
    game.on<CmdGetHomePopups>(
        [s](CommandContext& ctx, const CmdGetHomePopups&) { return homePopups(s, ctx); });
}

} // namespace vesk::devserver
