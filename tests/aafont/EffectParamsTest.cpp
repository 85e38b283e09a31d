// The effect settings: defaults, storage widths, write semantics, the change chain and Assign.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/CustomParam.h"

#include <gtest/gtest.h>
#include <type_traits>

// These checks run at compile time, so a changed width or constant stops the build before any test
// runs.
static_assert(sizeof(TAAQuality) == 1 && sizeof(TGradualStyle) == 1 && sizeof(TTextureMode) == 1);
static_assert(sizeof(TBackGroundMode) == 1 && sizeof(TAlignment) == 1 && sizeof(TTextLayout) == 1);
// The signed types allow offsets from -128 to 127 and angles beyond a full turn; alpha and spray
// hold 0 to 255.
static_assert(std::is_same_v<TOffset, std::int8_t> && std::is_same_v<TAngle, std::int16_t>);
static_assert(std::is_same_v<TAlpha, std::uint8_t> && std::is_same_v<TSprayRange, std::uint8_t>);
// The numbers depend on the order of the constants: one inserted earlier would shift those after
// it.
static_assert(aqHigh == 0 && aqNone == 3 && gsCenterToTB == 5 && tmNormal == 3 && bmCenter == 2);

namespace {
// The handler keeps a pointer to this counter, so the counter must neither move nor go away while
// a change can still be reported.
struct TCounter {
    int Count = 0;
    TNotifyClass* Last = nullptr;
    TNotifyEvent Handler() {
        return [this](TNotifyClass* Sender) {
            ++Count;
            Last = Sender;
        };
    }
};

std::shared_ptr<TGraphic> SolidGraphic(int W, int H) {
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(W, H);
    return G;
}

// A label stand-in that owns a real renderer, as the effect label does.
struct TTestControl : IAAControl {
    TAAFontEx Renderer;
    TColor FColor = clBtnFace;
    int ColorWrites = 0;
    // Quality is not stored here but passed on to the renderer's mask, so a test can see a write
    // arrive there as a new mask scale.
    TAAQuality Quality() const override { return Renderer.Mask().Quality(); }
    void SetQuality(TAAQuality Value) override { Renderer.Mask().SetQuality(Value); }
    TAAEffect& FontEffect() override { return Renderer.Effect(); }
    TColor Color() const override { return FColor; }
    void SetColor(TColor Value) override {
        FColor = Value;
        ++ColorWrites;
    }
};
} // namespace

TEST(EffectParams, DefaultsAreTheDesignValues) {
    TAAEffect E;
    EXPECT_FALSE(E.Shadow().Enabled());
    EXPECT_EQ(E.Shadow().Blur(), 80);
    EXPECT_EQ(E.Shadow().Alpha(), 70);
    EXPECT_EQ(E.Shadow().Color(), 0x444444);
    EXPECT_EQ(E.Shadow().OffsetX(), 2);
    EXPECT_EQ(E.Shadow().OffsetY(), 2);
    EXPECT_FALSE(E.Gradual().Enabled());
    EXPECT_EQ(E.Gradual().Style(), gsLeftToRight);
    EXPECT_EQ(E.Gradual().StartColor(), 0xFFFFFF);
    EXPECT_EQ(E.Gradual().EndColor(), 0);
    EXPECT_FALSE(E.Texture().Enabled());
    EXPECT_EQ(E.Texture().Mode(), tmTiled);
    EXPECT_TRUE(E.Texture().Picture().Empty());
    EXPECT_EQ(E.Alpha(), 100);
    EXPECT_EQ(E.Blur(), 0);
    EXPECT_EQ(E.Angle(), 0);
    EXPECT_EQ(E.Noise(), 0);
    EXPECT_EQ(E.Spray(), 0);
    EXPECT_FALSE(E.Outline() || E.HorzMirror() || E.VertMirror());

    // Without a control there is no renderer to ask, so Quality has to answer with its own
    // default.
    TAAFontEffect P(nullptr);
    EXPECT_FALSE(P.Transparent());
    EXPECT_EQ(P.Layout(), tlTop);
    EXPECT_EQ(P.Alignment(), taLeftJustify);
    EXPECT_EQ(P.BackGroundMode(), bmCenter);
    EXPECT_TRUE(P.IsBackGroundEmpty());
    EXPECT_EQ(P.Quality(), aqNormal);
}

