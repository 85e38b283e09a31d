// The label's engine drawn from several threads at once: each picture must equal, byte for byte,
// the one a single thread draws for the same settings (the noise and spray stream, the FreeType
// faces and the buffers are per thread). Under ThreadSanitizer this is also the data-race check.
#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/LabelProperties.h"
#include "render/AAEngine/PreviewSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct TJob {
    std::string Name;
    std::u16string Text;
    int Size;
    std::vector<std::pair<std::string, std::string>> Sets;
};

const std::vector<TJob>& Jobs() {
    static const std::vector<TJob> J = {
        {"plain", u"福", 40, {}},
        {"noise", u"禄", 48, {{"Effect.FontEffect.Noise", "60"}}},
        {"spray", u"寿", 44, {{"Effect.FontEffect.Spray", "6"}}},
        {"noise and spray", u"喜", 52, {{"Effect.FontEffect.Noise", "30"}, {"Effect.FontEffect.Spray", "3"}}},
        {"blur and outline", u"Ag", 40, {{"Effect.FontEffect.Blur", "30"}, {"Effect.FontEffect.Outline", "1"}}},
        {"turned", u"天地", 36, {{"Effect.FontEffect.Angle", "30"}}},
        {"gradient", u"永", 56, {{"Effect.FontEffect.Gradual.Enabled", "1"}, {"Effect.FontEffect.Gradual.Style", "gsCenterToLR"}}},
        {"no shadow, Kai", u"龍", 50, {{"Font.Name", "AR PL UKai CN"}, {"Effect.FontEffect.Shadow.Enabled", "0"}}},
        {"mirrored, low quality", u"春", 40, {{"Effect.FontEffect.HorzMirror", "1"}, {"Effect.Quality", "aqLow"}}},
        {"latin fallback", u"Hi 中", 32, {{"Font.Name", "DejaVu Sans"}, {"Effect.FontEffect.Noise", "20"}}},
    };
    return J;
}

// The picture as the render command's BMP holds it: the buffer's rows after one render.
std::vector<std::uint8_t> Draw(const TJob& Job) {
    TAALabelEngine L;
    ApplyStartupLook(L);
    L.BeginUpdate();
    L.SetCaption(Job.Text);
    SetLabelProperty(L, "Font.Height", std::int64_t(-Job.Size));
    for (const auto& [Path, Value] : Job.Sets)
        SetLabelPropertyFromText(L, Path, Value);
    L.EndUpdate();
    L.Paint();
    const TBitmap24& B = L.GetBitmap();
    std::vector<std::uint8_t> Pixels;
    Pixels.push_back(std::uint8_t(B.Width()));
    Pixels.push_back(std::uint8_t(B.Height()));
    for (int Y = 0; Y < B.Height(); ++Y)
        Pixels.insert(Pixels.end(), B.ScanLine(Y), B.ScanLine(Y) + B.Width() * 3);
    return Pixels;
}

TEST(ThreadedRender, EveryThreadDrawsWhatOneThreadDraws) {
    std::vector<std::vector<std::uint8_t>> Single;
    for (const TJob& J : Jobs())
        Single.push_back(Draw(J));
    // Jobs differ enough that a stream or buffer shared by mistake shows.
    EXPECT_NE(Single[1], Single[0]);

    constexpr int Threads = 4, Rounds = 2;
    std::vector<std::vector<std::vector<std::uint8_t>>> Seen(Threads);
    std::atomic<bool> Go{false};
    {
        std::vector<std::jthread> Workers;
        for (int T = 0; T < Threads; ++T)
            Workers.emplace_back([&, T] {
                while (!Go.load()) std::this_thread::yield();
                // Each thread starts elsewhere in the list, so different jobs run side by side.
                for (int R = 0; R < Rounds; ++R)
                    for (std::size_t K = 0; K < Jobs().size(); ++K)
                        Seen[T].push_back(Draw(Jobs()[(K + std::size_t(T) * 3) % Jobs().size()]));
            });
        Go = true;
    }
    for (int T = 0; T < Threads; ++T) {
        ASSERT_EQ(Seen[T].size(), Rounds * Jobs().size());
        for (std::size_t I = 0; I < Seen[T].size(); ++I) {
            const std::size_t Job = (I % Jobs().size() + std::size_t(T) * 3) % Jobs().size();
            EXPECT_TRUE(Seen[T][I] == Single[Job]) << "thread " << T << ", job \"" << Jobs()[Job].Name << "\"";
        }
    }
}

// A seeded or restarted stream on one thread leaves the other threads' pictures alone.
TEST(ThreadedRender, NoiseStreamIsPerThread) {
    const TJob& Noisy = Jobs()[3];
    const std::vector<std::uint8_t> Before = Draw(Noisy);
    std::vector<std::uint8_t> Other;
    std::jthread([&] { Other = Draw(Noisy); }).join();
    EXPECT_TRUE(Other == Before);
    EXPECT_TRUE(Draw(Noisy) == Before);
}

} // namespace
