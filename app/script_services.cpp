/*
 * Carries out the script commands about banners, scores and ads on the local SDKs and returns the
 * result as data, leaving the reporting to the caller. An empty answer means the command held; a
 * Failed one carries expected and actual values, and a CannotRun one its reason in the last
 * member.
 */
#include "app/script_services.hpp"

#include "engine/engine.hpp"
#include "engine/sdk/local/local_sdks.hpp"

namespace app::script {

namespace {

// These words are compared with the script's text, so they must stay the ones scripts use. A value
// outside the switch also gives \"none\".
const char* bannerWord(eng::sdk::BannerState s) {
    switch (s) {
        case eng::sdk::BannerState::Shown: return "shown";
        case eng::sdk::BannerState::Hidden: return "hidden";
        case eng::sdk::BannerState::None: break;
    }
    return "none";
}

}  // namespace

ServiceAnswer runServiceCommand(eng::Engine& engine, const Command& c) {
    // Null both without SDKs and with SDKs of another kind, since the cast checks the actual type.
    auto* local = engine.hasSdks() ? dynamic_cast<eng::sdk::LocalSdks*>(&engine.sdks()) : nullptr;
    if (!local) return {CannotRun, "", "the SDKs are not the local stand-ins"};
    switch (c.kind) {
        case Kind::ExpectBanner: {
            const char* have = bannerWord(local->banner());
            if (c.text == have) return {};
            return {Failed, "banner " + c.text, have};
        }
        case Kind::ExpectScore: {
            auto score = local->lastScore();
            if (score && *score == c.number) return {};
            return {Failed, "score " + std::to_string(c.number),
                    score ? std::to_string(*score) : "none"};
        }
        case Kind::AdsMode:
            if (c.text == "fail")
                local->setAnswer(eng::sdk::Answer::Fail);
            else if (c.text == "delay")
                local->setAnswer(eng::sdk::Answer::Delay, c.x);
            else
                local->setAnswer(eng::sdk::Answer::Succeed);
            return {};
        case Kind::AdsEnd: {
            eng::sdk::AdEnd how = c.text == "finish" ? eng::sdk::AdEnd::Finish
                                  : c.text == "skip" ? eng::sdk::AdEnd::Skip
                                                     : eng::sdk::AdEnd::Fail;
            // The leaderboard screen just closes, whatever the word.
            if (!local->endOverlay(how))
                return {Failed, "an ad or screen of the SDKs on screen", "none"};
            return {};
        }
        default: break;
    }
    return {CannotRun, "", "unhandled command"};
}

}  // namespace app::script