TEST(EffectParams, WritingTheStoredValueReportsNothing) {
    TCounter C;
    TAAEffect E(C.Handler());
    E.SetAlpha(100);
    E.SetAngle(0);
    E.SetOutline(false);
    EXPECT_EQ(C.Count, 0);
    E.SetAngle(30);
    // The second write finds 30 already stored and stays silent, so two writes give one report.
    E.SetAngle(30);
    EXPECT_EQ(C.Count, 1);
    EXPECT_EQ(C.Last, &E);
}

TEST(EffectParams, ValuesAreStoredUnclamped) {
    TAAEffect E;
    // All three values fit their storage types and come back as written. The limit of 100 for
    // alpha acts only in drawing, as the blend tests show.
    E.SetAlpha(200);
    E.Shadow().SetOffsetX(TOffset(-100));
    E.SetAngle(TAngle(1000));
    EXPECT_EQ(E.Alpha(), 200);
    EXPECT_EQ(E.Shadow().OffsetX(), -100);
    EXPECT_EQ(E.Angle(), 1000);
}

TEST(EffectParams, DisabledSubEffectKeepsChangesToItselfButSwitchingIsReported) {
    TCounter C;
    TAAEffect E(C.Handler());
    // The shadow is disabled, so its new blur cannot change the picture: the value is stored, but
    // nothing is reported.
    E.Shadow().SetBlur(88);
    EXPECT_EQ(E.Shadow().Blur(), 88);
    EXPECT_EQ(C.Count, 0);
    E.Shadow().SetEnabled(true);
    EXPECT_EQ(C.Count, 1);
    E.Shadow().SetBlur(10);
    EXPECT_EQ(C.Count, 2);
    EXPECT_EQ(C.Last, &E); // the chain ends at the effect, not the shadow
    // Switching off is reported although the shadow is disabled afterwards, because the picture
    // loses it.
    E.Shadow().SetEnabled(false);
    EXPECT_EQ(C.Count, 3);
    E.Gradual().SetStyle(gsCenterToLR);
    EXPECT_EQ(C.Count, 3);
}

TEST(EffectParams, TexturePictureReportsOnlyWhileEnabledBackgroundAlways) {
    TCounter C;
    TAAEffect E(C.Handler());
    E.Texture().Picture().SetGraphic(SolidGraphic(2, 2));
    EXPECT_EQ(C.Count, 0);
    E.Texture().SetEnabled(true);
    E.Texture().Picture().SetGraphic(SolidGraphic(3, 3));
    // One report comes from enabling the texture and one from the second picture; the first
    // picture was set while disabled and stayed silent.
    EXPECT_EQ(C.Count, 2);

    TCounter P;
    TAAFontEffect Settings(nullptr, P.Handler());
    Settings.BackGround().SetGraphic(SolidGraphic(2, 2));
    EXPECT_EQ(P.Count, 1);
    EXPECT_FALSE(Settings.IsBackGroundEmpty());
}

TEST(EffectParams, AssignCopiesSharedPropertiesAndNeverReports) {
    TCounter C;
    TAAShadow Target(C.Handler());
    TAAGradual Source;
    Source.SetEnabled(true);
    Target.SetBlur(5);
    // The count is cleared so that only reports from Assign itself can show below.
    C.Count = 0;
    Target.Assign(Source); // only Enabled is shared
    EXPECT_TRUE(Target.Enabled());
    EXPECT_EQ(Target.Blur(), 5);
    EXPECT_EQ(C.Count, 0);

    TAAEffect From, To(C.Handler());
    From.SetAlpha(40);
    From.SetSpray(9);
    From.SetAngle(-45);
    From.Shadow().SetEnabled(true);
    From.Shadow().SetOffsetX(-3);
    From.Shadow().SetColor(0x123456);
    From.Gradual().SetEndColor(0xFF);
    // The copy goes down into the nested settings, even into a disabled one: the gradient is off
    // in the source, yet its end colour arrives.
    To.Assign(From);
    EXPECT_EQ(C.Count, 0);
    EXPECT_EQ(To.Alpha(), 40);
    EXPECT_EQ(To.Spray(), 9);
    EXPECT_EQ(To.Angle(), -45);
    EXPECT_TRUE(To.Shadow().Enabled());
    EXPECT_EQ(To.Shadow().OffsetX(), -3);
    EXPECT_EQ(To.Shadow().Color(), 0x123456);
    EXPECT_EQ(To.Gradual().EndColor(), 0xFF);
}

