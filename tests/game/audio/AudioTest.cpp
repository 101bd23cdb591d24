// Sound effects and music, gated by the two mute switches.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "audio/AudioController.h"
#include "audio/AudioSources.h"
#include "session/GameObj.h"

namespace {

using rt::SoundEvent;

// Plays effects and music through the two audio singletons on a loaded board, then reads back the
// events the test's sound service recorded: kind, clip, channel and loop. Loading the board makes
// sounds of its own, so the record is emptied afterwards and each test sees only what it caused.
// The switches in GameObj are mutes: true means silent.
class AudioTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game;
    void SetUp() override {
        GameObj::modeSelected = "LocalMode";
        ASSERT_TRUE(game.loadScreen("LudoBoard"));
        game.sound().clear();
    }
    AudioController& fx() { return *AudioController::_instance; }
    std::vector<SoundEvent> events() { return game.sound().events(); }
};

TEST_F(AudioTest, MutedEffectsAreSilentAndLeaveTheChannelAlone) {
    GameObj::isVolume = true;
    fx().PlayDiceSound();
    fx().PlayKillSound();
    fx().StopKillSound();
    EXPECT_TRUE(events().empty());
}

TEST_F(AudioTest, EffectsOverlapAndTheKillStopCutsEverythingOnTheChannel) {
    fx().PlayKillSound();
    fx().PlayJumpSound();  // heard on top: no stop in between
    fx().StopKillSound();
    auto e = events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, SoundEvent::OneShot);
    EXPECT_EQ(e[0].clip, "kill");
    EXPECT_EQ(e[1].kind, SoundEvent::OneShot);
    EXPECT_EQ(e[1].clip, "jump");
    EXPECT_EQ(e[2].kind, SoundEvent::Stop);
    // The stop names a channel, not a clip, and so ends the jump along with the kill.
    EXPECT_EQ(e[2].channel, e[0].channel);
}

TEST_F(AudioTest, EveryEffectPlaysItsOwnClip) {
    using Op = void (AudioController::*)();
    const std::pair<Op, const char*> table[] = {
        {&AudioController::PlayClickSound, "click"},   {&AudioController::PlayIntroSound, "intro"},
        {&AudioController::PlayDiceSound, "dice"},     {&AudioController::PlayJumpSound, "jump"},
        {&AudioController::PlaySafeSound, "safe"},     {&AudioController::PlayActiveSound, "actived"},
        {&AudioController::PlayKillSound, "kill"},     {&AudioController::PlaySuccessSound, "success"},
        {&AudioController::PlayWinSound, "win"},       {&AudioController::PlayGameOverSound, "gameover"},
    };
    for (auto& [op, clip] : table) {
        // Emptied for each row, so the list compared below holds this effect's clip alone.
        game.sound().clear();
        (fx().*op)();
        EXPECT_EQ(game.soundsPlayed(), std::vector<std::string>{clip});
    }
}

TEST_F(AudioTest, MusicFollowsItsSwitchAndRestartsFromTheTop) {
    auto& music = *AudioSources::_instance;
    music.PlayAndStopMusic();
    music.PlayAndStopMusic();  // already playing: starts over
    // Now muted, the same call that started the music stops it.
    GameObj::isMusic = true;
    music.PlayAndStopMusic();
    auto e = events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, SoundEvent::Play);
    EXPECT_EQ(e[0].clip, "music");
    EXPECT_TRUE(e[0].loop);
    EXPECT_EQ(e[1].kind, SoundEvent::Play);
    EXPECT_EQ(e[2].kind, SoundEvent::Stop);
    // The two switches are independent.
    game.sound().clear();
    // The switches trade places: effects muted, music allowed. The click must leave no trace.
    GameObj::isVolume = true;
    GameObj::isMusic = false;
    music.PlayAndStopMusic();
    fx().PlayClickSound();
    EXPECT_EQ(game.soundsPlayed(), std::vector<std::string>{"music"});
}

TEST_F(AudioTest, StartingAMatchStopsTheMusicAndOnlyOnePlayerSurvives) {
    AudioSources* first = AudioSources::_instance;
    first->PlayAndStopMusic();
    // The channel is noted before the record is cleared, to recognise the stop of this very music
    // later.
    int musicChannel = events().back().channel;
    game.sound().clear();
    game.runtime().loadScreen("LudoBoard");
    game.stepFrames(2);
    EXPECT_EQ(AudioSources::_instance, first);
    int players = 0;
    // Comparing the pointer is not enough: a second player could stand under the root without
    // being the instance, so they are counted.
    for (size_t i = 0; i < game.runtime().root().childCount(); ++i)
        players += game.runtime().root().childAt(i).name() == "MusicPlayer";
    EXPECT_EQ(players, 1);
    bool stopped = false;
    for (auto& e : events()) stopped = stopped || (e.kind == SoundEvent::Stop && e.channel == musicChannel);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(game.soundsPlayed().front(), "intro");
}

}  // namespace
