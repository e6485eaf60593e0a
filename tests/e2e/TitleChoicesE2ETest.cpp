// The title's choices that must not reach the devserver: declining the terms, an unreadable terms
// file, an empty transfer code and the inquiry page, against the devserver and its counts.

#include "e2e/TitleE2EWorld.hpp"

#include "support/UrlSafeBase64.hpp"
#include "vesk/Constants.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/ui/ScrollText.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <nlohmann/json.hpp>

namespace vesk::e2e {
namespace {

using boot::TitleScreen;

class TitleChoicesE2ETest : public TitleE2EWorld {
public:
    [[nodiscard]] int handshakes() const { return server->game().handshakeCount(); }

    void disagree() const
    {
        title->textViewer()->disagreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    }

    // A wrong code sent and refused: its reply comes after anything the client sent before it.
    void roundTripAWrongCode()
    {
        auto* input = openCodeInput();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(submitCode(*input, "WRONGCODE0000"), TitleScreen::TRANSFER_FAILED);
    }

    // Reads the terms through the native file loader from this world's resource directory.
    void readTermsFromFiles()
    {
        TitleScreen::installServices({.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        }});
        utils::AssetUtil::setDirectories(
            {directory.path() / "storage", directory.path(), std::nullopt, "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        std::filesystem::create_directories(termsFile().parent_path());
    }
    [[nodiscard]] static std::filesystem::path termsFile()
    {
        return std::filesystem::path(utils::AssetUtil::resDir()) / TitleScreen::TERMS_FILE;
    }
    static void writeTerms(std::span<const std::uint8_t> bytes)
    {
        std::ofstream(termsFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(TitleChoicesE2ETest, DecliningTheTermsShowsThemAgainWithoutANewHandshake)
{
    use(UIID_A);
    showTitle();
    tapAndWait();
    ASSERT_EQ(title->state(), TitleScreen::State::Terms);
    EXPECT_EQ(handshakes(), 1);
    disagree();
    EXPECT_TRUE(title->isRuleRejected());
    EXPECT_TRUE(usable());
    EXPECT_EQ(title->textViewer(), nullptr);

    tapAndWait();
    EXPECT_EQ(title->state(), TitleScreen::State::Terms);
    ASSERT_NE(title->textViewer(), nullptr);
    EXPECT_EQ(reads.size(), 2U);
    disagree();
    EXPECT_TRUE(usable());

    // The data button still connects: a code reaches the devserver over the same connection.
    roundTripAWrongCode();
    EXPECT_EQ(server->game().requestCount(data::CmdUseTransferCode::CMD), 1);
    EXPECT_EQ(handshakes(), 1);
    EXPECT_TRUE(usable());
    EXPECT_TRUE(events.empty());
}

TEST_F(TitleChoicesE2ETest, AnUnreadableTermsFileGivesADialogAndAUsableTitle)
{
    const std::string text = "第1条 本規約は、本サービスの利用条件を定めるものです。";
    const native::Bytes good =
        native::ZContainer::write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    struct Row {
        const char* name;
        std::optional<native::Bytes> file;
    };
    for (const Row& row : {Row{"missing", std::nullopt}, Row{"not a container", native::Bytes{'t', 'x', 't'}},
                           Row{"cut short", native::Bytes(good.begin(), good.end() - 4)}}) {
        SCOPED_TRACE(row.name);
        use(UIID_A);
        readTermsFromFiles();
        std::filesystem::remove(termsFile());
        if (row.file) {
            writeTerms(*row.file);
        }
        showTitle();
        tapAndWait();
        ASSERT_TRUE(waitUntil([this] { return manager->popUpCount() > 0; }));
        EXPECT_EQ(closeMessage(), TitleScreen::TERMS_UNREADABLE);
        EXPECT_EQ(title->textViewer(), nullptr);
        EXPECT_TRUE(usable());
        EXPECT_TRUE(events.empty());
    }

    // The same path reads a sound file: the terms open with its text.
    use(UIID_A);
    readTermsFromFiles();
    writeTerms(good);
    showTitle();
    tapAndWait();
    ASSERT_TRUE(waitUntil([this] { return title->textViewer() != nullptr; }));
    EXPECT_EQ(title->textViewer()->scrollText()->text(), text);
}

TEST_F(TitleChoicesE2ETest, AnEmptyTransferCodeGivesTheTitleBackWithoutASend)
{
    use(UIID_B);
    showTitle();
    auto* input = openCodeInput();
    ASSERT_NE(input, nullptr);
    enterCode(*input, "");
    EXPECT_TRUE(usable());
    EXPECT_EQ(manager->popUpCount(), 0U);

    // A code sent afterwards is the first transfer request the devserver sees.
    roundTripAWrongCode();
    EXPECT_EQ(server->game().requestCount(data::CmdUseTransferCode::CMD), 1);
    EXPECT_EQ(lastRequest<data::CmdUseTransferCode>()->code, "WRONGCODE0000");
}

TEST_F(TitleChoicesE2ETest, TheInquiryOpensTheContactPageWithoutAHandshake)
{
    use(UIID_A);
    showTitle();
    (void)takeSounds();
    loopPlayer().tap(TitleScreen::INQUIRY_PART);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    ASSERT_EQ(opened.size(), 1U);
    const std::string base(Constants::INQUIRY_URL);
    ASSERT_TRUE(opened[0].starts_with("https://")) << opened[0];
    ASSERT_TRUE(opened[0].starts_with(base)) << opened[0];
    const auto report =
        nlohmann::json::parse(vesk::testing::decodeUrlSafeBase64(opened[0].substr(base.size())));
    EXPECT_EQ(report["name"], "");
    EXPECT_EQ(report["id"], 0);
    EXPECT_TRUE(usable());
    EXPECT_FALSE(Vesk::wsClient().isInitialized());

    // The first tap to start is the first handshake the devserver sees.
    tapAndWait();
    EXPECT_EQ(title->state(), TitleScreen::State::Terms);
    EXPECT_EQ(handshakes(), 1);
}

} // namespace
} // namespace vesk::e2e
