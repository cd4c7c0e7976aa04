#include "interface/controls/VELMSpeechSynthesizer.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A voice that takes a fixed time per text and records when each began and ended.
struct TimedVoice : QKSpeechEngine {
    QElapsedTimer clock;
    QStringList spoken;
    QList<qint64> started;
    // Clock time in milliseconds at which the current text ends; setting it to 0 makes
    // isSpeaking() false at once.
    qint64 busyUntil = 0;
    TimedVoice() { clock.start(); }
    void speak(const QString& text) override
    {
        spoken << text;
        started << clock.elapsed();
        busyUntil = clock.elapsed() + 150;
    }
    void stop() override { busyUntil = 0; }
    bool isSpeaking() const override { return clock.elapsed() < busyUntil; }
};

} // namespace

TEST(Speech, AListIsSpokenInOrderWithThePauseAfterEachTextEnds)
{
    auto voice = std::make_shared<TimedVoice>();
    VELMSpeechSynthesizer* synthesizer = VELMSpeechSynthesizer::sharedSpeechSynthesizer();
    synthesizer->setEngine(voice);
    synthesizer->speakStrings({"Groceries", "twelve dollars", "cleared"}, 0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !synthesizer->isSpeakingList(); }, 5000));
    ASSERT_EQ(voice->spoken, (QStringList {"Groceries", "twelve dollars", "cleared"}));
    EXPECT_LT(voice->started[0], 100) << "the first text goes at once";
    for (int i = 1; i < 3; ++i) {
        const qint64 gap = voice->started[i] - voice->started[i - 1];
        // Starts lie 150 ms of speech plus 300 ms of pause apart, so 450 ms; the 5 ms allow for
        // timer rounding.
        EXPECT_GE(gap, 150 + 300 - 5) << "speech time plus the pause";
        EXPECT_LT(gap, 150 + 300 + 400);
    }

    synthesizer->speakStrings({"one", "two"}, 0.3);
    // Once "one" has begun, "two" is due about 450 ms later, so the stop falls before it and the
    // 700 ms wait would reveal it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return voice->spoken.last() == "one"; }, 2000));
    synthesizer->stopSpeaking();
    // Longer than "two" would take to follow: nothing more may be spoken.
    QTest::qWait(700);
    EXPECT_EQ(voice->spoken.last(), "one") << "stopping drops the rest of the list";
    synthesizer->speakStrings({});
    EXPECT_FALSE(synthesizer->isSpeakingList());
    synthesizer->setEngine(nullptr);
}

TEST(Speech, EspeakSynthesizesTheText)
{
    qint64 samples = 0;
    QKEspeakEngine engine([&](const short*, int count) { samples += count; });
    if (!engine.isAvailable())
        GTEST_SKIP() << "espeak-ng data is not installed";
    engine.speak("Twelve dollars for groceries");
    // sampleRate() samples make one second. The count is read straight after speak(), which must
    // therefore have delivered its samples before returning.
    EXPECT_GT(samples, engine.sampleRate() / 2) << "at least half a second of speech";
    EXPECT_FALSE(engine.isSpeaking());
}

TEST(Speech, AFieldSpeaksTypedSpeakableCharactersOneAtATime)
{
    auto voice = std::make_shared<TimedVoice>();
    VELMSpeakingTextField::setEngine(voice);
    QWidget window;
    auto* field = new VELMSpeakingTextField(&window);
    field->setSpeakableCharacters("0123456789.,");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, "1x");
    EXPECT_TRUE(voice->spoken.isEmpty()) << "speaking is off";
    field->setSpeaks(true);
    QTest::keyClicks(field, "2.5,x");
    // Five characters are typed but four texts expected: "x" is not in the speakable set, and the
    // two punctuation marks are spoken as words.
    ASSERT_TRUE(QTest::qWaitFor([&] { return voice->spoken.size() == 4; }, 3000));
    EXPECT_EQ(voice->spoken, (QStringList {"2", "point", "5", "comma"}));
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(voice->started[i] - voice->started[i - 1], 150 - 5) << "each waits for the voice to be silent";
    VELMSpeakingTextField::setEngine(nullptr);
}
