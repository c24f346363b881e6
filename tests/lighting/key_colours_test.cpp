/*
 * Tests painting single keys and switching user modes, against a simulated keyboard and a set of
 * stored files. A paint has to reach three places: the keyboard's colour memory, the stored files
 * and the colours held by the model, and the tests look at each of them. A stored colour carries a
 * flag saying whether it is the base colour, which decides if a later change of the base colour
 * touches that key. In the keyboard, mode m starts at m * 512 and an LED takes three bytes there,
 * red first. The order of calls matters, as the write log is cleared after the preparation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "config/key_button_map.h"
#include "lighting/lighting_model.h"
#include "profiles/light_mode_file.h"
#include "tests/support/lighting_fixture.h"

namespace tessel {
namespace {

using test::WrittenBytes;

constexpr int kKeyA = 1058;         // LED 61
constexpr int kKeyG6 = 1140;        // no LED
constexpr int kKeyRightWin = 1087;  // LED 199: no colour entry
constexpr int kKeyD1 = 1016;        // not in the key map
constexpr int kKeyEsc = 1022;
// Red is the low byte of a Colour, so 0xFF0000 is blue; on the wire the bytes go out as red,
// green, blue.
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;

WrittenBytes ColourBytes(uint16_t address, std::vector<uint8_t> data) {
    return {static_cast<uint8_t>(CommandCode::WriteKeyColours), address, std::move(data)};
}

class KeyColoursTest : public ::testing::Test, protected test::LightingFixture {
protected:
    // Profile 1 shows the per-key effect with its panel open, painting with the base colour green in mode 2.
    void PreparePainting() {
        model.SetUiProfile(1);
        // The files and the keyboard memory are filled before the attach call, because that call
        // reads them into the model.
        ASSERT_TRUE(WritePresentMode(files, 1, 2));
        ASSERT_TRUE(WriteModeTools(files, 1, 2, ModeTools{kToolBaseColour, kGreen, kBlue}));
        // Records lie one after another by profile, so this is the effect byte of profile 1,
        // matching the profile set in the model.
        WithMemory([](sim::SimMemory& m) { m.lighting[1 * kLightingRecordSize + kLightEffect] = 5; });
        ASSERT_EQ(model.ReadLightingStateOnAttach(*sim.link, files), 0);
        model.RefreshSelection();
        ASSERT_EQ(model.SelectedEffect(), kPerKeyEffect);
        ASSERT_TRUE(model.OpenPanel(files));
        // Drops what the preparation itself sent, so a test sees just its own writes.
        ClearReceived();
    }

    LightingModel model;
};

TEST_F(KeyColoursTest, Mode2WritesTheRecordAndNineChunks) {
    // Ten writes are expected: the mode number at byte 23 of the lighting record, then the colours
    // of the whole mode.
    ASSERT_TRUE(model.SelectUserMode(*sim.link, files, 2).Ok());
    const std::vector<WrittenBytes> writes = Writes();
    ASSERT_EQ(writes.size(), 10u);
    EXPECT_EQ(writes[0], test::LightingBytes(23, {2}));
    // A chunk of 54 bytes holds 18 LEDs, and nine chunks hold 162. Mode 2 starts at 1024, so the
    // last chunk goes to 1024 + 54 * 8 = 1456. LED 61 is 3 * 18 + 7, which puts it in chunk 3, and
    // that is writes[4] because the record write comes first.
    for (std::size_t c = 0; c < 9; ++c) {
        EXPECT_EQ(writes[c + 1].address, 1024 + 54 * c) << c;
        EXPECT_EQ(writes[c + 1].data.size(), 54u) << c;
    }
    EXPECT_EQ(ReadPresentMode(files, 0), 2);
    // A mode never painted lights every key red; positions without a key stay dark.
    EXPECT_EQ(std::vector<uint8_t>(writes[4].data.begin() + 7 * 3, writes[4].data.begin() + 8 * 3),
              (std::vector<uint8_t>{255, 0, 0}));  // LED 61 = chunk 3, position 7
    // Looks at the memory as well as the log: position 160 is inside the last chunk but has no
    // key, so it is sent as dark.
    WithMemory([](sim::SimMemory& m) {
        EXPECT_EQ(m.colours[2 * 512 + 61 * 3], 255);
        EXPECT_EQ(m.colours[2 * 512 + 160 * 3], 0);
    });
    // Modes run from 0 to 3; 4 is refused with an error result.
    EXPECT_EQ(model.SelectUserMode(*sim.link, files, 4).result, kResultBadValue);
}

TEST_F(KeyColoursTest, PaintingAWithTheBaseColour) {
    PreparePainting();
    EXPECT_EQ(model.PaintKey(*sim.link, files, kKeyA), kGreen);
    // One painted key costs one write of three bytes, at 1024 + 183 = 1207, not a resend of the
    // mode.
    EXPECT_EQ(Writes(), (std::vector<WrittenBytes>{ColourBytes(2 * 512 + 61 * 3, {0, 255, 0})}));
    EXPECT_TRUE(model.BaseColoured(1, 61));
    EXPECT_EQ(ReadKeyColour(files, 1, 2, 61), (KeyColour{kGreen, 1}));
    EXPECT_EQ(model.KeyColours(1)[61 * 3 + 1], 255);
}

TEST_F(KeyColoursTest, KeysWithoutALedAndOtherEffectsPaintNothing) {
    PreparePainting();
    for (const int id : {kKeyG6, kKeyRightWin, kKeyD1})
        EXPECT_EQ(model.PaintKey(*sim.link, files, id), std::nullopt) << id;
    // Key A has an LED, so here it is the effect that prevents painting, and further down the
    // tool.
    ASSERT_TRUE(model.SelectEffectNumber(*sim.link, 3).Ok());
    ClearReceived();
    EXPECT_EQ(model.PaintKey(*sim.link, files, kKeyA), std::nullopt);
    ASSERT_TRUE(model.SelectEffectNumber(*sim.link, 5).Ok());
    ASSERT_TRUE(model.SetPaintTool(files, 2));  // tool 2: painting is off
    EXPECT_EQ(model.PaintKey(*sim.link, files, kKeyA), std::nullopt);
    EXPECT_EQ(Writes().size(), 2u);  // only the two effect codes
}

TEST_F(KeyColoursTest, UserColourClearsTheFlagAndFnPaintsLed105) {
    PreparePainting();
    ASSERT_TRUE(model.SetPaintTool(files, kToolUserColour));
    // Fn is painted through its control id like other keys and lands on LED 105, at 1024 + 315 =
    // 1339.
    EXPECT_EQ(model.PaintKey(*sim.link, files, kFnControlId), kBlue);
    EXPECT_FALSE(model.BaseColoured(1, kFnLedIndex));
    EXPECT_EQ(ReadKeyColour(files, 1, 2, kFnLedIndex), (KeyColour{kBlue, 0}));
    EXPECT_EQ(Writes(), (std::vector<WrittenBytes>{ColourBytes(2 * 512 + 105 * 3, {0, 0, 255})}));
}

TEST_F(KeyColoursTest, NewBaseColourRecoloursOnlyFlaggedKeys) {
    PreparePainting();
    ASSERT_TRUE(model.PaintKey(*sim.link, files, kKeyA));
    ASSERT_TRUE(model.SetPaintTool(files, kToolUserColour));
    // This sets up the contrast: key A carries the base flag and Esc, on LED 0, does not.
    ASSERT_TRUE(model.PaintKey(*sim.link, files, kKeyEsc));                 // Esc now has the user colour, unflagged
    EXPECT_TRUE(model.RecolourBaseKeys(*sim.link, files, kGreen).empty());  // the same colour does nothing
    ClearReceived();

    // Returns the control ids of the keys it changed, which include A and leave out Esc. The mode
    // is sent again in nine chunks, and the new base colour is stored along with the key colours.
    const std::vector<int> recoloured = model.RecolourBaseKeys(*sim.link, files, 0x0000FF);
    EXPECT_NE(std::find(recoloured.begin(), recoloured.end(), kKeyA), recoloured.end());
    EXPECT_EQ(std::find(recoloured.begin(), recoloured.end(), kKeyEsc), recoloured.end());
    EXPECT_EQ(Writes().size(), 9u);
    EXPECT_EQ(ReadKeyColour(files, 1, 2, 61), (KeyColour{0x0000FF, 1}));
    EXPECT_EQ(ReadKeyColour(files, 1, 2, 0), (KeyColour{kBlue, 0}));
    EXPECT_EQ(ReadModeTools(files, 1, 2).baseColour, 0x0000FFu);
    WithMemory([](sim::SimMemory& m) {
        EXPECT_EQ(m.colours[2 * 512 + 61 * 3], 255);     // red
        EXPECT_EQ(m.colours[2 * 512 + 0 * 3 + 2], 255);  // Esc stays blue
    });
}

TEST_F(KeyColoursTest, AttachLoadsNamesAndTheStoredColours) {
    ASSERT_TRUE(WriteModeName(files, 0, 1, "Fire"));
    ASSERT_TRUE(WritePresentMode(files, 0, 1));
    // Stored with flag 0, so LED 61 must not count as base coloured after the attach, while LED 0,
    // for which nothing is stored, does. The colour 0x030201 arrives in the keyboard as the bytes
    // 1, 2, 3.
    ASSERT_TRUE(WriteKeyColour(files, 0, 1, 61, 0x030201, 0));
    ASSERT_EQ(model.ReadLightingStateOnAttach(*sim.link, files), 0);
    EXPECT_EQ(model.UserModes().names[1], "Fire");
    // A mode without a stored name shows its number as text.
    EXPECT_EQ(model.UserModes().names[0], "0");
    EXPECT_EQ(model.UserModes().mode, 1);
    EXPECT_FALSE(model.BaseColoured(0, 61));
    EXPECT_TRUE(model.BaseColoured(0, 0));
    WithMemory([](sim::SimMemory& m) {
        EXPECT_EQ(m.colours[512 + 61 * 3], 1);
        EXPECT_EQ(m.colours[512 + 61 * 3 + 2], 3);
    });
}

TEST_F(KeyColoursTest, AttachWithoutThePerKeyEffectSendsNoColours) {
    WithMemory([](sim::SimMemory& m) {
        // Takes effect 5 out of the keyboard's effect list by turning its entries into 0, the
        // empty value. Without it the attach still succeeds but must write nothing.
        std::replace(m.settings.begin() + kSettingsEffectList, m.settings.end(), uint8_t{5}, uint8_t{0});
    });
    ASSERT_EQ(model.ReadLightingStateOnAttach(*sim.link, files), 0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(KeyColoursTest, RenameStoresThePresentModesName) {
    // Renaming takes no mode number and works on the present mode, so mode 3 has to be selected
    // first.
    ASSERT_TRUE(model.SelectUserMode(*sim.link, files, 3).Ok());
    ASSERT_TRUE(model.RenameUserMode(files, "Night"));
    EXPECT_EQ(ReadModeName(files, 0, 3), "Night");
    EXPECT_EQ(model.UserModes().names[3], "Night");
}

}  // namespace
}  // namespace tessel