// The message names the source class first and then the target. The refusal works in both
// directions, and the shadow keeps its default blur of 80.
TEST(EffectParams, AssignFromAForeignClassFailsAndChangesNothing) {
    TAAShadow Shadow;
    TAAMask Mask(nullptr);
    try {
        Shadow.Assign(Mask);
        FAIL() << "no error";
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "Cannot assign a TAAMask to a TAAShadow.");
    }
    EXPECT_EQ(Shadow.Blur(), 80);
    EXPECT_THROW(Mask.Assign(Shadow), EConvertError);
}

TEST(EffectParams, FontEffectWriteCopiesIntoTheRenderer) {
    TTestControl Label;
    TCounter C;
    TAAFontEffect Settings(&Label, C.Handler());
    TAAEffect Look;
    Look.Shadow().SetEnabled(true);
    Look.Shadow().SetBlur(88);
    Look.Shadow().SetAlpha(50);
    Look.Shadow().SetColor(0xFF);
    Look.Shadow().SetOffsetX(8);
    Look.Shadow().SetOffsetY(1);
    // The settings write through the control into the renderer's own effect and report once for
    // the whole copy, not once per field.
    Settings.SetFontEffect(Look);
    EXPECT_EQ(C.Count, 1);
    const TAAShadow& S = Label.Renderer.Effect().Shadow();
    EXPECT_TRUE(S.Enabled());
    EXPECT_EQ(S.Blur(), 88);
    EXPECT_EQ(S.Alpha(), 50);
    EXPECT_EQ(S.Color(), 0xFF);
    EXPECT_EQ(S.OffsetX(), 8);
    EXPECT_EQ(S.OffsetY(), 1);
    // The same address shows that the settings keep no second copy while they serve a control.
    EXPECT_EQ(&Settings.FontEffect(), &Label.Renderer.Effect());

    // Copying an enabled texture copies its picture, which is itself a change of the renderer's effect.
    TCounter R;
    Label.Renderer.Effect().OnChange = R.Handler();
    Look.Texture().SetEnabled(true);
    Look.Texture().Picture().SetGraphic(SolidGraphic(1, 1));
    Settings.SetFontEffect(Look);
    EXPECT_EQ(C.Count, 2);
    // The copied fields stay silent and only the picture reports. A picture does so only while its
    // texture is enabled, so Enabled has to be copied before it.
    EXPECT_EQ(R.Count, 1);
}

TEST(EffectParams, QualityAndBackColorGoThroughTheControl) {
    TTestControl Label;
    TCounter C;
    TAAFontEffect Settings(&Label, C.Handler());
    // The renderer already starts with aqNormal, so this write changes nothing and is not
    // reported.
    Settings.SetQuality(aqNormal);
    EXPECT_EQ(C.Count, 0);
    Settings.SetQuality(aqHigh);
    EXPECT_EQ(C.Count, 1);
    EXPECT_EQ(Label.Renderer.Mask().Scale(), 4);
    Settings.SetBackColor(clWhite);
    EXPECT_EQ(Label.FColor, clWhite);
    EXPECT_EQ(Settings.BackColor(), clWhite);

    TTestControl Other;
    TAAFontEffect Copy(&Other);
    // Assign takes over the control rather than the values behind it. The quality read afterwards
    // comes from the first label, which must therefore outlive the copy.
    Copy.Assign(Settings); // now serves the first label
    EXPECT_EQ(Copy.Control(), &Label);
    EXPECT_EQ(Copy.Quality(), aqHigh);
}
